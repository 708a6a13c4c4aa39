// Selection and the field index. Selection walks the store from its oldest
// form on every call; the numbers inside the tables are big-endian when
// OrderFlag is set and little-endian when it is clear.
#include "decode/field_index.h"

#include <array>
#include <cstring>
#include <new>

#include "decode/record_tags.h"
#include "decode/table_numbers.h"

namespace lx {

namespace {

// The forms whose HCOPYNUM tells the child forms after them which instance
// they belong to.
constexpr std::array<std::string_view, 6> kParentForms = {"FSCHC", "FSCHE1WS", "FSCHF",
                                                          "F2106", "F8829",    "F4835"};
constexpr std::string_view kHomeOfficeForm = "F8829";
constexpr std::string_view kCopyNumberField = "HCOPYNUM";
// FieldNames are 8 characters, space-padded.
constexpr size_t kFieldNameSize = 8;

bool IsParentForm(std::string_view code) {
  for (std::string_view parent : kParentForms) {
    if (code == parent) return true;
  }
  return false;
}

}  // namespace

void FieldIndex::LoadTriples(const SourceForm& form, bool releaseFirst) {
  const ByteBuffer* table = form.valueTables.Newest();
  if (table == nullptr) return;
  if (releaseFirst) valueTriples_.Release();
  const uint32_t n = table->capacity() / kValueEntrySize;
  if (n == 0) return;
  // More than IntArray::kMaxEntries / 3 entries fail here and leave no triples.
  if (n > IntArray::kMaxEntries / 3 || !valueTriples_.Allocate(3 * n)) {
    valueTriples_.Release();
    return;
  }
  const bool big = flags_.order;
  const uint32_t flagOffset = flags_.layout ? 15 : 14;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t entry = i * kValueEntrySize;
    if (table->At(entry + 13) != kEntryUsed) continue;
    const uint32_t field = TableWord(*table, entry + 10, big);
    const uint32_t flagByte = table->At(entry + flagOffset);
    valueTriples_[3 * i] = static_cast<int32_t>(TableLong(*table, entry + 4, big));
    valueTriples_[3 * i + 1] = static_cast<int32_t>(field | flagByte << 16) | kSlotHoldsTriple;
    valueTriples_[3 * i + 2] = TableWord(*table, entry + 8, big);
    valuesLoaded_ = true;
  }
}

void FieldIndex::LoadTexts(const SourceForm& form) {
  const ByteBuffer* pool = form.textPools.Newest();
  if (pool == nullptr) return;
  // The pool is read as if one zero byte followed it, which ends a last text
  // that lacks its own.
  const uint32_t size = pool->capacity();
  const auto byteAt = [&](uint32_t p) -> uint8_t { return p < size ? pool->data()[p] : 0; };
  uint32_t offset = 0;
  try {
    while (offset < size) {
      const uint16_t id = TableWord(*pool, offset, flags_.order);
      offset += 2;
      if (offset > size) return;  // cut inside an id: the pool does not count
      uint32_t end = offset;
      while (byteAt(end) != 0) ++end;
      textList_.emplace_back(id, std::string(reinterpret_cast<const char*>(pool->data()) + offset,
                                             end - offset));
      offset = end + 1;
    }
  } catch (const std::bad_alloc&) {
    return;  // loading stops without setting the flag
  }
  textsLoaded_ = true;
}

bool FieldIndex::LoadNames(const ByteBuffer& names) {
  if (!nameTable_.CopyFrom(names)) return false;
  if (flags_.order) {
    // Field numbers in host (little-endian) order, so lookups need no flag.
    uint8_t* bytes = nameTable_.data();
    for (uint32_t e = 0; e + kNameEntrySize <= nameTable_.capacity(); e += kNameEntrySize) {
      const uint8_t high = bytes[e + 8];
      bytes[e + 8] = bytes[e + 9];
      bytes[e + 9] = high;
    }
  }
  namesLoaded_ = true;
  return true;
}

