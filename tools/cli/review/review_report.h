// The conversion review: what a conversion's provenance recorder heard, with
// what the tool found of the return before converting it; the JSON report
// built from it; and the report written whole or not at all. The tool's
// runner (conversion/) makes the conversion and fills the run, through a
// loaded host or the in-memory one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "conversion_summary.h"
#include "return_facts.h"
#include "review_recorder.h"

namespace lx::cli {

enum class ReportFormat : uint8_t { kJson, kHtml };

// The format a report path names by its extension (.json or .html), or none.
std::optional<ReportFormat> ReportFormatOf(const std::string& path);
// Whether a report could be written at the path: a known extension, not a
// folder, in a folder that exists and can be written. False with the reason.
bool CheckReportPath(const std::string& path, std::string& error);

struct ReviewRun {
  // The return as the tool found it before converting; it outlives the run.
  const ReturnFacts* source = nullptr;
  bool passwordGiven = false;
  uint16_t code = 0;  // the result code, as TTaxToLedgix gives it
  ReviewRecorder recorder;
};

// The totals as the report names them; a batch's results line carries the same.
nlohmann::json TotalsJson(const ValueTotals& totals);

// The report document (docs/report.md).
nlohmann::json ReviewJson(const ReviewRun& run);
// The figures for convert's summary, from the same run.
ConversionSummary SummaryOf(const ReviewRun& run);

// Writes the run's report to the path in the format its extension names,
// through a temporary file and a rename. False with the reason.
bool WriteReviewFile(const ReviewRun& run, const std::string& reportPath, std::string& error);

}  // namespace lx::cli
