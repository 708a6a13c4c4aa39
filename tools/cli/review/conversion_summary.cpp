/*
 * Puts into words and figures what a conversion left out, and finds what the form schedule does
 * with a code by trying its rows with RowTakes.
 */
#include "conversion_summary.h"

#include <algorithm>
#include <span>

#include "convert/schedule.h"
#include "forms/form_schedule.h"

namespace lx::cli {

bool NothingToEnter(const std::optional<std::string>& name, std::optional<int64_t> stored, bool namesText) {
  if (name == kUnusedField) return true;
  // An absent stored value is not equal to 0, so it counts as something to retype.
  return stored == 0 && !namesText;
}

std::string NotCarriedWords(int64_t notCarried, int64_t nothingToEnter) {
  return std::to_string(notCarried) + " not carried: " + RetypeWords(notCarried, nothingToEnter);
}

std::string RetypeWords(int64_t notCarried, int64_t nothingToEnter) {
  return std::to_string(notCarried - nothingToEnter) + " to retype, " + std::to_string(nothingToEnter) +
         " with nothing to enter";
}

CodeUse UseOf(const std::string& code) {
  CodeUse use = CodeUse::kNotScheduled;
  for (const ScheduleRow& row : FormSchedule()) {
    if (!RowTakes(row, code)) continue;
    // One converting row settles the answer; after a select-only row the search goes on, since a
    // later row may convert the code.
    if (!row.selectOnly()) return CodeUse::kConverted;
    use = CodeUse::kSelectedOnly;
  }
  return use;
}

bool RowsTake(const std::vector<int32_t>& rows, const std::string& code) {
  const std::span<const ScheduleRow> schedule = FormSchedule();
  return std::any_of(rows.begin(), rows.end(), [&](int32_t row) {
    // Row 1 is schedule[0]; a number below 1 or past the end matches nothing.
    return row >= 1 && static_cast<size_t>(row) <= schedule.size() &&
           RowTakes(schedule[static_cast<size_t>(row - 1)], code);
  });
}

}  // namespace lx::cli
