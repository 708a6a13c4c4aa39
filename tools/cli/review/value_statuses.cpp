/*
 * Follows the entries of a return's value tables from not read to written, and answers for single
 * entries as well as for totals. StoreLoaded gives each form a run of status bytes; lookups raise
 * a byte and queue an EntrySource, and Carry raises what is queued once a write is accepted. Two
 * orders live side by side: forms_ is sorted by address to find a form, while firstOf_ is indexed
 * by the form's position in the file, which is the source number the other methods use.
 */
#include "value_statuses.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decode/field_tables.h"
#include "decode/record_tags.h"
#include "decode/table_numbers.h"
#include "value_facts.h"

namespace lx::cli {
namespace {

constexpr uint8_t kNotInUse = 0xFF;
static_assert(kNotInUse > static_cast<uint8_t>(ValueStatus::kWritten),
              "raising an entry not in use to any status leaves it not in use");

bool ByAddress(const SourceForm* a, const SourceForm* b) { return std::less<const SourceForm*>()(a, b); }

// Which entries of one form have nothing to enter should they not be
// carried (NothingToEnter), read once for the form: a field's name is looked
// up only when some name of the table marks it unused (its first entry's name
// is its own), the pool only once and only for a stored 0.
class NothingToEnterIn {
 public:
  // Gathers the field numbers that some entry of the name table marks unused; without a name table
  // the list stays empty and no name is ever looked up.
  NothingToEnterIn(const SourceForm& form, DataFlags flags) : form_(form), flags_(flags) {
    const ByteBuffer* names = form.nameTables.Newest();
    if (names == nullptr) return;
    for (uint32_t e = 0; e + kNameEntrySize <= names->capacity(); e += kNameEntrySize) {
      std::string_view name(reinterpret_cast<const char*>(names->data() + e), kFieldNameSize);
      name = name.substr(0, name.find_last_not_of(' ') + 1);
      if (name == kUnusedField) maybeUnused_.push_back(TableWord(*names, e + kFieldNameSize, flags.order));
    }
  }

  bool operator()(const ValueTriple& triple) {
    // The field's number is the low 16 bits of the triple's word.
    const uint32_t field = static_cast<uint32_t>(triple.word) & 0xFFFF;
    const bool maybeUnused = std::find(maybeUnused_.begin(), maybeUnused_.end(), field) != maybeUnused_.end();
    // Being on the list is only a hint: if field 12 is named first by an ordinary name and later
    // by the unused one, FieldNameOf returns the ordinary name and that one counts.
    const std::optional<std::string> name =
        maybeUnused ? FieldNameOf(form_, field, flags_.order) : std::optional<std::string>();
    // The test for 0 comes first, so a form without a stored 0 never has its text pool read.
    return NothingToEnter(name, triple.value, triple.value == 0 && ZeroNamesText());
  }

 private:
  bool ZeroNamesText() {
    // The answer is the same for each 0 of the form, so one pass over the pool serves them all,
    // also when it finds no text.
    if (!zeroLooked_) zeroNamesText_ = NamedTextOf(form_, 0, flags_).has_value();
    zeroLooked_ = true;
    return zeroNamesText_;
  }

