#include "decode/parent_walk.h"

#include <algorithm>
#include <array>

#include "decode/field_tables.h"

namespace lx {

namespace {

// The forms whose HCOPYNUM tells the child forms after them which instance
// they belong to.
struct ParentCode {
  std::string_view code;
  ParentKind kind;
};
constexpr std::array<ParentCode, 6> kParentForms = {{{"FSCHC", ParentKind::kParent},
                                                     {"FSCHE1WS", ParentKind::kParent},
                                                     {"FSCHF", ParentKind::kParent},
                                                     {"F2106", ParentKind::kParent},
                                                     {"F8829", ParentKind::kHomeOffice},
                                                     {"F4835", ParentKind::kParent}}};

// What a parent form's loads do when they start from released tables.
struct OwnTables {
  bool setsValues = false;
  bool setsTexts = false;
  bool setsNames = false;
  // FindValue(FieldNumberOf("HCOPYNUM"), 0) over its own tables, when found,
  // and the entry it stops at.
  std::optional<int32_t> copyNumber;
  std::optional<uint32_t> copyNumberEntry;
};

OwnTables ReadOwnTables(const SourceForm& form, DataFlags flags) {
  OwnTables own;
  const ByteBuffer* values = form.valueTables.Newest();
  const uint32_t entries = values == nullptr ? 0 : UnpackedEntries(*values);
  for (uint32_t i = 0; i < entries && !own.setsValues; ++i)
    own.setsValues = EntryTriple(*values, i, flags).has_value();

  if (const ByteBuffer* pool = form.textPools.Newest(); pool != nullptr)
    own.setsTexts =
        ReadTextPool(*pool, flags.order, [](uint16_t, std::string_view) { return true; });

  // A name table of 0 bytes is released and not copied: no names.
  const ByteBuffer* names = form.nameTables.Newest();
  own.setsNames = names != nullptr && names->capacity() != 0;

  own.copyNumberEntry = OwnCopyNumberEntry(form, flags);
  if (own.copyNumberEntry) {
    const int32_t v = EntryTriple(*values, *own.copyNumberEntry, flags)->value;
    if (v != kNoValue) own.copyNumber = v;
  }
  return own;
}

}  // namespace

std::optional<uint32_t> OwnCopyNumberEntry(const SourceForm& form, DataFlags flags) {
  const ByteBuffer* names = form.nameTables.Newest();
  if (names == nullptr || names->capacity() == 0) return std::nullopt;  // nothing to look in
  const uint32_t field = NameTableField(*names, ParentWalk::kCopyNumberField, flags.order);
  if (field == kNoField) return std::nullopt;
  const ByteBuffer* values = form.valueTables.Newest();
  const uint32_t entries = values == nullptr ? 0 : UnpackedEntries(*values);
  for (uint32_t i = 0; i < entries; ++i) {
    const std::optional<ValueTriple> triple = EntryTriple(*values, i, flags);
    if (triple && triple->Answers(field, 0, false)) return i;  // FindValue takes the first
  }
  return std::nullopt;
}

ParentKind ParentKindOf(std::string_view code) {
  for (const ParentCode& parent : kParentForms) {
    if (code == parent.code) return parent.kind;
  }
  return ParentKind::kNone;
}

void ParentWalk::Update(const FormList& forms, DataFlags flags) {
  if (current_ && revision_ == forms.revision()) return;
  current_ = false;
  firstParent_ = -1;
  firstSettingValues_ = firstSettingTexts_ = firstSettingNames_ = kNever;
  parentNumbers_.clear();
  homeOfficeNumbers_.clear();
  laterEntries_.clear();
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    const ParentKind kind = ParentKindOf(form.code);
    if (kind == ParentKind::kNone) continue;
    if (firstParent_ < 0) {
      firstParent_ = i;  // its step is taken as it stands, on the tables it meets
      continue;
    }
    const OwnTables own = ReadOwnTables(form, flags);
    if (own.setsValues) firstSettingValues_ = std::min(firstSettingValues_, i);
    if (own.setsTexts) firstSettingTexts_ = std::min(firstSettingTexts_, i);
    if (own.setsNames) firstSettingNames_ = std::min(firstSettingNames_, i);
    if (own.copyNumberEntry) laterEntries_.push_back({i, *own.copyNumberEntry});
    if (own.copyNumber) {
      auto& numbers = kind == ParentKind::kHomeOffice ? homeOfficeNumbers_ : parentNumbers_;
      numbers.push_back({i, *own.copyNumber});
    }
  }
  revision_ = forms.revision();
  current_ = true;
}

std::optional<int32_t> ParentWalk::LastCopyNumber(ParentKind kind, int32_t last) const {
  const auto& numbers = kind == ParentKind::kHomeOffice ? homeOfficeNumbers_ : parentNumbers_;
  // The first one after `last`; the one before it is the last up to `last`.
  const auto after = std::upper_bound(
      numbers.begin(), numbers.end(), last,
      [](int32_t position, const CopyNumberAt& number) { return position < number.position; });
  if (after == numbers.begin()) return std::nullopt;
  return (after - 1)->copyNumber;
}

}  // namespace lx
