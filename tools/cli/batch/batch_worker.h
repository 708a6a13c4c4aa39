// A worker of `lximport batch`: the lximport executable started again in a
// mode no one types (`lximport batch-worker`), converting one return after
// another as the batch sends them over its standard input, answering each on
// its standard output (worker_protocol.h). The host's form-writing library
// holds one output return per process, so each conversion of a batch runs in
// a worker, and a worker that crashes or hangs takes nothing else with it.
#pragma once

#include <string_view>

namespace lx::cli {

inline constexpr std::string_view kBatchWorkerCommand = "batch-worker";

// Says that it is ready, then converts each request until its input ends;
// the process's exit status. A request that is not one of ours ends it, and
// the batch takes that for a crash of the return it was given.
int ServeBatchWorker();

}  // namespace lx::cli
