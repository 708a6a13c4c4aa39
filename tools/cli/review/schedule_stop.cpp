#include "schedule_stop.h"

#include <span>

#include "byte_text.h"
#include "convert/schedule.h"
#include "entry/result_codes.h"
#include "forms/form_schedule.h"

namespace lx::cli {

std::string Ordinal(int32_t n) {
  const int32_t tens = n % 100;
  const int32_t units = n % 10;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (units == 1) suffix = "st";
    if (units == 2) suffix = "nd";
    if (units == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

ScheduleStop::ScheduleStop() {
  const std::span<const ScheduleRow> rows = FormSchedule();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == StepKind::kJunction) junctionRow_ = static_cast<int32_t>(i) + 1;
  }
}

void ScheduleStop::StoreLoaded(const FormList& forms, DataFlags /*flags*/) {
  formsLoaded_ = forms.count();
  ran_ = true;
}

void ScheduleStop::RowFailed(int32_t row) { (row < junctionRow_ ? stoppedAt_ : failedAt_) = row; }

std::vector<int32_t> ScheduleStop::SkippedRows() const {
  std::vector<int32_t> rows;
  if (!stoppedAt_) return rows;
  for (int32_t row = *stoppedAt_ + 1; row < junctionRow_; ++row) rows.push_back(row);
  return rows;
}

bool ConvertedInPart(uint16_t code, const ScheduleStop& stop) {
  return code == kResultOk && stop.stoppedAt().has_value();
}

std::string InPartWhy(const ScheduleStop& stop) {
  if (!stop.stoppedAt()) return {};
  const int32_t row = *stop.stoppedAt();
  const ScheduleRow& stopped = FormSchedule()[static_cast<size_t>(row - 1)];
  std::string why;
  if (stopped.kind == StepKind::kLoad) {
    why = stop.formsLoaded() == 0
              ? "the return's data could not be read, not even its first form"
              : "the return's data could not be read past its " + Ordinal(stop.formsLoaded()) +
                    " form";
  } else {
    why = "the conversion of form " + BytesForDisplay(stopped.code) + " failed at row " +
          std::to_string(row) + " of the schedule, so that form may be incomplete in the output";
  }
  const std::vector<int32_t> skipped = stop.SkippedRows();
  if (skipped.empty()) return why;
  const std::string rows = skipped.size() == 1 ? "row " + std::to_string(skipped.front())
                                               : "rows " + std::to_string(skipped.front()) +
                                                     " to " + std::to_string(skipped.back());
  return why + "; " + rows + " of the schedule " + (skipped.size() == 1 ? "was" : "were") +
         " skipped, and their forms are missing from the output";
}

}  // namespace lx::cli
