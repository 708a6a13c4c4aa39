#include "review_recorder.h"

#include <algorithm>

#include "convert/schedule.h"
#include "decode/field_tables.h"
#include "decode/record_tags.h"
#include "decode/table_numbers.h"
#include "forms/form_schedule.h"
#include "value_facts.h"

namespace lx::cli {
namespace {

void AddOnce(std::vector<EntrySource>& to, const EntrySource& source) {
  const auto at = std::find(to.begin(), to.end(), source);
  if (at == to.end()) {
    to.push_back(source);
  } else {
    at->otherInstance = at->otherInstance || source.otherInstance;
    at->kept = at->kept || source.kept;
  }
}

}  // namespace

void ReviewRecorder::StoreLoaded(const FormList& forms, DataFlags flags) {
  ScheduleStop::StoreLoaded(forms, flags);
  sources_.clear();
  sourceOf_.clear();
  lastForm_ = nullptr;
  std::unordered_map<std::string_view, int32_t> seen;  // the store keeps the codes
  sources_.reserve(static_cast<size_t>(forms.count()));
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    ReviewedSource& source = sources_.emplace_back();
    source.code = form.code;
    source.instance = ++seen[form.code];
    source.taken = UseOf(form.code);
    sourceOf_.emplace(&form, i);
    const ByteBuffer* table = form.valueTables.Newest();
    const uint32_t entries = table == nullptr ? 0 : table->capacity() / kValueEntrySize;
    source.statusAt.assign(entries, ReviewedSource::kNotInUse);
    source.valueAt.assign(entries, -1);
    source.values.reserve(entries);
    for (uint32_t e = 0; e < entries; ++e) {
      const std::optional<ValueTriple> triple = EntryTriple(*table, e, flags);
      if (!triple) continue;
      source.statusAt[e] = static_cast<uint8_t>(ValueStatus::kNotRead);
      ReviewedValue& value = source.values.emplace_back();
      const auto word = static_cast<uint32_t>(triple->word);
      value.entry = e;
      value.field = word & 0xFFFF;
      value.copy = triple->copy;
      value.value = triple->value;
      value.flags = word >> 16 & 0xFF;
      value.name = FieldNameOf(form, value.field, flags.order);
      value.namedText = NamedTextOf(form, value.value, flags);
      // Value 0 is no reference but an empty field.
      value.textMissing = !value.namedText && ReferenceId(value.value, flags).value_or(0) != 0;
      source.valueAt[e] = static_cast<int32_t>(source.values.size() - 1);
    }
  }
}

bool ReviewRecorder::Known(const SourceForm& form, uint32_t entry, int32_t* source) {
  if (&form != lastForm_) {
    const auto at = sourceOf_.find(&form);
    if (at == sourceOf_.end()) return false;
    lastForm_ = &form;
    lastSource_ = at->second;
  }
  const ReviewedSource& reviewed = sources_[static_cast<size_t>(lastSource_)];
  if (entry >= reviewed.statusAt.size() || reviewed.statusAt[entry] == ReviewedSource::kNotInUse) return false;
  *source = lastSource_;
  return true;
}

void ReviewRecorder::Raise(int32_t source, uint32_t entry, ValueStatus status) {
  uint8_t& at = sources_[static_cast<size_t>(source)].statusAt[entry];
  at = std::max(at, static_cast<uint8_t>(status));
}

ReviewedValue& ReviewRecorder::ValueAt(int32_t source, uint32_t entry) {
  ReviewedSource& reviewed = sources_[static_cast<size_t>(source)];
  return reviewed.values[static_cast<size_t>(reviewed.valueAt[entry])];
}

void ReviewRecorder::Selected(const SourceForm& form) {
  selected_ = &form;
  pending_.clear();  // a new instance: the converter's reasoning starts over
  const auto at = sourceOf_.find(&form);
  if (at == sourceOf_.end()) return;
  rowSelection_ = at->second;
  if (rowsSelecting_.empty() || rowsSelecting_.back() != row_) rowsSelecting_.push_back(row_);
}

void ReviewRecorder::CopyNumberRead(const SourceForm& form, uint32_t entry) {
  int32_t source = 0;
  if (Known(form, entry, &source)) Raise(source, entry, ValueStatus::kSelection);
}

