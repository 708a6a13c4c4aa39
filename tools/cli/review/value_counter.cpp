/*
 * Counts how far each stored value got in a conversion, with one status byte per table entry in a
 * single flat array. StoreLoaded lays out the array and must run before lookups can count; a
 * lookup raises its entry to consulted and queues its place, and an accepted write raises the
 * queued places to written. The queue is emptied where a converter's reasoning ends, and values
 * set aside by Kept rejoin it through KeptUsed.
 */
#include "value_counter.h"

#include <algorithm>
#include <functional>

#include "decode/field_tables.h"
#include "decode/record_tags.h"
#include "review_recorder.h"
#include "value_facts.h"

namespace lx::cli {
namespace {

constexpr auto kNotInUse = ReviewedSource::kNotInUse;
static_assert(kNotInUse > static_cast<uint8_t>(ValueStatus::kWritten),
              "raising an entry not in use to any status leaves it not in use");

}  // namespace

void ValueCounter::StoreLoaded(const FormList& forms, DataFlags flags) {
  ScheduleStop::StoreLoaded(forms, flags);
  statuses_.clear();
  forms_.clear();
  // Points into forms_, so it has to be dropped before the list is refilled.
  lastForm_ = nullptr;
  forms_.reserve(static_cast<size_t>(forms.count()));
  uint32_t places = 0;
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    const ByteBuffer* table = form.valueTables.Newest();
    const uint32_t entries = table == nullptr ? 0 : table->capacity() / kValueEntrySize;
    // Places run on from form to form: tables of 3, 0 and 5 entries start at 0, 3 and 3, and the
    // array gets 8 places.
    forms_.push_back({&form, places, entries});
    places += entries;
  }
  statuses_.assign(places, kNotInUse);
  nothingToEnter_.assign(places, false);
  for (const FormEntries& at : forms_) {
    const ByteBuffer* table = at.form->valueTables.Newest();
    for (uint32_t e = 0; e < at.count; ++e) {
      const std::optional<ValueTriple> triple = EntryTriple(*table, e, flags);
      // An entry that yields no triple stays kNotInUse, and no later lookup changes that.
      if (!triple) continue;
      statuses_[at.first + e] = static_cast<uint8_t>(ValueStatus::kNotRead);
      nothingToEnter_[at.first + e] = EntryHasNothingToEnter(*at.form, *triple, flags);
    }
  }
  // PlaceOf searches by address, so the list is sorted once the places are fixed; std::less orders
  // pointers to unrelated objects, which a bare < does not promise.
  std::sort(forms_.begin(), forms_.end(), [](const FormEntries& a, const FormEntries& b) {
    return std::less<const SourceForm*>()(a.form, b.form);
  });
}

// A lookup in the same form as the last one skips the search. An unknown form or an entry past the
// table's end gives kNowhere, which callers must test before they index.
uint32_t ValueCounter::PlaceOf(const SourceForm& form, uint32_t entry) {
  if (lastForm_ == nullptr || lastForm_->form != &form) {
    const auto at = std::lower_bound(forms_.begin(), forms_.end(), &form,
                                     [](const FormEntries& a, const SourceForm* b) {
                                       return std::less<const SourceForm*>()(a.form, b);
                                     });
    if (at == forms_.end() || at->form != &form) return kNowhere;
    lastForm_ = &*at;
  }
  return entry < lastForm_->count ? lastForm_->first + entry : kNowhere;
}

void ValueCounter::Raise(uint32_t place, uint8_t status) {
  uint8_t& at = statuses_[place];
  at = std::max(at, status);
}

void ValueCounter::Selected(const SourceForm& /*form*/) {
  pending_.clear();  // a new instance: the converter's reasoning starts over
}

void ValueCounter::CopyNumberRead(const SourceForm& form, uint32_t entry) {
  const uint32_t place = PlaceOf(form, entry);
  if (place != kNowhere) Raise(place, static_cast<uint8_t>(ValueStatus::kSelection));
}

void ValueCounter::EntryRead(const SourceForm& form, uint32_t entry, const std::string* /*text*/) {
  const uint32_t place = PlaceOf(form, entry);
  if (place == kNowhere || statuses_[place] == kNotInUse) return;
  Raise(place, static_cast<uint8_t>(ValueStatus::kConsulted));
  (writerDepth_ > 0 ? writerReads_ : pending_).push_back(place);
}

void ValueCounter::WriterBegins() {
  // Writers can nest: only the outermost begin and end clear the list, so what an inner writer
  // read lasts until the outer one ends.
  if (writerDepth_++ == 0) writerReads_.clear();
}

void ValueCounter::WriterEnds() {
  if (--writerDepth_ == 0) writerReads_.clear();
}

void ValueCounter::Kept(const void* holder, int32_t item) {
  // The reads behind a kept value leave the queue here, so the next write does not count them
  // unless KeptUsed brings them back. What the slot held before is replaced.
  std::vector<uint32_t>& kept = kept_[{holder, item}];
  kept = pending_;
  // Each place once: a value kept again and again from itself stays as small
  // as the entries behind it.
  std::sort(kept.begin(), kept.end());
  // Pending places 7, 3, 7 are kept as 3, 7; unique drops only neighbours, hence the sort.
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  pending_.clear();
}

void ValueCounter::KeptUsed(const void* holder, int32_t item) {
  const auto at = kept_.find({holder, item});
  if (at != kept_.end()) pending_.insert(pending_.end(), at->second.begin(), at->second.end());
}

void ValueCounter::RowStarts(int32_t /*row*/) { pending_.clear(); }

void ValueCounter::BeginForm(int32_t /*form*/, int32_t /*arg*/, int32_t result) {
  formOpen_ = result != 0;  // a refused form takes no writes
}

void ValueCounter::BeginChildForm(int32_t form, int32_t /*parentForm*/, int32_t /*parentCopy*/,
                                  int32_t result) {
  BeginForm(form, 0, result);
}

void ValueCounter::EndForm(int32_t /*result*/) {
  formOpen_ = false;
  pending_.clear();  // what decided this form's lines decides no other form's
}

void ValueCounter::Carry(int32_t result) {
  // A refused write, or one with no form open, raises nothing yet still empties pending_. The
  // writer's own reads are left in place, so further writes inside the same writer carry them too.
  if (formOpen_ && result != 0) {
    for (const uint32_t place : writerReads_) Raise(place, static_cast<uint8_t>(ValueStatus::kWritten));
    for (const uint32_t place : pending_) Raise(place, static_cast<uint8_t>(ValueStatus::kWritten));
  }
  pending_.clear();
}

void ValueCounter::WriteNum(int32_t /*line*/, double /*value*/, int32_t /*copy*/, int32_t result) {
  Carry(result);
}

void ValueCounter::WriteStr(int32_t /*line*/, std::string_view /*text*/, int32_t /*copy*/,
                            int32_t result) {
  Carry(result);
}

ValueTotals ValueCounter::Totals() const {
  ValueTotals totals;
  for (size_t place = 0; place < statuses_.size(); ++place)
    AddToTotals(totals, statuses_[place], nothingToEnter_[place]);
  return totals;
}

}  // namespace lx::cli
