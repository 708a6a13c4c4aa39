/*
 * Sorts a form code by how the schedule's rows treat it: one matching row that is not select-only
 * settles it as converted.
 */
#include "conversion_summary.h"

#include "convert/schedule.h"
#include "forms/form_schedule.h"

namespace lx::cli {
namespace {

bool Matches(const ScheduleRow& row, const std::string& code) {
  if (row.kind == StepKind::kLoad) return false;
  if (row.kind == StepKind::kEachPrefix) return code.starts_with(row.code);
  return code == row.code;
}

}  // namespace

CodeUse UseOf(const std::string& code) {
  CodeUse use = CodeUse::kNotScheduled;
  for (const ScheduleRow& row : FormSchedule()) {
    if (!Matches(row, code)) continue;
    if (!row.selectOnly()) return CodeUse::kConverted;
    // Provisional: a later row may still convert the code.
    use = CodeUse::kSelectedOnly;
  }
  return use;
}

}  // namespace lx::cli
