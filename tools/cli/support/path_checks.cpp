#include "path_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace lx::cli {
namespace {

struct Identity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string leaf;  // for a file not yet made: its name in the folder identified

  bool operator==(const Identity&) const = default;
};

// The folder a path's last name is in, and that name.
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

Identity IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return {true, info.st_dev, info.st_ino, {}};
  const auto [folder, leaf] = Split(path);
  if (::stat(folder.c_str(), &info) == 0) return {true, info.st_dev, info.st_ino, leaf};
  return {};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const Identity first = IdentityOf(a);
  return first.known && first == IdentityOf(b);
}

std::optional<FileKey> ExistingFileKey(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileKey{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<uint64_t> FreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string FolderOf(const std::string& path) { return Split(path).first; }

std::optional<std::string> ReturnPathProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "there is no file " + path;
    return "cannot look at " + path + "; check the path and its folders' permissions";
  }
  if (S_ISDIR(info.st_mode)) return path + " is a folder, not a return file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "you may not read " + path + "; check its permissions";
  ::close(fd);
  if (S_ISREG(info.st_mode) && info.st_size == 0) return path + " is empty: it holds no return";
  return std::nullopt;
}

std::optional<std::string> OutputPathProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return "the output " + path + " is a folder; name a file in it";
  }
  const std::string folder = Split(path).first;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return "the output's folder " + folder + " does not exist; make it first";
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "you may not write into the output's folder " + folder + "; check its permissions";
  }
  return std::nullopt;
}

}  // namespace lx::cli
