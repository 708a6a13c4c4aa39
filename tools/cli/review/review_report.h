// The conversion review: one in-process conversion, made as the exported
// entry point makes it but over an in-memory host that accepts every call,
// with the provenance recorder listening; the JSON report built from it; and
// the report written whole or not at all.
//
// WriteReview is what `lximport report`, `lximport convert --report` and a
// batch worker call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "conversion_summary.h"
#include "review_recorder.h"

namespace lx::cli {

enum class ReportFormat : uint8_t { kJson, kHtml };

// The format a report path names by its extension (.json or .html), or none.
std::optional<ReportFormat> ReportFormatOf(const std::string& path);
// Whether a report could be written at the path: a known extension, not a
// folder, in a folder that exists and can be written. False with the reason.
bool CheckReportPath(const std::string& path, std::string& error);

struct ReviewRun {
  std::string path;
  uint64_t size = 0;
  bool isProtected = false;
  bool passwordGiven = false;
  // What the container showed of itself: a known magic, and the whole header.
  bool magicKnown = false;
  bool headerRead = false;
  uint16_t code = 0;  // the result code, as TTaxToLedgix gives it
  ReviewRecorder recorder;
};

// Notes what the review tells of the file before its conversion, which the
// caller then makes with run.recorder as its observer and whose code it
// puts in run.code.
void BeginReview(const std::string& returnPath, const char* password, ReviewRun& run);

// Converts the return with the password (null: none given) over the
// in-memory host and records where every value went.
void RunReview(const std::string& returnPath, const char* password, ReviewRun& run);

// The same conversion over the in-memory host, told to any observer: its
// result code.
uint16_t ConvertInMemory(const std::string& returnPath, const char* password, ProvenanceObserver& observer);

// The totals as the report names them; a batch's results line carries the same.
nlohmann::json TotalsJson(const ValueTotals& totals);

// The report document (docs/report.md).
nlohmann::json ReviewJson(const ReviewRun& run);
// The figures for convert's summary, from the same run.
ConversionSummary SummaryOf(const ReviewRun& run);

// Writes the run's report to the path in the format its extension names,
// through a temporary file and a rename. False with the reason.
bool WriteReviewFile(const ReviewRun& run, const std::string& reportPath, std::string& error);

// The whole review of one return: checks the report path, converts, writes
// the report. False with the reason when the path is refused (nothing is then
// converted) or the report cannot be written; a conversion that fails still
// gives its report, with its code in run.code.
bool WriteReview(const std::string& returnPath, const char* password,
                 const std::string& reportPath, ReviewRun& run, std::string& error);

}  // namespace lx::cli
