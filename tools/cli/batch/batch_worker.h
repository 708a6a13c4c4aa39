// A worker of `lximport batch`: the lximport executable started again in a
// mode no one types (`lximport batch-worker`), converting one return after
// another as the batch sends them over its standard input, answering each on
// its standard output. The host's form-writing library holds one output
// return per process, so each conversion of a batch runs in a worker, and a
// worker that crashes or hangs takes nothing else with it.
#pragma once

#include <string_view>

#include "batch_pipe.h"
#include "exit_status.h"

namespace lx::cli {

inline constexpr std::string_view kBatchWorkerCommand = "batch-worker";

// A request: return path, staged output path, output as shown, staged
// report path (empty: no report), report as shown, host library, "1" for the
// reference library, "1" when the batch has a passwords file, the key of the
// return's entry in it (empty: none), whether the password that follows is
// given ("1": the return's own, "2": its folder's or the default, for a
// protected return only; "0": none), the password.
// A reply: the result code and the exit status in decimal, the message,
// "1" when the password was given to the conversion, and for a conversion
// that returned 0 its value totals (values, written, consulted, selection,
// not read, and of those nothing to enter: six decimals with a space between;
// empty otherwise).
// At its start, before it reads a request, a worker says that it is ready:
// a frame of one field, kReadyWord. Until then the batch counts it as still
// starting, and starts no other worker.
inline constexpr std::string_view kReadyWord = "ready";
enum RequestField { kReturnPath, kStagedOutput, kShownOutput, kStagedReport, kShownReport, kHostLibrary,
                    kReference, kPasswordsFile, kPasswordEntry, kHasPassword, kPassword, kRequestFields };
enum ReplyField { kReplyCode, kReplyStatus, kReplyMessage, kReplyPasswordGiven, kReplyTotals, kReplyFields };

}  // namespace lx::cli
