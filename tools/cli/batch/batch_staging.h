// A batch's staging folder in OUTDIR, where its workers write before each
// finished file is renamed into place: made and locked by the batch that owns
// it (it holds a lock file's lock while it lives), so that a later batch, or
// another shard sharing OUTDIR, removes only the folders that no live batch
// holds, such as those of a batch that was killed.
#pragma once

#include <optional>
#include <string>

#include "files.h"

namespace lx::cli {

class StagingFolder {
 public:
  StagingFolder() = default;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  // Removes what the folder holds, lets the lock go, then removes the
  // folder: Windows removes no folder while a file in it is open.
  ~StagingFolder();

  // Removes the staging folders in OUTDIR that no live batch holds, then
  // makes and locks this batch's own. False with the reason.
  bool Make(const std::string& outdir, std::string& error);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<FileLock> lock_;
};

// The prefix of a staging folder's name in OUTDIR.
inline constexpr char kStagingPrefix[] = ".lximport-batch-";

}  // namespace lx::cli