  const SourceForm& form_;
  DataFlags flags_;
  std::vector<uint32_t> maybeUnused_;
  bool zeroLooked_ = false;
  bool zeroNamesText_ = false;  // whether a stored 0 names a text of the pool
};

}  // namespace

void AddOnce(std::vector<EntrySource>& to, const EntrySource& source) {
  const auto at = std::find(to.begin(), to.end(), source);
  if (at == to.end()) {
    to.push_back(source);
  } else {
    // A source already in the list only gains flags: once a lookup came from another instance or
    // through a kept value, a later plain one does not take that mark away.
    at->otherInstance = at->otherInstance || source.otherInstance;
    at->kept = at->kept || source.kept;
  }
}

void ValueStatuses::StoreLoaded(const FormList& forms, DataFlags flags) {
  ScheduleStop::StoreLoaded(forms, flags);
  statuses_.clear();
  forms_.clear();
  firstOf_.clear();
  // Both pointers refer to the previous load, lastForm_ into the list just cleared, so neither may
  // outlive it.
  lastForm_ = nullptr;
  selected_ = nullptr;
  forms_.reserve(static_cast<size_t>(forms.count()));
  firstOf_.reserve(static_cast<size_t>(forms.count()));
  uint32_t places = 0;
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    const ByteBuffer* table = form.valueTables.Newest();
    const uint32_t entries = table == nullptr ? 0 : table->capacity() / kValueEntrySize;
    forms_.push_back({&form, places, entries, i});
    // Filled in file order and never sorted: forms with 3, 0 and 5 entries give 0, 3, 3, and a
    // form's run ends where the next one starts.
    firstOf_.push_back(places);
    places += entries;
  }
  statuses_.assign(places, kNotInUse);
  nothingToEnter_.assign(places, false);
  for (const FormEntries& at : forms_) {
    // A form without a value table has a count of 0, so this test also guards the dereference
    // below.
    if (at.count == 0) continue;
    const ByteBuffer& table = *at.form->valueTables.Newest();
    NothingToEnterIn nothingToEnter(*at.form, flags);
    for (uint32_t e = 0; e < at.count; ++e) {
      const std::optional<ValueTriple> triple = EntryTriple(table, e, flags);
      if (!triple) continue;
      statuses_[at.first + e] = static_cast<uint8_t>(ValueStatus::kNotRead);
      nothingToEnter_[at.first + e] = nothingToEnter(*triple);
    }
  }
  // Done last, as the loops above need file order only for numbering; each element carries its own
  // source number and first place through the sort.
  std::sort(forms_.begin(), forms_.end(),
            [](const FormEntries& a, const FormEntries& b) { return ByAddress(a.form, b.form); });
}

// Returns the form's position in the file, or -1 for a form that was not loaded. On success
// lastForm_ is left at that form, and Read and CopyNumberRead depend on this for their bounds
// checks.
int32_t ValueStatuses::SourceOf(const SourceForm& form) {
  if (lastForm_ == nullptr || lastForm_->form != &form) {
    const auto at = std::lower_bound(forms_.begin(), forms_.end(), &form,
                                     [](const FormEntries& a, const SourceForm* b) { return ByAddress(a.form, b); });
    if (at == forms_.end() || at->form != &form) return -1;
    lastForm_ = &*at;
  }
  return lastForm_->source;
}

bool ValueStatuses::InUse(int32_t source, uint32_t entry) const {
  const auto s = static_cast<size_t>(source);
  // The last form has no successor, so its run ends with the array. With starts 0, 3, 3 and 8
  // bytes, source 1 has 3 - 3 = 0 entries and source 2 has 8 - 3 = 5.
  const uint32_t end = s + 1 < firstOf_.size() ? firstOf_[s + 1] : static_cast<uint32_t>(statuses_.size());
  return entry < end - firstOf_[s] && statuses_[firstOf_[s] + entry] != kNotInUse;
}

ValueStatus ValueStatuses::StatusOf(int32_t source, uint32_t entry) const {
  // Nothing is checked here: the caller needs InUse to hold first, as the byte of an entry not in
  // use matches no ValueStatus.
  return static_cast<ValueStatus>(statuses_[firstOf_[static_cast<size_t>(source)] + entry]);
}

void ValueStatuses::Raise(const EntrySource& lookup, ValueStatus status) {
  uint8_t& at = statuses_[firstOf_[static_cast<size_t>(lookup.source)] + lookup.entry];
  // Taking the maximum relies on the numeric order of ValueStatus and keeps a written value
  // written when it is read again.
  at = std::max(at, static_cast<uint8_t>(status));
}

int32_t ValueStatuses::Read(const SourceForm& form, uint32_t entry) {
  const int32_t source = SourceOf(form);
  // Entries not in use are turned away before they reach a queue, so the queues hold only entries
  // that Totals counts.
  if (source < 0 || entry >= lastForm_->count || statuses_[lastForm_->first + entry] == kNotInUse) return -1;
  // The third member marks a read from a form other than the selected one; before the first
  // selection that holds for each read.
  const EntrySource read{source, entry, &form != selected_, false};
  Raise(read, ValueStatus::kConsulted);
  (writerDepth_ > 0 ? writerReads_ : pending_).push_back(read);
  return source;
}

