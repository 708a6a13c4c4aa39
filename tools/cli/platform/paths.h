// The platform layer's paths. The tool holds a path as bytes, UTF-8 where it
// is text; the system's calls take its own form of it, which the platform's
// sources convert to and from. Also the path of the running executable,
// from which the tool finds the files installed beside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lx::cli {

// A path in the system's own form: on POSIX the bytes themselves; on Windows
// UTF-16, for the wide functions.
#if defined(_WIN32)
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

NativePath ToNativePath(const std::string& path);
std::string FromNativePath(const NativePath& path);

// The same for std::filesystem, whose narrow strings are not UTF-8 on
// Windows: a path made from the tool's text, and a path's text.
std::filesystem::path FileSystemPath(const std::string& path);
std::string PathText(const std::filesystem::path& path);
// Its text with "/" between the parts, as the results file and the pages name them.
std::string GenericPathText(const std::filesystem::path& path);

// A name in the form in which this system's file systems compare names: its
// bytes on POSIX; on Windows in upper case, since there "a.json" and
// "A.JSON" name one file.
std::string NameKey(const std::string& name);

// A path's text as this system compares paths: on Windows with "/" for
// every backslash and in NameKey's case; its bytes on POSIX. Unlike
// NormalPathText it keeps every part and a separator at the end.
std::string ComparedPathText(const std::string& path);

// The path as text in one spelling, so that two spellings of one path
// compare equal as text: "/" between the parts (on Windows a backslash
// too), no empty or "." parts, no separator at the end; its root kept ("/";
// on Windows "C:", "C:/", "//server/share/"). "" and "./" are ".". ".." is
// kept: through a link it leads elsewhere than its text says.
std::string NormalPathText(const std::string& path);

// Whether the path starts at a root, not at the current folder (on Windows
// "C:/x" and "//server/share/x", not "C:x" nor "/x").
bool IsAbsolutePath(const std::string& path);

// Whether the path starts from the current folder: on Windows neither from
// a drive ("C:x" starts from that drive's current folder) nor from the
// current drive's root ("/x").
bool IsRelativePath(const std::string& path);

// The path from a root (NormalPathText's form): relative ones are taken from
// the current folder.
std::string AbsolutePathText(const std::string& path);

// The path from a root with its "." and ".." parts taken away by their text,
// in this system's spelling (on Windows with backslashes): how a review page
// names its return. A path on a share keeps its server and share.
std::string FullPathText(const std::string& path);

// The path as this system's own messages show it: on Windows with
// backslashes.
std::string ShownPath(const std::string& path);

// Why the programs of this system cannot open a file or folder of this name,
// though a file system holds it (on Windows a name ending in a dot or a
// space, which they lose); empty: they can.
std::string UnopenableNameReason(const std::string& name);

// Where a path's last name starts: after its last separator ("/"; on
// Windows also a backslash and a drive's ":"), 0 when it has none.
size_t LeafStart(const std::string& path);

// The running executable's own path, or empty when the system does not say.
std::string RunningExecutablePath();

// The name under which a form-writing library is told to write an output
// meant for a path. Its lxOpen takes an 8-bit name, which on Windows it reads
// in the system's ANSI code page, as it does in the host: where that code page
// holds the path, the path itself; else a new name in the path's folder,
// reached through the folder's short name, that the code page holds, from
// which the tool moves the output onto the path (MoveOntoOutput). On POSIX
// the path itself.
struct HostOutputName {
  std::string path;
  bool moved = false;  // written under another name, to be moved onto the output
};

// None, with the reason in words, when the folder has no name that the code
// page holds (a volume that keeps no short names).
std::optional<HostOutputName> HostOutputNameFor(const std::string& path, std::string& reason);

// Replaces the output with what was written under name.path (a file of the
// same folder); false with the reason.
bool MoveOntoOutput(const HostOutputName& name, const std::string& path, std::string& reason);

}  // namespace lx::cli
