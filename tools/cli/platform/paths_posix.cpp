#include "paths.h"

#include <unistd.h>

#include <array>

namespace lx::cli {

// A POSIX path is its bytes: the system takes them as the tool holds them.
NativePath ToNativePath(const std::string& path) { return path; }
std::string FromNativePath(const NativePath& path) { return path; }
std::filesystem::path FileSystemPath(const std::string& path) { return path; }
std::string PathText(const std::filesystem::path& path) { return path.string(); }
std::string GenericPathText(const std::filesystem::path& path) { return path.generic_string(); }

std::string NameKey(const std::string& name) { return name; }

size_t LeafStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string RunningExecutablePath() {
  std::array<char, 4096> buffer{};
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