void ValueStatuses::Selected(const SourceForm& form) {
  selected_ = &form;
  pending_.clear();  // a new instance: the converter's reasoning starts over
}

void ValueStatuses::CopyNumberRead(const SourceForm& form, uint32_t entry) {
  const int32_t source = SourceOf(form);
  // Numbering a copy is not part of a converter's reasoning, so the entry is raised but not
  // queued, and a later write does not carry it.
  if (source >= 0 && entry < lastForm_->count) Raise(EntrySource{source, entry, false, false}, ValueStatus::kSelection);
}

void ValueStatuses::EntryRead(const SourceForm& form, uint32_t entry, const std::string* /*text*/) {
  Read(form, entry);
}

void ValueStatuses::WriterBegins() {
  // The depth goes up on each call, but only the outermost writer starts with an empty list.
  if (writerDepth_++ == 0) writerReads_.clear();
}

void ValueStatuses::WriterEnds() {
  if (--writerDepth_ == 0) writerReads_.clear();
}

void ValueStatuses::Kept(const void* holder, int32_t item) {
  // Each entry once: a value kept again and again from itself stays as small
  // as the entries behind it.
  std::vector<EntrySource>& kept = kept_[{holder, item}];
  kept.clear();
  // Works on copies, so the kept mark goes to the stored sources alone; the queue is then emptied,
  // and these reads count for a write only after KeptUsed.
  for (EntrySource source : pending_) {
    source.kept = true;
    AddOnce(kept, source);
  }
  pending_.clear();
}

void ValueStatuses::KeptUsed(const void* holder, int32_t item) {
  const auto at = kept_.find({holder, item});
  // The sources are copied, not moved, so one kept value can stand behind several writes; a holder
  // and item never kept add nothing.
  if (at != kept_.end()) pending_.insert(pending_.end(), at->second.begin(), at->second.end());
}

void ValueStatuses::RowStarts(int32_t /*row*/) { pending_.clear(); }

void ValueStatuses::BeginForm(int32_t /*form*/, int32_t /*arg*/, int32_t result) { Open(result); }

void ValueStatuses::BeginChildForm(int32_t /*form*/, int32_t /*parentForm*/, int32_t /*parentCopy*/,
                                   int32_t result) {
  Open(result);
}

void ValueStatuses::EndForm(int32_t /*result*/) {
  formOpen_ = false;
  pending_.clear();  // what decided this form's lines decides no other form's
}

bool ValueStatuses::Carry(int32_t result) {
  // A result of 0 means the write was refused. The return value tells the caller whether the write
  // counted, which can't be seen from the queue, as that is emptied in both cases.
  const bool taken = formOpen_ && result != 0;
  if (taken) {
    // These reads are not cleared here, so each accepted write inside one writer carries them;
    // WriterEnds drops them.
    for (const EntrySource& lookup : writerReads_) Raise(lookup, ValueStatus::kWritten);
    for (const EntrySource& lookup : pending_) Raise(lookup, ValueStatus::kWritten);
  }
  pending_.clear();
  return taken;
}

void ValueStatuses::WriteNum(int32_t /*line*/, double /*value*/, int32_t /*copy*/, int32_t result) {
  Carry(result);
}

void ValueStatuses::WriteStr(int32_t /*line*/, std::string_view /*text*/, int32_t /*copy*/, int32_t result) {
  Carry(result);
}

ValueTotals ValueStatuses::Totals() const {
  ValueTotals totals;
  for (size_t place = 0; place < statuses_.size(); ++place) {
    if (statuses_[place] == kNotInUse) continue;
    // Each entry in use falls under one status, so the four status counts add up to values;
    // nothingToEnter is a part of notRead. With 10 values, 6 written, 1 consulted and 3 not read,
    // it can be at most 3.
    ++totals.values;
    switch (static_cast<ValueStatus>(statuses_[place])) {
      case ValueStatus::kWritten: ++totals.written; break;
      case ValueStatus::kConsulted: ++totals.consulted; break;
      case ValueStatus::kSelection: ++totals.selection; break;
      case ValueStatus::kNotRead:
        ++totals.notRead;
        if (nothingToEnter_[place]) ++totals.nothingToEnter;
        break;
    }
  }
  return totals;
}

}  // namespace lx::cli
