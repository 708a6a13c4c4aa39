/*
 * Handles paths as plain bytes with "/" as the one separator, so the conversions and name keys
 * hand back their input. The rest is a chain: FullPathText calls AbsolutePathText, which puts the
 * current folder before a relative path and calls NormalPathText, which leaves the joining to
 * JoinedParts. Nothing is kept between calls.
 */
#include "paths.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "path_text.h"

namespace lx::cli {

// A POSIX path is its bytes: the system takes them as the tool holds them.
NativePath ToNativePath(const std::string& path) { return path; }
std::string FromNativePath(const NativePath& path) { return path; }
std::filesystem::path FileSystemPath(const std::string& path) { return path; }
std::string PathText(const std::filesystem::path& path) { return path.string(); }
std::string GenericPathText(const std::filesystem::path& path) { return path.generic_string(); }

std::string NameKey(const std::string& name) { return name; }
std::string ComparedPathText(const std::string& path) { return path; }

std::string NormalPathText(const std::string& path) {
  // The whole path is passed on, root included, since a leading "/" yields just an empty part:
  // "//a/./b/" becomes "/a/b".
  const bool rooted = !path.empty() && path[0] == '/';
  return JoinedParts(rooted ? "/" : "", path);
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
bool IsRelativePath(const std::string& path) { return !IsAbsolutePath(path); }

std::string AbsolutePathText(const std::string& path) {
  if (IsAbsolutePath(path)) return NormalPathText(path);
  std::array<char, PATH_MAX> here{};
  // When getcwd fails, the path comes back normalized but still relative.
  if (::getcwd(here.data(), here.size()) == nullptr) return NormalPathText(path);
  return NormalPathText(std::string(here.data()) + "/" + path);
}

std::string FullPathText(const std::string& path) {
  // Works on the text alone: "/a/link/../b" becomes "/a/b" wherever the link leads.
  return FileSystemPath(AbsolutePathText(path)).lexically_normal().string();
}

std::string ShownPath(const std::string& path) { return path; }

// Every name but "." and ".." that a folder holds opens.
std::string UnopenableNameReason(const std::string&) { return {}; }

size_t LeafStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "out/a.json" gives 4; so does "out/", where 4 is the text's size and the name is empty.
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string RunningExecutablePath() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so n alone sets the text's length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return FromNativePath(NativePath(buffer.data(), static_cast<size_t>(n)));
}

// A POSIX host library opens the path's own bytes.
std::optional<HostOutputName> HostOutputNameFor(const std::string& path, std::string&) {
  return HostOutputName{path, false};
}

bool MoveOntoOutput(const HostOutputName&, const std::string&, std::string&) { return true; }

}  // namespace lx::cli
