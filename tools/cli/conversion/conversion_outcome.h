// One conversion as the host makes it: in this process, through the internal
// entry with the form-writing library loaded by path (as the exported
// function loads it), with an observer that learns where the schedule
// stopped and, for a review, where every value went; and the one line that
// tells its outcome: what `lximport convert` prints and what `lximport batch`
// records for the same file, so the two can never say different things (but
// for a password's failure, which a batch words by its passwords file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exit_status.h"
#include "review_report.h"

namespace lx {
class TraceHook;
}

namespace lx::cli {

struct ConversionJob {
  std::string returnPath;
  std::string outputPath;   // where the form-writing library writes
  std::string shownOutput;  // the output's name in the message (outputPath unless staged)
  const char* password = nullptr;  // null: none given
  bool fileIsProtected = false;    // as far as the container could be read
  std::string hostLibrary;
  bool referenceHost = false;  // the bundled library, whose output can be checked
  TraceHook* trace = nullptr;  // the trace printed; null: none
  std::string reportPath;      // where the review report goes (needs a review); empty: none
  std::string shownReport;     // the report's name in the message
};

struct ConversionOutcome {
  uint16_t code = 0;  // what the conversion returned, as TTaxToLedgix would
  ExitStatus status = ExitStatus::kOk;
  bool partial = false;  // converted in part: code 0, the first part stopped early
  std::string message;  // the line, without the "lximport convert: " before it
  std::string reportLine;  // said before it: the report written, or why not; empty without one
  bool reportWritten = false;
};

// With review, the same conversion fills it (a failed conversion's review
// carries its code) and, with a reportPath, the report is written from it.
// Without one, observer (when given) observes the conversion, such as a
// counter of its values.
ConversionOutcome RunConversion(const ConversionJob& job, ReviewRun* review = nullptr,
                                ScheduleStop* observer = nullptr);

// The line for a failed conversion's result code. The problems found with
// the return's and the output's paths before the call, if any, replace the
// code's general words for the failures they explain.
std::string FailureLine(uint16_t code, bool fileIsProtected, bool passwordGiven,
                        const std::optional<std::string>& returnProblem,
                        const std::optional<std::string>& outputProblem);

}  // namespace lx::cli
