/*
 * Prints the closing summary of a conversion from a ConversionSummary that it only reads. With
 * details, the table of source forms and the notes on what was not taken or not reached come
 * first; the line of value totals follows in either case. Form codes go through BytesForDisplay
 * before they are printed.
 */
#include "summary_report.h"

#include "byte_text.h"
#include "printed_text.h"
#include "text_table.h"

namespace lx::cli {
namespace {

const char* UseText(CodeUse use) {
  switch (use) {
    case CodeUse::kConverted: return "converter";
    case CodeUse::kSelectedOnly: return "selected only, no converter";
    case CodeUse::kNotScheduled: return "not in the schedule";
  }
  return "";
}

// An empty list gives "none", so that the sentence it ends still reads as one.
std::string Joined(const std::vector<std::string>& codes) {
  if (codes.empty()) return "none";
  std::string text;
  for (const std::string& code : codes) text += (text.empty() ? "" : ", ") + BytesForDisplay(code);
  return text;
}

// The per-form table and what the schedule did not reach.
void PrintDetails(std::FILE* out, const std::string& returnPath, const ConversionSummary& summary) {
  Print(out,
               "Source forms of %s (each target form is counted for the form its schedule row "
               "selected):\n",
               returnPath.c_str());
  TextTable table({"code", "instances>", "target forms>", "taken by"});
  std::vector<std::string> untaken;
  for (const CodeSummary& code : summary.codes) {
    table.Add({BytesForDisplay(code.code), std::to_string(code.instances),
               std::to_string(code.targetForms), UseText(code.use)});
    // A code counts as untaken only when the file holds an instance of it: one with 0 instances
    // shows in the table but not in the line below.
    if (code.use != CodeUse::kConverted && code.instances > 0) untaken.push_back(code.code);
  }
  table.Print(out, 2);
  Print(out, "Codes in the file that no converter takes: %s\n", Joined(untaken).c_str());
  Print(out, "Converters that did not run (their form is not in the file): %s\n",
               Joined(summary.convertersNotRun).c_str());
  // The partial and complete flags are tested apart, so a run can print both sentences, one or
  // neither.
  if (summary.partial) {
    Print(out, "Converted in part: %s.\n", summary.inPartWhy.c_str());
  }
  if (!summary.complete) {
    Print(out, "The run did not reach the end of the schedule.\n");
  }
}

}  // namespace

void PrintSummary(std::FILE* out, const std::string& returnPath, const ConversionSummary& summary,
                  bool details) {
  if (details) PrintDetails(out, returnPath, summary);
  Print(out, "%d values: %d written, %d consulted, %d read only to number child forms, %s; lximport report shows them\n",
        static_cast<int>(summary.totals.values), static_cast<int>(summary.totals.written),
        static_cast<int>(summary.totals.consulted), static_cast<int>(summary.totals.selection),
        NotCarriedWords(summary.totals.notRead, summary.totals.nothingToEnter).c_str());
}

}  // namespace lx::cli
