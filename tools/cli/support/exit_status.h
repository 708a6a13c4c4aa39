// The exit statuses of lximport: one per cause, the same in every command, so
// that scripts can tell them apart. kExitStatuses holds each one's meaning in
// the words of every command's help; docs/cli.md's table says the same, and a
// test holds the two together.
#pragma once

#include <string_view>

namespace lx::cli {

enum class ExitStatus : int {
  kOk = 0,
  kFailed = 1,        // an unexpected failure: out of memory, an internal error
  kUsage = 2,         // the command line is wrong
  kBadInput = 3,      // a description or a results file that cannot be read as one
  kOutputFailed = 4,  // an output that cannot be written
  kNoPassword = 5,    // no password: unreadable, not Windows-1252, or none typed
  // One status per result code of a conversion; inspect and unpack give the
  // same ones for the same causes.
  kFileError = 10,        // 0xFFFF
  kOutputRefused = 11,    // 0xFFFE
  kBadReturn = 12,        // 0xFFFD
  kHostNotLoaded = 13,    // 0xFFFC
  kHostIncomplete = 14,   // 0xFFFB
  kBadPassword = 15,      // 0xFFFA
  kPartial = 16,          // 0x0000, but the schedule stopped early or the return is damaged: converted in part
  kUnknownResult = 19,    // a result code the library does not document
  // A batch of conversions.
  kBatchFailures = 20,  // some return failed, was converted in part, crashed or timed out, or was unreadable
  kBatchRefused = 21,   // refused before the start: colliding or existing outputs, the passwords file
  kInterrupted = 130,   // stopped by SIGINT or SIGTERM, or Ctrl+C (128 + SIGINT, as shells report it)
};

constexpr int StatusCode(ExitStatus status) { return static_cast<int>(status); }

struct ExitStatusMeaning {
  ExitStatus status;
  std::string_view meaning;
};

// Ascending, each status once.
inline constexpr ExitStatusMeaning kExitStatuses[] = {
    {ExitStatus::kOk, "success"},
    {ExitStatus::kFailed, "an unexpected failure (out of memory, an internal error)"},
    {ExitStatus::kUsage,
     "the command line is wrong, or an output would replace a file the command reads"},
    {ExitStatus::kBadInput,
     "an input that cannot be read as one: a description (pack) or a results file (overview)"},
    {ExitStatus::kOutputFailed,
     "an output that cannot be written: its folder is missing or not writable, it is a folder, "
     "or the write failed"},
    {ExitStatus::kNoPassword,
     "no password: its source could not be read, its text has a character outside "
     "Windows-1252, or none was typed at the prompt"},
    {ExitStatus::kFileError, "0xFFFF: the file cannot be opened or read as a return"},
    {ExitStatus::kOutputRefused, "0xFFFE: the form-writing library refused to open the output"},
    {ExitStatus::kBadReturn,
     "0xFFFD: not a tax-year-2005 return, or its data could not be converted"},
    {ExitStatus::kHostNotLoaded, "0xFFFC: the form-writing library cannot be loaded"},
    {ExitStatus::kHostIncomplete, "0xFFFB: the form-writing library lacks one of its seven functions"},
    {ExitStatus::kBadPassword,
     "0xFFFA: wrong password, a protected return without one, or a password for an unprotected "
     "return"},
    {ExitStatus::kPartial,
     "0x0000, converted in part: the first part of the schedule stopped early, or the return is "
     "damaged; the output is kept"},
    {ExitStatus::kUnknownResult, "the library returned a code it does not document"},
    {ExitStatus::kBatchFailures,
     "some return failed, was converted in part, crashed or timed out, or a file named like a return "
     "(.ret, or the extension of another return of the batch) cannot be read as one"},
    {ExitStatus::kBatchRefused,
     "refused before the start: colliding or existing outputs, OUTDIR inside an INPUT, the "
     "passwords file, an earlier batch's results, a file lximport did not write, a live batch on the "
     "same OUTDIR and shard or results file"},
#ifdef _WIN32
    {ExitStatus::kInterrupted, "interrupted by Ctrl+C, Ctrl+Break or the console closing"},
#else
    {ExitStatus::kInterrupted, "interrupted by SIGINT or SIGTERM"},
#endif
};

constexpr bool ExitStatusesAscend() {
  int previous = -1;
  for (const ExitStatusMeaning& row : kExitStatuses) {
    if (StatusCode(row.status) <= previous || row.meaning.empty()) return false;
    previous = StatusCode(row.status);
  }
  return true;
}
static_assert(ExitStatusesAscend(), "each exit status once, ascending, with its meaning");

// The meaning of a status; empty for one that is not in the table.
constexpr std::string_view MeaningOf(ExitStatus status) {
  for (const ExitStatusMeaning& row : kExitStatuses) {
    if (row.status == status) return row.meaning;
  }
  return {};
}

}  // namespace lx::cli
