// The exit statuses of lximport: one per kind of outcome, so that scripts can
// tell them apart. docs/cli.md lists the same table; keep the two in step.
#pragma once

namespace lx::cli {

enum class ExitStatus : int {
  kOk = 0,
  kFailed = 1,        // an unexpected failure: out of memory, an internal error
  kUsage = 2,         // the command line is wrong
  kBadInput = 3,      // a description or a return file that cannot be read as one
  kOutputFailed = 4,  // the output file could not be written
  kNoPassword = 5,    // the password source could not be read
  // One status per result code of a conversion.
  kFileError = 10,        // 0xFFFF
  kOutputRefused = 11,    // 0xFFFE
  kBadReturn = 12,        // 0xFFFD
  kHostNotLoaded = 13,    // 0xFFFC
  kHostIncomplete = 14,   // 0xFFFB
  kBadPassword = 15,      // 0xFFFA
  kPartial = 16,          // 0x0000, but the first part of the schedule stopped early: converted in part
  kUnknownResult = 19,    // a result code the library does not document
  // A batch of conversions.
  kBatchFailures = 20,  // some return failed, was converted in part, crashed or timed out
  kBatchRefused = 21,   // refused before the start: colliding or existing outputs, the passwords file
  kInterrupted = 130,   // stopped by SIGINT or SIGTERM (128 + SIGINT, as shells report it)
};

constexpr int StatusCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace lx::cli
