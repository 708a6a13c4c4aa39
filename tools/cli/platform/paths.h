// The platform layer's paths. The tool holds a path as bytes, UTF-8 where it
// is text; the system's calls take its own form of it, which the platform's
// sources convert to and from. Also the path of the running executable,
// from which the tool finds the files installed beside it.
#pragma once

#include <cstddef>
#include <filesystem>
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

// Where a path's last name starts: after its last separator ("/"; on
// Windows also a backslash and a drive's ":"), 0 when it has none.
size_t LeafStart(const std::string& path);

// The running executable's own path, or empty when the system does not say.
std::string RunningExecutablePath();

}  // namespace lx::cli
