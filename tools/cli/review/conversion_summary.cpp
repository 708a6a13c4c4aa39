#include "conversion_summary.h"

#include "convert/schedule.h"
#include "forms/form_schedule.h"

namespace lx::cli {

bool NothingToEnter(const std::optional<std::string>& name, std::optional<int64_t> stored, bool namesText) {
  if (name == kUnusedField) return true;
  return stored == 0 && !namesText;
}

std::string NotCarriedWords(int64_t notCarried, int64_t nothingToEnter) {
  return std::to_string(notCarried) + " not carried: " + std::to_string(notCarried - nothingToEnter) +
         " to retype, " + std::to_string(nothingToEnter) + " with nothing to enter";
}

CodeUse UseOf(const std::string& code) {
  CodeUse use = CodeUse::kNotScheduled;
  for (const ScheduleRow& row : FormSchedule()) {
    if (!RowTakes(row, code)) continue;
    if (!row.selectOnly()) return CodeUse::kConverted;
    use = CodeUse::kSelectedOnly;
  }
  return use;
}

}  // namespace lx::cli
