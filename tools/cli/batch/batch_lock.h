// One batch at a time per output folder and shard, and per results file.
// Each is a lock file of its own: in OUTDIR, one per shard, so that the
// shards of one migration still run together there; and one beside the
// results file, which the batch replaces by a rename at its end and so could
// not hold a lock itself. A lock file names the batch that holds it, for the
// batch it turns away; the system lets a lock go when its batch dies,
// however it dies, and the next batch takes the file over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files.h"

namespace lx::cli {

class BatchLock {
 public:
  BatchLock() = default;
  BatchLock(const BatchLock&) = delete;
  BatchLock& operator=(const BatchLock&) = delete;
  // Removes the lock file, then lets the lock go.
  ~BatchLock();

  // Takes the lock at path for what it keeps (in the refusal's words: "the
  // results file r.jsonl"), at once or not at all. False with the refusal:
  // the live batch that holds it, or what is in the way.
  bool Take(const std::string& path, std::string_view what, std::string& error);

  // The live batch that holds the lock at path, as its file names it ("host
  // alpha, process 4242"); none when no live batch holds it.
  static std::optional<std::string> Holder(const std::string& path);

 private:
  std::string path_;  // empty until taken
  std::optional<FileLock> lock_;
};

// The lock of a shard's batches in OUTDIR (K/N; 1/1 for a batch of every file).
std::string OutdirLockPath(const std::string& outdir, uint64_t shardK, uint64_t shardN);
// The lock of the batches that write this results file.
std::string ResultsLockPath(const std::string& results);

// The refusal's words for a batch that a live one holds the lock against.
std::string HeldLockLine(std::string_view what, const std::string& holder);

}  // namespace lx::cli
