// What a batch decides for each file: before the workers start, the files it
// settles without a conversion (not returns, unreadable, with a name no
// output can take, converted by an earlier batch); after a worker took a
// return, its result from what the worker said and whether its output could
// be put in place.
#pragma once

#include <optional>
#include <string>

#include "batch_outputs.h"
#include "batch_pool.h"
#include "batch_results.h"

namespace lx::cli {

struct SettledFile {
  enum class Shown : uint8_t {
    kNot,       // recorded only
    kFailure,   // its message on the progress line, counted as a failure
    kSkipped,   // counted as skipped
  };
  BatchResult result;
  Shown shown = Shown::kNot;
};

// The chosen file's result without a conversion; none when a worker is to
// convert it. badName: why its output's name cannot be (empty: it can);
// earlier: its status in the results file resumed. A file that can no longer
// be converted loses what an earlier run wrote for it.
std::optional<SettledFile> SettleWithoutConverting(const BatchTree& tree, size_t index, const BatchOutputs& outputs,
                                                   const std::string& badName, std::optional<BatchStatus> earlier,
                                                   bool resume);

// The result of a return a worker took: its staged report and output put in
// place, or what an earlier run left of them removed, and its status. The
// passwords file's entry is the caller's to add.
BatchResult ConvertedResult(const PoolOutcome& outcome, const BatchTree& tree, BatchOutputs& outputs);

}  // namespace lx::cli
