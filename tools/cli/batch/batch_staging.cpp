#include "batch_staging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

constexpr char kLockName[] = ".lock";
// A folder without its lock file may be one a batch made a moment ago and has
// not locked yet; one older than this was left by a batch that died first.
constexpr auto kUnlockedGrace = std::chrono::minutes(1);

// Whether a live batch holds the folder's lock; the lock is let go at once.
bool Held(const fs::path& folder) {
  const int fd = ::open((folder / kLockName).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::error_code failed;
    const auto modified = fs::last_write_time(folder, failed);
    return !failed && fs::file_time_type::clock::now() - modified < kUnlockedGrace;
  }
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void RemoveAbandoned(const std::string& outdir) {
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(outdir, failed)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kStagingPrefix) || !entry.is_directory(failed) || entry.is_symlink(failed)) continue;
    if (!Held(entry.path())) fs::remove_all(entry.path(), failed);
  }
}

}  // namespace

StagingFolder::~StagingFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  if (lock_ >= 0) ::close(lock_);
}

bool StagingFolder::Make(const std::string& outdir, std::string& error) {
  std::error_code failed;
  fs::create_directories(outdir, failed);
  if (failed) {
    error = "cannot make a staging folder in " + outdir + ": " + failed.message();
    return false;
  }
  RemoveAbandoned(outdir);
  std::string path = (fs::path(outdir) / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (::mkdtemp(path.data()) == nullptr) {
    error = "cannot make a staging folder in " + outdir + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  lock_ = ::open((fs::path(path_) / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
    error = "cannot lock the staging folder " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace lx::cli
