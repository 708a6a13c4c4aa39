// What a conversion did with each source form code of a return, for the
// summary after `lximport convert`. The figures come from a second run of the
// conversion in this process, over an in-memory host that accepts every call:
// each form begun is counted for the schedule row whose trace text came last,
// that is the row whose converter began it.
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

struct CodeSummary {
  std::string code;
  int32_t instances = 0;    // forms with the code in the file
  int32_t targetForms = 0;  // target forms begun by the code's rows
  CodeUse use = CodeUse::kNotScheduled;
};

struct ConversionSummary {
  // The file's codes in order of first appearance, then the codes whose rows
  // wrote target forms without a form of theirs in the file (the junction's).
  std::vector<CodeSummary> codes;
  // Codes of rows with a converter that did not run (their form is absent).
  std::vector<std::string> convertersNotRun;
  bool complete = false;  // the dry run reached the end of the schedule
};

// How the schedule uses a code.
CodeUse UseOf(const std::string& code);

// Runs the dry run over the return; false with the reason in error when the
// return cannot be opened and checked.
bool SummarizeConversion(const char* path, const char* password, ConversionSummary& summary,
                         std::string& error);

}  // namespace lx::cli
