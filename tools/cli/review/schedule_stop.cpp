/*
 * Turns the callbacks of one conversion into the row that stopped its schedule, the rows skipped
 * after it and the words for both. Tables passed over gather in a list until the store is loaded,
 * when they become losses; row failures are filed by their side of the junction, and the queries
 * and InPartWhy answer from that state. Rows are numbered from 1, so a row's index in
 * FormSchedule() is one less.
 */
#include "schedule_stop.h"

#include <span>

#include "byte_text.h"
#include "convert/schedule.h"
#include "entry/result_codes.h"
#include "forms/form_schedule.h"

namespace lx::cli {

std::string Ordinal(int32_t n) {
  // The last two digits are looked at first, as 11 to 13 keep "th" whatever their last digit: 112
  // gives 112th, but 121 gives 121st.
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
    // With no junction in the schedule this stays 0, and RowFailed then files each failure under
    // failedAt_.
    if (rows[i].kind == StepKind::kJunction) junctionRow_ = static_cast<int32_t>(i) + 1;
  }
}

void ScheduleStop::StoreLoaded(const FormList& forms, DataFlags /*flags*/) {
  formsLoaded_ = forms.count();
  ran_ = true;
  // Made while the store is there: it goes with the conversion.
  tableLosses_ = TableLossesOf(forms, passed_);
  // Taken on each load, whether or not parsing failed; Losses adds it only when ParseFailed holds.
  cut_ = UnreadablePast(forms);
  passed_.clear();
}

bool ScheduleStop::ParseFailed() const {
  return stoppedAt_ && FormSchedule()[static_cast<size_t>(*stoppedAt_ - 1)].kind == StepKind::kLoad;
}

std::vector<ReturnLoss> ScheduleStop::Losses() const {
  std::vector<ReturnLoss> losses;
  if (ParseFailed()) losses.push_back(cut_);
  losses.insert(losses.end(), tableLosses_.begin(), tableLosses_.end());
  return losses;
}

bool ScheduleStop::Damaged() const { return ParseFailed() || AnyDamage(tableLosses_); }

// The conditional picks the member to assign: a row before the junction ended the first part,
// while the junction itself or a later row goes to failedAt_.
void ScheduleStop::RowFailed(int32_t row) { (row < junctionRow_ ? stoppedAt_ : failedAt_) = row; }

std::vector<int32_t> ScheduleStop::SkippedRows() const {
  std::vector<int32_t> rows;
  if (!stoppedAt_) return rows;
  // Both ends are left out: a stop at row 1 with the junction at row 63 gives rows 2 to 62.
  for (int32_t row = *stoppedAt_ + 1; row < junctionRow_; ++row) rows.push_back(row);
  return rows;
}

bool ConvertedInPart(uint16_t code, const ScheduleStop& stop) {
  return code == kResultOk && (stop.stoppedAt().has_value() || stop.Damaged());
}

bool StoppedEarly(uint16_t code, const ScheduleStop& stop) {
  return code == kResultOk && stop.stoppedAt().has_value();
}

std::string InPartWhy(const ScheduleStop& stop) {
  if (!stop.stoppedAt()) return DamageWhy(stop.Losses(), false);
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
  // A stop at the row just before the junction skips nothing, and this clause is left out.
  if (!skipped.empty()) {
    const std::string rows = skipped.size() == 1 ? "row " + std::to_string(skipped.front())
                                                 : "rows " + std::to_string(skipped.front()) +
                                                       " to " + std::to_string(skipped.back());
    why += "; " + rows + " of the schedule " + (skipped.size() == 1 ? "was" : "were") +
           " skipped, and their forms are missing from the output";
  }
  // The cut is what the words above say already.
  const std::string damage = DamageWhy(stop.Losses(), true);
  return damage.empty() ? why : why + "; " + damage;
}

}  // namespace lx::cli
