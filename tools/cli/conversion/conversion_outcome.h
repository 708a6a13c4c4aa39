// The tool's one runner of a conversion, made as the host makes it: in this
// process, through the internal entry, either with a form-writing library
// loaded by path (as the exported function loads it) or over the in-memory
// host, which writes nothing; with an observer that learns where the
// schedule stopped and, for a review, where every value went; and the one
// line that tells its outcome: what `lximport convert` prints and what
// `lximport batch` records for the same file, so the two can never say
// different things (but for a password's failure, which a batch words by its
// passwords file).
#pragma once

#include <cstdint>
#include <string>

#include "exit_status.h"
#include "return_facts.h"
#include "review_report.h"

namespace lx {
class TraceHook;
}

namespace lx::cli {

struct ConversionJob {
  const ReturnFacts* source = nullptr;  // the return, as the tool found it (LookAtReturn)
  std::string outputPath;   // where the form-writing library writes
  std::string shownOutput;  // the output's name in the message (outputPath unless staged)
  const char* password = nullptr;  // null: none given
  std::string hostLibrary;  // loaded by path; empty: the in-memory host, and no output
  bool referenceHost = false;  // the bundled library, whose output can be checked
  TraceHook* trace = nullptr;  // the trace printed; null: none
  std::string reportPath;      // where the review report goes (needs a review); empty: none
  std::string shownReport;     // the report's name in the message
};

struct ConversionOutcome {
  uint16_t code = 0;  // what the conversion returned, as TTaxToLedgix would
  ExitStatus status = ExitStatus::kOk;
  bool partial = false;  // converted in part: code 0, the first part stopped early
  // The line, without the "lximport convert: " before it; in memory, empty
  // for a conversion that succeeded, which has no output to name.
  std::string message;
  std::string reportLine;  // said before it: the report written, or why not; empty without one
  bool reportWritten = false;
};

// With review, the same conversion fills it (a failed conversion's review
// carries its code) and, with a reportPath, the report is written from it.
// Without one, observer (when given) observes the conversion, such as a
// counter of its values. The words for a failure are made from the job's
// facts of the return only once the library has said it failed.
ConversionOutcome RunConversion(const ConversionJob& job, ReviewRun* review = nullptr,
                                ScheduleStop* observer = nullptr);

}  // namespace lx::cli
