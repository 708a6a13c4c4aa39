// Selection. SelectNextInstance takes the walk's first parent-form step as it
// stands, since that form meets the tables the previous selection left; the
// steps of every later parent form up to the result follow from the store's
// ParentWalk, and the result's tables are then loaded as the walk would.
#include "decode/field_index.h"

#include <algorithm>
#include <new>

#include "decode/record_tags.h"

namespace lx {

int FieldIndex::SelectForm(std::string_view code) {
  try {
    selectionName_ = std::string(code);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  selectionCounter_ = 0;
  const SourceForm* form = forms_.FindNewestForm(code);
  if (form == nullptr) return 0;
  if (observer_ != nullptr) observer_->Selected(*form);
  tables_.LoadTriples(*form, false);
  tables_.LoadTexts(*form);  // in front of the texts already listed
  const ByteBuffer* names = form->nameTables.Newest();
  if (names != nullptr && names->capacity() != 0 && names->capacity() % kNameEntrySize == 0) {
    if (!tables_.LoadNames(*names)) return 0;
  }
  return 1;
}

std::span<const int32_t> FieldIndex::Instances(std::string_view code, bool prefix) {
  if (!prefix) {
    // A converter steps through the instances of one code selection after
    // selection: the store's answer stands while the store does.
    if (!exactCode_ || *exactCode_ != code || exactRevision_ != forms_.revision()) {
      exactCode_.reset();
      exactInstances_ = forms_.InstancesOf(code);
      exactCode_ = std::string(code);
      exactRevision_ = forms_.revision();
    }
    return exactInstances_;
  }
  if (!prefixCode_ || *prefixCode_ != code || prefixRevision_ != forms_.revision()) {
    prefixCode_.reset();
    prefixInstances_ = forms_.InstancesStartingWith(code);
    prefixCode_ = std::string(code);
    prefixRevision_ = forms_.revision();
  }
  return prefixInstances_;
}

void FieldIndex::Report(ParentKind kind, int32_t copyNumber) {
  (kind == ParentKind::kHomeOffice ? f8829CopyNumber_ : parentCopyNumber_) = copyNumber;
}

void FieldIndex::ObserveLaterParents(int32_t first, int32_t last) {
  // The later parents' lookups are the same at every walk over one state of
  // the store, so only those past the walks told before are new to it.
  if (!toldRevision_ || *toldRevision_ != forms_.revision()) {
    toldRevision_ = forms_.revision();
    toldUpTo_ = first;
  }
  if (last <= toldUpTo_) return;
  const std::vector<ParentWalk::CopyNumberEntry>& entries = walk_.laterCopyNumberEntries();
  auto at = std::upper_bound(entries.begin(), entries.end(), toldUpTo_,
                             [](int32_t position, const auto& entry) { return position < entry.position; });
  for (; at != entries.end() && at->position <= last; ++at) {
    observer_->CopyNumberRead(forms_.InFileOrder(at->position), at->entry);
  }
  toldUpTo_ = last;
}

bool FieldIndex::WalkTo(int32_t last) {
  const int32_t first = walk_.firstParent();
  if (first < 0 || first > last) return true;  // no parent form on the way

  // The first parent form: its loads replace only the tables it has, so it
  // may read HCOPYNUM through the triples or the name table left before.
  const SourceForm& parent = forms_.InFileOrder(first);
  if (!tables_.LoadFormTablesButTexts(parent)) return false;
  if (tables_.valuesLoaded() && tables_.namesLoaded()) {
    const uint32_t field = tables_.FieldNumberOf(ParentWalk::kCopyNumberField);
    if (field != kNoField) {
      const int32_t v = tables_.FindValue(field, 0);
      if (v != kNoValue) Report(ParentKindOf(parent.code), v);
      if (observer_ != nullptr) {
        const std::optional<uint32_t> slot = tables_.FindSlot(field, 0, false);
        if (slot) observer_->CopyNumberRead(*tables_.triplesForm(), *slot);
      }
    }
  }
  tables_.ReleaseAll();
  if (observer_ != nullptr) ObserveLaterParents(first, last);

  // The later ones meet released tables, so only one whose own tables hold
  // HCOPYNUM gives a number; those tables set both flags before it is read.
  for (const ParentKind kind : {ParentKind::kParent, ParentKind::kHomeOffice}) {
    if (const std::optional<int32_t> v = walk_.LastCopyNumber(kind, last)) Report(kind, *v);
  }
  tables_.MarkLoaded(walk_.firstSettingValues() <= last, walk_.firstSettingTexts() <= last,
                     walk_.firstSettingNames() <= last);
  return true;
}

int FieldIndex::SelectNextInstance(std::string_view code, int32_t* parentCopyNumber, bool prefix,
                                   int32_t* f8829CopyNumber) {
  std::span<const int32_t> instances;
  try {
    if (selectionName_ && *selectionName_ == code) {
      ++selectionCounter_;
    } else {
      selectionName_ = std::string(code);
      selectionCounter_ = 0;
    }
    walk_.Update(forms_, flags_);
    instances = Instances(code, prefix);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const auto k = static_cast<size_t>(selectionCounter_);
  const bool found = k < instances.size();
  // Without a result the walk passes every form.
  if (!WalkTo(found ? instances[k] : forms_.count() - 1)) return 0;
  if (!found) return 0;
  if (parentCopyNumber != nullptr) *parentCopyNumber = parentCopyNumber_;
  if (f8829CopyNumber != nullptr) *f8829CopyNumber = f8829CopyNumber_;
  const SourceForm& result = forms_.InFileOrder(instances[k]);
  if (observer_ != nullptr) observer_->Selected(result);
  return tables_.LoadFormTables(result) ? 1 : 0;
}

}  // namespace lx