void ReviewRecorder::EntryRead(const SourceForm& form, uint32_t entry, const std::string* text) {
  int32_t source = 0;
  if (!Known(form, entry, &source)) return;
  Raise(source, entry, ValueStatus::kConsulted);
  if (text != nullptr) ValueAt(source, entry).text = *text;
  const EntrySource read{source, entry, &form != selected_, false};
  AddOnce(writerDepth_ > 0 ? writerEntries_ : pending_, read);
}

void ReviewRecorder::WriterBegins() {
  if (writerDepth_++ == 0) writerEntries_.clear();
}

void ReviewRecorder::WriterEnds() {
  if (--writerDepth_ == 0) writerEntries_.clear();
}

void ReviewRecorder::Kept(const void* holder, int32_t item) {
  std::vector<EntrySource>& kept = kept_[{holder, item}];
  kept.clear();
  for (EntrySource source : pending_) {
    source.kept = true;
    kept.push_back(source);
  }
  pending_.clear();
}

void ReviewRecorder::KeptUsed(const void* holder, int32_t item) {
  const auto at = kept_.find({holder, item});
  if (at == kept_.end()) return;
  for (const EntrySource& source : at->second) AddOnce(pending_, source);
}

void ReviewRecorder::RowStarts(int32_t row) {
  row_ = row;
  rowSelection_.reset();
  pending_.clear();
}

bool ReviewRecorder::RowSelected(int32_t row) const {
  return std::find(rowsSelecting_.begin(), rowsSelecting_.end(), row) != rowsSelecting_.end();
}

void ReviewRecorder::BeginForm(int32_t form, int32_t arg, int32_t result) {
  openTarget_.reset();  // a refused form takes no writes
  if (result == 0) return;
  ReviewedTarget& target = targets_.emplace_back();
  target.form = form;
  target.arg = arg;
  target.row = row_;
  target.code = rowSelection_ ? sources_[static_cast<size_t>(*rowSelection_)].code
                              : std::string(FormSchedule()[static_cast<size_t>(row_ - 1)].code);
  openTarget_ = targets_.size() - 1;
}

void ReviewRecorder::BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy,
                                    int32_t result) {
  BeginForm(form, 0, result);
  if (result != 0) {
    targets_.back().parent = std::make_pair(parentForm, parentCopy);
  }
}

void ReviewRecorder::EndForm(int32_t result) {
  if (openTarget_ && result != 0) targets_[*openTarget_].ended = true;
  openTarget_.reset();
  pending_.clear();  // what decided this form's lines decides no other form's
}

void ReviewRecorder::Write(ReviewedWrite write, int32_t result) {
  for (const EntrySource& source : writerEntries_) AddOnce(write.sources, source);
  for (const EntrySource& source : pending_) AddOnce(write.sources, source);
  pending_.clear();
  write.accepted = result != 0;
  if (!openTarget_) return;  // the host had no form open to write to
  const auto target = static_cast<int32_t>(*openTarget_);
  if (write.accepted) {
    for (const EntrySource& source : write.sources) {
      Raise(source.source, source.entry, ValueStatus::kWritten);
      ReviewedValue& value = ValueAt(source.source, source.entry);
      const WriteTarget to{target, write.line, write.copy};
      const bool known = std::any_of(value.targets.begin(), value.targets.end(), [&](const auto& t) {
        return t.target == to.target && t.line == to.line && t.copy == to.copy;
      });
      if (!known) value.targets.push_back(to);
    }
  }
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
  write.text = std::string(text);
  Write(std::move(write), result);
}

void AddToTotals(ValueTotals& totals, uint8_t status, bool nothingToEnter) {
  if (status == ReviewedSource::kNotInUse) return;
  ++totals.values;
  switch (static_cast<ValueStatus>(status)) {
    case ValueStatus::kWritten: ++totals.written; break;
    case ValueStatus::kConsulted: ++totals.consulted; break;
    case ValueStatus::kSelection: ++totals.selection; break;
    case ValueStatus::kNotRead:
      ++totals.notRead;
      if (nothingToEnter) ++totals.nothingToEnter;
      break;
  }
}

ValueTotals ReviewRecorder::Totals() const {
  ValueTotals totals;
  for (const ReviewedSource& source : sources_) {
    for (const ReviewedValue& value : source.values) {
      AddToTotals(totals, source.statusAt[value.entry],
                  NothingToEnter(value.name, value.value, value.namedText.has_value()));
    }
  }
  return totals;
}

}  // namespace lx::cli
