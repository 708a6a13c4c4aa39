// One conversion through the built shared library and a form-writing
// library, optionally with its review (the in-process run that convert's
// summary and the review report come from), and the one line that tells its
// outcome: what `lximport convert` prints and what `lximport batch` records
// for the same file, so the two can never say different things.
#pragma once

#include <cstdint>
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
  TraceHook* trace = nullptr;  // in-process with this trace; null: through the exported function
  std::string reportPath;      // where the review report goes (needs a review); empty: none
  std::string shownReport;     // the report's name in the message
};

struct ConversionOutcome {
  uint16_t code = 0;  // what TTaxToLedgix returned
  ExitStatus status = ExitStatus::kOk;
  std::string message;  // the line, without the "lximport convert: " before it
  std::string reportLine;  // said before it: the report written, or why not; empty without one
};

// With review, the conversion is followed by its review run, which fills it
// (a failed conversion's review carries its code) and, with a reportPath,
// writes the report from it.
ConversionOutcome RunConversion(const ConversionJob& job, ReviewRun* review = nullptr);

}  // namespace lx::cli
