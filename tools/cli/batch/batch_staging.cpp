#include "batch_staging.h"
#include "paths.h"

#include <chrono>
#include <filesystem>
#include <optional>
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
  if (const std::optional<bool> held = FileLock::Held(PathText(folder / kLockName))) return *held;
  std::error_code failed;
  const auto modified = fs::last_write_time(folder, failed);
  return !failed && fs::file_time_type::clock::now() - modified < kUnlockedGrace;
}

void RemoveAbandoned(const std::string& outdir) {
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(FileSystemPath(outdir), failed)) {
    const std::string name = PathText(entry.path().filename());
    if (!name.starts_with(kStagingPrefix) || !entry.is_directory(failed) || entry.is_symlink(failed)) continue;
    if (!Held(entry.path())) fs::remove_all(entry.path(), failed);
  }
}

}  // namespace

StagingFolder::~StagingFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  const fs::path folder = FileSystemPath(path_);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.path().filename() != kLockName) fs::remove_all(entry.path(), ignored);
  }
  lock_.reset();
  fs::remove_all(folder, ignored);
}

bool StagingFolder::Make(const std::string& outdir, std::string& error) {
  std::error_code failed;
  fs::create_directories(FileSystemPath(outdir), failed);
  if (failed) {
    error = "cannot make a staging folder in " + outdir + ": " + failed.message();
    return false;
  }
  RemoveAbandoned(outdir);
  std::string reason;
  path_ = MakeFreshFolder(PathText(FileSystemPath(outdir) / kStagingPrefix), reason);
  if (path_.empty()) {
    error = "cannot make a staging folder in " + outdir + ": " + reason;
    return false;
  }
  if (!lock_.emplace().Take(PathText(FileSystemPath(path_) / kLockName), reason)) {
    error = "cannot lock the staging folder " + path_ + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace lx::cli
