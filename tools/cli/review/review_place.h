// Where a review goes when the user asks to open it without naming the page:
// a page in the user's reviews folder named by the return's folder and file
// name, "Smith - 2005.html" for .../Smith/2005.ret, so that the reviews of
// many clients can lie side by side. Two returns never share a page, and no
// file the tool did not write is replaced: when the name is taken by
// anything but this return's own earlier review, the next free name of
// "Smith - 2005 (2).html", "(3)", ... is taken instead.
#pragma once

#include <string>

namespace lx::cli {

// How many numbered names are tried before the folder counts as full of
// other pages of that name.
inline constexpr int kReviewNameTries = 100;

// The page's name for the return at the absolute path, without a number.
std::string ReviewPageName(const std::string& absoluteReturnPath);

// The page for the return at the absolute path in the folder; empty with the
// reason when every name is taken.
std::string ReviewPagePlace(const std::string& folder, const std::string& absoluteReturnPath,
                            std::string& reason);

}  // namespace lx::cli
