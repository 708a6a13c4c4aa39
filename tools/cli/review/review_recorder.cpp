/*
 * Records, while a conversion runs, what each stored value holds, which rows select a source form,
 * and which target lines each value was written to. StoreLoaded comes first, since later calls
 * look values up in what it builds. After that RowStarts sets the current row, Selected ties a
 * source form to it, BeginForm opens a target, the writes go to that target, and EndForm closes
 * it. The calls pass through to ValueStatuses, whose lookups and verdict on each write decide
 * which values are linked to which lines.
 */
#include "review_recorder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "convert/schedule.h"
#include "decode/field_tables.h"
#include "decode/record_tags.h"
#include "decode/table_numbers.h"
#include "forms/form_schedule.h"
#include "value_facts.h"

namespace lx::cli {

void ReviewRecorder::StoreLoaded(const FormList& forms, DataFlags flags) {
  ValueStatuses::StoreLoaded(forms, flags);
  sources_.clear();
  std::unordered_map<std::string_view, int32_t> seen;  // the store keeps the codes
  sources_.reserve(static_cast<size_t>(forms.count()));
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    ReviewedSource& source = sources_.emplace_back();
    source.code = form.code;
    // The map starts a new code at 0, so instances count from 1 in file order: the second form
    // with the same code gets 2.
    source.instance = ++seen[form.code];
    source.taken = UseOf(form.code);
    const ByteBuffer* table = form.valueTables.Newest();
    // The division drops an incomplete entry at the end of the table, and a form without a table
    // has 0 entries and so no values.
    const uint32_t entries = table == nullptr ? 0 : table->capacity() / kValueEntrySize;
    // Maps an entry's number to its place in values, with -1 for an entry not in use. With entries
    // 0 to 3 and entry 1 unused, it ends as 0, -1, 1, 2.
    source.valueAt.assign(entries, -1);
    source.values.reserve(entries);
    for (uint32_t e = 0; e < entries; ++e) {
      if (!InUse(i, e)) continue;
      // The result is dereferenced without a test, which relies on the checks above: e lies within
      // the table and the entry is in use.
      const ValueTriple triple = *EntryTriple(*table, e, flags);
      ReviewedValue& value = source.values.emplace_back();
      // Made unsigned before it is split: the low 16 bits are the field and the next 8 the flags,
      // while the top 8 are dropped. A word of 0x00030025 gives field 37 and flags 3.
      const auto word = static_cast<uint32_t>(triple.word);
      value.entry = e;
      value.field = word & 0xFFFF;
      value.copy = triple.copy;
      value.value = triple.value;
      value.flags = word >> 16 & 0xFF;
      value.name = FieldNameOf(form, value.field, flags.order);
      value.namedText = NamedTextOf(form, value.value, flags);
      // Value 0 is no reference but an empty field.
      value.textMissing = !value.namedText && ReferenceId(value.value, flags).value_or(0) != 0;
      source.valueAt[e] = static_cast<int32_t>(source.values.size() - 1);
    }
  }
}

// The entry must be one that was in use when the store was loaded; for another, valueAt holds -1,
// which the cast turns into an index far past the end. The reference lasts until the values are
// rebuilt by StoreLoaded.
ReviewedValue& ReviewRecorder::ValueAt(int32_t source, uint32_t entry) {
  ReviewedSource& reviewed = sources_[static_cast<size_t>(source)];
  return reviewed.values[static_cast<size_t>(reviewed.valueAt[entry])];
}

void ReviewRecorder::Selected(const SourceForm& form) {
  ValueStatuses::Selected(form);
  const int32_t source = SourceOf(form);
  if (source < 0) return;
  // A later selection in the same row replaces this one, so a form begun afterwards takes its code
  // from the last source selected. A form not found in the store leaves the earlier selection
  // standing.
  rowSelection_ = source;
  // Comparing with the last entry is enough to list a row once however many forms it selects in
  // succession.
  if (rowsSelecting_.empty() || rowsSelecting_.back() != row_) rowsSelecting_.push_back(row_);
}

