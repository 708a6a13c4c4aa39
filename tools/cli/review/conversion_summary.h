// What a conversion did with each source form code of a return, for the
// summary after `lximport convert`. The figures come from the review run of
// the conversion in this process (review_report.h): rows, selections and
// forms begun as its provenance recorder saw them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::cli {

enum class CodeUse : uint8_t {
  kConverted,     // a converter of the schedule takes the code
  kSelectedOnly,  // the schedule selects it, but no converter writes from it
  kNotScheduled,  // the schedule never selects it
};

// How many of the return's in-use value entries the conversion did what with;
// of those not carried (notRead), how many have nothing to enter.
struct ValueTotals {
  int32_t values = 0, written = 0, consulted = 0, selection = 0, notRead = 0;
  int32_t nothingToEnter = 0;
};

// A field the return marks as unused: its name says so.
inline constexpr std::string_view kUnusedField = "NOTUSED";

// A value not carried has nothing to retype when its field is marked unused
// (named NOTUSED) or it holds 0 and names no text; a ticked box (1) and a 0
// that names a text must still be entered.
bool NothingToEnter(const std::optional<std::string>& name, std::optional<int64_t> stored, bool namesText);

// The one count of what was not carried, as every command and page says it:
// "95 not carried: 69 to retype, 26 with nothing to enter".
std::string NotCarriedWords(int64_t notCarried, int64_t nothingToEnter);
// Its second half: "69 to retype, 26 with nothing to enter".
std::string RetypeWords(int64_t notCarried, int64_t nothingToEnter);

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

// Whether one of these rows of the schedule (counting from 1) takes forms of
// the code, as a converter or a selection.
bool RowsTake(const std::vector<int32_t>& rows, const std::string& code);

}  // namespace lx::cli
