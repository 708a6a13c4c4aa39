// Where the schedule of one conversion stopped and what damage the decoder
// met, as the conversion that wrote the output saw them: the observer a
// command passes into that conversion, and the words every command uses for
// a return converted in part.
//
// A conversion is converted in part when the library returns 0x0000 (the host
// relies on that) but the first part of the schedule ended early (the
// return's data could not be parsed at row 1, or a converter of a later row of
// the first part failed, and the rows after it up to the junction were
// skipped), or the return is damaged: the decoder passed over a table that no
// undamaged return loses (return_damage.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/provenance.h"
#include "return_damage.h"

namespace lx::cli {

class ScheduleStop : public ProvenanceObserver {
 public:
  ScheduleStop();

  // Only the schedule: a conversion that needs no review pays for no more.
  bool FollowsValues() const override { return false; }
  void TablePassedOver(const PassedTable& table) override { passed_.push_back(table); }
  void StoreLoaded(const FormList& forms, DataFlags flags) override;
  void RowFailed(int32_t row) override;

  // The row whose failure ended the first part, and the rows it skipped.
  std::optional<int32_t> stoppedAt() const { return stoppedAt_; }
  std::vector<int32_t> SkippedRows() const;
  // The row whose failure ended the schedule (the junction or a later one).
  std::optional<int32_t> failedAt() const { return failedAt_; }
  // The forms the store held once the return's data was read, as far as it could be.
  int32_t formsLoaded() const { return formsLoaded_; }
  // Whether the schedule ran: the return opened, passed its head check and
  // its data was read into the store.
  bool ran() const { return ran_; }
  // What the decoder passed over, damage first (with the record tree's cut
  // when the return's data could not be parsed), then information.
  std::vector<ReturnLoss> Losses() const;
  bool Damaged() const;

 private:
  bool ParseFailed() const;

  int32_t junctionRow_ = 0;
  int32_t formsLoaded_ = 0;
  bool ran_ = false;
  std::vector<PassedTable> passed_;  // until the store is loaded
  std::vector<ReturnLoss> tableLosses_;
  ReturnLoss cut_;  // should the parse have failed
  std::optional<int32_t> stoppedAt_;
  std::optional<int32_t> failedAt_;
};

// "1st", "2nd", "3rd", "4th", "11th", "22nd", ...
std::string Ordinal(int32_t n);

// Whether a conversion with this result code was converted in part: its
// schedule stopped early or the return is damaged.
bool ConvertedInPart(uint16_t code, const ScheduleStop& stop);
// Whether its first part stopped early (the review report's result.partial).
bool StoppedEarly(uint16_t code, const ScheduleStop& stop);

// Where it stopped and what is missing, for a conversion converted in part:
// "the return's data could not be read past its 36th form; rows 2 to 62 of
// the schedule were skipped, and their forms are missing from the output",
// or "the return is damaged: form F1040EZ #1 lost its field names, so its 4
// values were not read", or both.
std::string InPartWhy(const ScheduleStop& stop);

}  // namespace lx::cli
