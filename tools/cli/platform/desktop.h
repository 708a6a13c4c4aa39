// The platform layer's desktop: the folder of the user's where pages go when
// the user names none, and handing a page that the tool wrote to the user's
// browser. Paths are the tool's own (UTF-8 where they are text).
#pragma once

#include <string>
#include <string_view>

namespace lx::cli {

// The folder for reviews of the user's, made when missing (a new folder is
// private to its owner): "lximport reviews" in the user's Documents on
// Windows; elsewhere lximport/reviews in $XDG_DATA_HOME, or in
// ~/.local/share when that is unset or not an absolute path. Empty with the
// reason when the system names no such folder or it cannot be made.
std::string MakeReviewsFolder(std::string& reason);

// Opens the file in the user's browser. On Windows the shell opens it with
// the program its type is associated with. Elsewhere each command of
// BROWSER (commands separated by ':', each split into words at spaces, with
// %s replaced by the path, or the path added as the last word) is run in
// turn until one runs, then xdg-open; the command is run itself, never
// through a shell, the path always one argument, and waited for, as a
// browser in the terminal needs. False with the reason when nothing opened
// it.
bool OpenInBrowser(const std::string& path, std::string& reason);

// When the process has a console window of its own, which closes as it ends
// (Windows, a console program started from Explorer), writes the words to
// it and waits for Enter, so that what went wrong can be read first;
// otherwise does nothing.
void HoldOwnWindow(std::string_view words);

}  // namespace lx::cli