int FieldIndex::SelectForm(std::string_view code) {
  try {
    selectionName_ = std::string(code);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  selectionCounter_ = 0;
  const SourceForm* form = forms_.FindNewestForm(code);
  if (form == nullptr) return 0;
  LoadTriples(*form, false);
  LoadTexts(*form);  // in front of the texts already listed
  const ByteBuffer* names = form->nameTables.Newest();
  if (names != nullptr && names->capacity() != 0 && names->capacity() % kNameEntrySize == 0) {
    if (!LoadNames(*names)) return 0;
  }
  return 1;
}

bool FieldIndex::PassParent(const SourceForm& form) {
  LoadTriples(form, true);
  if (form.textPools.Newest() != nullptr) {
    textList_.clear();
    LoadTexts(form);
  }
  const ByteBuffer* names = form.nameTables.Newest();
  if (names != nullptr) {
    nameTable_.Release();
    if (names->capacity() != 0 && !LoadNames(*names)) return false;
  }
  if (valuesLoaded_ && namesLoaded_) {
    const uint32_t field = FieldNumberOf(kCopyNumberField);
    if (field != kNoField) {
      const int32_t v = FindValue(field, 0);
      if (v != kNoValue) (form.code == kHomeOfficeForm ? f8829CopyNumber_ : parentCopyNumber_) = v;
    }
  }
  valueTriples_.Release();
  textList_.clear();
  nameTable_.Release();
  return true;
}

int FieldIndex::SelectNextInstance(std::string_view code, int32_t* parentCopyNumber, bool prefix,
                                   int32_t* f8829CopyNumber) {
  if (selectionName_ && *selectionName_ == code) {
    ++selectionCounter_;
  } else {
    try {
      selectionName_ = std::string(code);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    selectionCounter_ = 0;
  }
  int32_t k = selectionCounter_;
  const SourceForm* result = nullptr;
  for (int32_t i = 0; i < forms_.count() && result == nullptr; ++i) {
    const SourceForm& form = forms_.InFileOrder(i);
    if (IsParentForm(form.code) && !PassParent(form)) return 0;
    const bool matches = prefix ? form.code.starts_with(code) : form.code == code;
    if (!matches) continue;
    if (k == 0) {
      result = &form;
    } else {
      --k;
    }
  }
  if (result == nullptr) return 0;
  if (parentCopyNumber != nullptr) *parentCopyNumber = parentCopyNumber_;
  if (f8829CopyNumber != nullptr) *f8829CopyNumber = f8829CopyNumber_;

  LoadTriples(*result, true);
  if (result->textPools.Newest() != nullptr) {
    textList_.clear();
    LoadTexts(*result);
  }
  const ByteBuffer* names = result->nameTables.Newest();
  if (names != nullptr) {
    nameTable_.Release();
    if (names->capacity() != 0 && !LoadNames(*names)) return 0;
  }
  return 1;
}

uint32_t FieldIndex::FieldNumberOf(std::string_view name) const {
  if (name.size() != kFieldNameSize) return kNoField;
  const uint8_t* bytes = nameTable_.data();
  for (uint32_t e = 0; e + kNameEntrySize <= nameTable_.capacity(); e += kNameEntrySize) {
    if (std::memcmp(bytes + e, name.data(), kFieldNameSize) == 0) {
      return uint32_t{bytes[e + 8]} | uint32_t{bytes[e + 9]} << 8;
    }
  }
  return kNoField;
}

int32_t FieldIndex::FindSlot(uint32_t field, int32_t copy, bool anyFlag) const {
  const uint32_t slots = valueTriples_.capacity() / 3;
  for (uint32_t i = 0; i < slots; ++i) {
    const auto word = static_cast<uint32_t>(valueTriples_[3 * i + 1]);
    if ((word & static_cast<uint32_t>(kSlotHoldsTriple)) == 0) continue;
    if ((word & 0xFFFF) != (field & 0xFFFF)) continue;
    const auto stored = static_cast<uint32_t>(valueTriples_[3 * i + 2]);
    if (anyFlag) {
      if (stored == (static_cast<uint32_t>(copy) & 0xFFFF)) return static_cast<int32_t>(i);
      continue;
    }
    if ((word & 0x10000) == 0) continue;
    const bool copyMatches = copy == 0    ? true
                             : copy == -1 ? stored == 0
                                          : stored == (static_cast<uint32_t>(copy) & 0xFFFF);
    if (copyMatches) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t FieldIndex::FindValue(uint32_t field, int32_t copy) const {
  const int32_t slot = FindSlot(field, copy, false);
  return slot < 0 ? kNoValue : valueTriples_[3 * static_cast<uint32_t>(slot)];
}

int32_t FieldIndex::FindValueEntry(uint32_t field, int32_t copy) const {
  const int32_t slot = FindSlot(field, copy, true);
  if (slot < 0) return kNoValue;
  const auto i = static_cast<uint32_t>(slot);
  if ((valueTriples_[3 * i + 1] & 0x10000) == 0) return kUnflaggedEntry;
  return valueTriples_[3 * i];
}

const std::string* FieldIndex::FindText(int32_t value) const {
  const auto bits = static_cast<uint32_t>(value);
  const uint32_t id = flags_.layout ? bits & 0xFFFF : bits >> 16;
  for (auto it = textList_.rbegin(); it != textList_.rend(); ++it) {
    if (it->first == id) return &it->second;
  }
  return nullptr;
}

}  // namespace lx
