// What a conversion did with each source form code of a return, for the
// summary after `lximport convert`. The figures come from the review run of
// the conversion in this process (review_report.h): rows, selections and
// forms begun as its provenance recorder saw them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lx::cli {

enum class CodeUse : uint8_t {
  kConverted,     // a converter of the schedule takes the code
  kSelectedOnly,  // the schedule selects it, but no converter writes from it
  kNotScheduled,  // the schedule never selects it
};

// How many of the return's in-use value entries the conversion did what with.
struct ValueTotals {
  int32_t values = 0, written = 0, consulted = 0, selection = 0, notRead = 0;
};

struct CodeSummary {
  std::string code;
  int32_t instances = 0;    // forms with the code in the file
  int32_t targetForms = 0;  // target forms begun for the code
  CodeUse use = CodeUse::kNotScheduled;
};

struct ConversionSummary {
  // The file's codes in order of first appearance, then the codes whose rows
  // wrote target forms without a form of theirs in the file (the junction's).
  std::vector<CodeSummary> codes;
  // Codes of rows with a converter that did not run (their form is absent).
  std::vector<std::string> convertersNotRun;
  bool complete = false;  // the run reached the end of the schedule
  // Converted in part, and the words that say where it stopped (schedule_stop.h).
  bool partial = false;
  std::string inPartWhy;
  ValueTotals totals;
};

// How the schedule uses a code.
CodeUse UseOf(const std::string& code);

}  // namespace lx::cli
