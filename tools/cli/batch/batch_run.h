// One run of `lximport batch`: converts every return under the INPUTs into
// OUTDIR, in worker processes, going on past failures (as make -k does), with
// progress on standard error and, with --results, one JSON line per file;
// refused as a whole before anything is written when its outputs, its side
// files or another batch stand in its way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch_pool.h"
#include "complaints.h"

namespace lx::cli {

inline constexpr std::string_view kBatchCommand = "batch";

struct BatchOptions {
  std::vector<std::string> inputs;
  std::string outdir;
  unsigned jobs = 0;  // 0: one per core
  unsigned workerReturns = WorkerPool::kDefaultReturnsPerWorker;
  std::string results;
  std::string passwords;
  bool resume = false;
  bool force = false;
  double timeout = 60;
  std::string hostLibrary;
  std::string shard;  // "K/N" as given; empty: the whole batch
  uint64_t shardK = 1, shardN = 1;  // the shard, 1 <= K <= N
  std::string report;
  std::string overview;  // empty: beside the results file, if any
  Verbosity verbosity = Verbosity::kNormal;
};

// The batch's exit status.
int RunBatch(const BatchOptions& options);

}  // namespace lx::cli