void ReviewRecorder::EntryRead(const SourceForm& form, uint32_t entry, const std::string* text) {
  const int32_t source = Read(form, entry);
  // A null text leaves the value's text as it was; the read itself has already been passed on by
  // then.
  if (source >= 0 && text != nullptr) ValueAt(source, entry).text = *text;
}

void ReviewRecorder::RowStarts(int32_t row) {
  ValueStatuses::RowStarts(row);
  row_ = row;
  // Without this, a form begun in the new row before any selection would be given the code of the
  // previous row's source.
  rowSelection_.reset();
}

bool ReviewRecorder::RowSelected(int32_t row) const {
  return std::find(rowsSelecting_.begin(), rowsSelecting_.end(), row) != rowsSelecting_.end();
}

void ReviewRecorder::BeginForm(int32_t form, int32_t arg, int32_t result) {
  ValueStatuses::BeginForm(form, arg, result);
  openTarget_.reset();  // a refused form takes no writes
  if (result == 0) return;
  ReviewedTarget& target = targets_.emplace_back();
  target.form = form;
  target.arg = arg;
  target.row = row_;
  // The selected source names the target; without a selection the schedule's row does. Rows count
  // from 1, so row 1 is entry 0 of the schedule, and RowStarts must have set a valid row before
  // this is reached.
  target.code = rowSelection_ ? sources_[static_cast<size_t>(*rowSelection_)].code
                              : std::string(FormSchedule()[static_cast<size_t>(row_ - 1)].code);
  // Kept as an index, not a pointer, because adding later targets can move the vector's elements.
  openTarget_ = targets_.size() - 1;
}

void ReviewRecorder::BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy,
                                    int32_t result) {
  // The child becomes the open target in its parent's place, so the writes that follow are
  // recorded under the child.
  BeginForm(form, 0, result);
  // The same test as in BeginForm: when the form was refused no target was added, and back() would
  // be some other form's, or nothing at all.
  if (result != 0) {
    targets_.back().parent = std::make_pair(parentForm, parentCopy);
  }
}

void ReviewRecorder::EndForm(int32_t result) {
  ValueStatuses::EndForm(result);
  // A form whose end was refused stays in the list with ended not set, and is closed to writes all
  // the same.
  if (openTarget_ && result != 0) targets_[*openTarget_].ended = true;
  openTarget_.reset();
}

void ReviewRecorder::Write(ReviewedWrite write, int32_t result) {
  for (const EntrySource& source : writerLookups()) AddOnce(write.sources, source);
  for (const EntrySource& source : pendingLookups()) AddOnce(write.sources, source);
  // Carry is called even when no form is open, so the statuses take account of the write although
  // no target can list it.
  const bool written = Carry(result);
  write.accepted = result != 0;
  if (!openTarget_) return;  // the host had no form open to write to
  const auto target = static_cast<int32_t>(*openTarget_);
  // Values are linked to the line only when Carry says so. A write it does not count is still
  // listed under the target below, with accepted telling whether the result was nonzero.
  if (written) {
    for (const EntrySource& source : write.sources) {
      ReviewedValue& value = ValueAt(source.source, source.entry);
      const WriteTarget to{target, write.line, write.copy};
      // A value written twice to the same target, line and copy gets one link, while the target
      // lists both writes.
      const bool known = std::any_of(value.targets.begin(), value.targets.end(), [&](const auto& t) {
        return t.target == to.target && t.line == to.line && t.copy == to.copy;
      });
      if (!known) value.targets.push_back(to);
    }
  }
  // Moved last, because the loop above still reads the write's sources, line and copy.
  targets_[*openTarget_].writes.push_back(std::move(write));
}

void ReviewRecorder::WriteNum(int32_t line, double value, int32_t copy, int32_t result) {
  ReviewedWrite write;
  write.line = line;
  write.copy = copy;
  write.number = value;
  Write(std::move(write), result);
}

void ReviewRecorder::WriteStr(int32_t line, std::string_view text, int32_t copy, int32_t result) {
  ReviewedWrite write;
  write.line = line;
  write.copy = copy;
  write.isText = true;
  // Copied into a string of its own, since the view points at the caller's characters and the
  // record outlives the call.
  write.text = std::string(text);
  Write(std::move(write), result);
}

}  // namespace lx::cli
