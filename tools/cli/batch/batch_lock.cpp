#include "batch_lock.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "atomic_file.h"
#include "path_checks.h"
#include "paths.h"
#include "worker_process.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

// What every lock file says, before the holder's host and process.
constexpr std::string_view kHolderStart = "lximport batch on ";
constexpr uint64_t kMaxLockFileBytes = 4096;
// A holder notes itself just after it takes the lock: a file still empty
// after this is a holder that cannot say who it is.
constexpr auto kNoteWait = std::chrono::milliseconds(500);

// What the lock file says, without its line end; empty when it says nothing
// (yet), none when it cannot be read.
std::optional<std::string> Said(const std::string& path) {
  if (LookAt(path).kind != FileKind::kRegular) return std::nullopt;  // never a FIFO's wait
  std::string text;
  std::string ignored;
  if (!ReadWholeFile(path, kMaxLockFileBytes, text, ignored)) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

BatchLock::~BatchLock() {
  if (!path_.empty()) RemoveFile(path_);
  lock_.reset();
}

std::optional<std::string> BatchLock::Holder(const std::string& path) {
  if (FileLock::Held(path) != true) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + kNoteWait;
  for (;;) {
    const std::optional<std::string> said = Said(path);
    if (said && said->starts_with(kHolderStart)) return said->substr(kHolderStart.size());
    if (std::chrono::steady_clock::now() >= until) return std::string("a batch that does not say where it runs");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool BatchLock::Take(const std::string& path, std::string_view what, std::string& error) {
  // Nothing there that no output may replace either (a device, a FIFO, a
  // read-only file); a file that no batch wrote is the user's, never truncated.
  if (const std::optional<std::string> problem = OutputPathProblem(path, "lock file")) {
    error = *problem + "; nothing was converted";
    return false;
  }
  if (const std::optional<std::string> said = Said(path); said && !said->empty() && !said->starts_with(kHolderStart)) {
    error = path + " is in the way of the lock on " + std::string(what) +
            ": a file lximport did not write; nothing was converted. Move it away first";
    return false;
  }
  std::string reason;
  FileLock& lock = lock_.emplace();
  switch (lock.TryTake(path, reason)) {
    case FileLock::Attempt::kTaken:
      break;
    case FileLock::Attempt::kHeld: {
      lock_.reset();
      error = HeldLockLine(what, Holder(path).value_or("a batch that has just ended"));
      return false;
    }
    case FileLock::Attempt::kFailed:
      lock_.reset();
      error = "cannot lock " + std::string(what) + " with " + path + ": " + reason + "; nothing was converted";
      return false;
  }
  path_ = path;
  const std::string holder =
      std::string(kHolderStart) + "host " + HostName() + ", process " + std::to_string(ProcessNumber()) + "\n";
  if (!lock.Note(holder, reason)) {
    error = "cannot write the lock file " + path + ": " + reason + "; nothing was converted";
    return false;
  }
  return true;
}

std::string OutdirLockPath(const std::string& outdir, uint64_t shardK, uint64_t shardN) {
  const std::string name = shardN == 1 ? std::string(".lximport-lock")
                                       : ".lximport-lock-" + std::to_string(shardK) + "-of-" + std::to_string(shardN);
  return PathText(FileSystemPath(outdir) / FileSystemPath(name));
}

std::string ResultsLockPath(const std::string& results) { return results + ".lock"; }

std::string HeldLockLine(std::string_view what, const std::string& holder) {
  return "another batch is writing into " + std::string(what) + ": lximport batch on " + holder +
         "; nothing was converted. Wait for it to end";
}

}  // namespace lx::cli
