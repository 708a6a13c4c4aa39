// The field index's tables. The numbers inside the tables are big-endian when
// OrderFlag is set and little-endian when it is clear; the name table copy
// holds them in host (little-endian) order, so lookups need no flag.
#include "decode/field_tables.h"

#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/record_tags.h"
#include "decode/table_numbers.h"

namespace lx {

namespace {

// Offsets inside a 16-byte value entry.
constexpr uint32_t kEntryValue = 4;
constexpr uint32_t kEntryCopy = 8;
constexpr uint32_t kEntryField = 10;
constexpr uint32_t kEntryMark = 13;
constexpr uint32_t kEntryFlags = 14;        // LayoutFlag clear
constexpr uint32_t kEntryFlagsLayout = 15;  // LayoutFlag set
// The field number's place in a 10-byte name entry, after the name.
constexpr uint32_t kNameNumber = kFieldNameSize;
static_assert(kNameNumber + 2 == kNameEntrySize, "name, then a 16-bit number");
constexpr uint32_t kTripleInts = 3;

// One bit for each of the kKeyGroup keys from `keys` on that equals `wanted`.
[[gnu::always_inline]] inline uint32_t KeyHits(const uint32_t* keys, uint32_t wanted) {
  static_assert(FieldTables::kKeyGroup == 8, "two vectors of four keys");
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi32(static_cast<int>(wanted));
  const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys)), w);
  const __m128i high =
      _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 4)), w);
  return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(low)) |
                               _mm_movemask_ps(_mm_castsi128_ps(high)) << 4);
#else
  uint32_t hits = 0;
  for (uint32_t k = 0; k < FieldTables::kKeyGroup; ++k) hits |= uint32_t{keys[k] == wanted} << k;
  return hits;
#endif
}

// Unpacks the n entries from `entry` on into three integers and a slot key
// each (those not in use stay 0); true when one was in use. One copy for
// each byte order, so that the loop reads its numbers without a choice.
template <bool kBig>
bool UnpackTriples(const uint8_t* entry, uint32_t n, uint32_t flagsAt, int32_t* triples,
                   uint32_t* keys) {
  const auto word = [](const uint8_t* at) {
    return static_cast<uint32_t>(kBig ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  };
  bool any = false;
  for (uint32_t i = 0; i < n; ++i, entry += kValueEntrySize) {
    if (entry[kEntryMark] != kEntryUsed) continue;
    const uint32_t high = word(entry + kEntryValue);
    const uint32_t low = word(entry + kEntryValue + 2);
    const uint32_t value = kBig ? high << 16 | low : low << 16 | high;
    const uint32_t field = word(entry + kEntryField);
    triples[kTripleInts * i] = static_cast<int32_t>(value);
    triples[kTripleInts * i + 1] =
        static_cast<int32_t>(field | uint32_t{entry[flagsAt]} << 16) | ValueTriple::kSlotHoldsTriple;
    triples[kTripleInts * i + 2] = static_cast<int32_t>(word(entry + kEntryCopy));
    keys[i] = FieldTables::SlotKey(field);
    any = true;
  }
  return any;
}

// A name's 8 bytes as one word, and the tag its lookups compare first.
uint64_t NameWord(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}
uint8_t NameTag(uint64_t word) { return static_cast<uint8_t>(word * 0x9E3779B97F4A7C15u >> 56); }

// One bit for each of the kTagGroup tags from `tags` on that equals `tag`.
[[gnu::always_inline]] inline uint32_t TagHits(const uint8_t* tags, uint8_t tag) {
  static_assert(FieldTables::kTagGroup == 16, "one vector of sixteen tags");
#if defined(__SSE2__)
  const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags)),
                                       _mm_set1_epi8(static_cast<char>(tag)));
  return static_cast<uint32_t>(_mm_movemask_epi8(equal));
#else
  uint32_t hits = 0;
  for (uint32_t k = 0; k < FieldTables::kTagGroup; ++k) hits |= uint32_t{tags[k] == tag} << k;
  return hits;
#endif
}

}  // namespace

bool ValueTriple::Answers(uint32_t field, int32_t wantedCopy, bool anyFlag) const {
  const auto bits = static_cast<uint32_t>(word);
  if ((word & kSlotHoldsTriple) == 0 || (bits & 0xFFFF) != (field & 0xFFFF)) return false;
  const auto stored = static_cast<uint32_t>(copy);
  const uint32_t wanted = static_cast<uint32_t>(wantedCopy) & 0xFFFF;
  if (anyFlag) return stored == wanted;
  if ((word & kStoredValue) == 0) return false;
  if (wantedCopy == 0) return true;  // any copy
  if (wantedCopy == -1) return stored == 0;
  return stored == wanted;
}

uint32_t UnpackedEntries(const ByteBuffer& table) {
  const uint32_t n = table.capacity() / kValueEntrySize;
  return n > IntArray::kMaxEntries / kTripleInts ? 0 : n;
}

bool EntryInUse(const ByteBuffer& table, uint32_t i) {
  return table.At(i * kValueEntrySize + kEntryMark) == kEntryUsed;
}

std::optional<ValueTriple> EntryTriple(const ByteBuffer& table, uint32_t i, DataFlags flags) {
  if (!EntryInUse(table, i)) return std::nullopt;
  const uint32_t entry = i * kValueEntrySize;
  const bool big = flags.order;
  const uint32_t field = TableWord(table, entry + kEntryField, big);
  const uint32_t flagByte = table.At(entry + (flags.layout ? kEntryFlagsLayout : kEntryFlags));
  return ValueTriple{
      .value = static_cast<int32_t>(TableLong(table, entry + kEntryValue, big)),
      .word = static_cast<int32_t>(field | flagByte << 16) | ValueTriple::kSlotHoldsTriple,
      .copy = TableWord(table, entry + kEntryCopy, big)};
}

uint32_t NameTableField(const ByteBuffer& table, std::string_view name, bool bigEndian) {
  if (name.size() != kFieldNameSize) return kNoField;
  // A name is 8 bytes: each entry's is compared as one 64-bit word.
  static_assert(kFieldNameSize == sizeof(uint64_t));
  uint64_t wanted = 0;
  std::memcpy(&wanted, name.data(), sizeof wanted);
  const uint8_t* bytes = table.data();
  for (uint32_t e = 0; e + kNameEntrySize <= table.capacity(); e += kNameEntrySize) {
    uint64_t stored = 0;
    std::memcpy(&stored, bytes + e, sizeof stored);
    if (stored == wanted) return TableWord(table, e + kNameNumber, bigEndian);
  }
  return kNoField;
}

void FieldTables::LoadTriples(const SourceForm& form, bool releaseFirst) {
  const ByteBuffer* table = form.valueTables.Newest();
  if (table == nullptr) return;
  if (releaseFirst) ReleaseTriples();
  if (table->capacity() / kValueEntrySize == 0) return;
  // More than IntArray::kMaxEntries / 3 entries fail here and leave no triples.
  const uint32_t n = UnpackedEntries(*table);
  if (n == 0 || !valueTriples_.Allocate(kTripleInts * n)) {
    ReleaseTriples();
    return;
  }
  try {
    // Whole groups of keys; those past the last slot are 0, as for a slot
    // without a triple, and match no key.
    slotKeys_.assign((n + kKeyGroup - 1) / kKeyGroup * kKeyGroup, 0);
  } catch (const std::bad_alloc&) {
    ReleaseTriples();  // as when the triples do not fit
    return;
  }
  triplesForm_ = &form;
  slotCount_ = n;
  // EntryTriple's reading, unrolled over the table's whole entries, which all
  // lie within it: no read needs its bound.
  const uint32_t flagsAt = flags_.layout ? kEntryFlagsLayout : kEntryFlags;
  const bool any = flags_.order
                       ? UnpackTriples<true>(table->data(), n, flagsAt, &valueTriples_[0], slotKeys_.data())
                       : UnpackTriples<false>(table->data(), n, flagsAt, &valueTriples_[0], slotKeys_.data());
  if (any) valuesLoaded_ = true;
}

void FieldTables::LoadTexts(const SourceForm& form) {
  const ByteBuffer* pool = form.textPools.Newest();
  if (pool == nullptr) return;
  const bool whole = ReadTextPool(*pool, flags_.order, [&](uint16_t id, std::string_view text) {
    try {
      std::string copy;
      if (!spareTexts_.empty()) {
        copy = std::move(spareTexts_.back());
        spareTexts_.pop_back();
      }
      copy.assign(text);
      textList_.emplace_back(id, std::move(copy));
    } catch (const std::bad_alloc&) {
      return false;  // loading stops without setting the flag
    }
    return true;
  });
  if (whole) textsLoaded_ = true;
}

bool FieldTables::LoadNames(const ByteBuffer& names) {
  // The copy is made in a block kept from selection to selection, which the
  // name table then reads.
  ReleaseNames();
  try {
    nameBytes_.assign(names.data(), names.data() + names.capacity());
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (flags_.order) {
    // Field numbers in host (little-endian) order, so lookups need no flag.
    uint8_t* bytes = nameBytes_.data();
    for (uint32_t e = 0; e + kNameEntrySize <= names.capacity(); e += kNameEntrySize) {
      const uint8_t high = bytes[e + kNameNumber];
      bytes[e + kNameNumber] = bytes[e + kNameNumber + 1];
      bytes[e + kNameNumber + 1] = high;
    }
  }
  nameTable_ = ByteBuffer::Borrowing(nameBytes_.data(), names.capacity());
  namesLoaded_ = true;
  TagNames();
  return true;
}

void FieldTables::ReleaseNames() {
  nameTable_.Release();
  taggedNames_ = 0;
}

void FieldTables::TagNames() {
  const uint32_t entries = nameTable_.capacity() / kNameEntrySize;
  if (entries < kTaggedNamesFrom) return;
  try {
    nameTags_.resize((entries + kTagGroup - 1) / kTagGroup * kTagGroup);
  } catch (const std::bad_alloc&) {
    return;  // the table is scanned whole instead
  }
  const uint8_t* bytes = nameBytes_.data();  // what the copy reads
  for (uint32_t e = 0; e < entries; ++e) nameTags_[e] = NameTag(NameWord(bytes + e * kNameEntrySize));
  taggedNames_ = entries;
}

bool FieldTables::LoadFormTables(const SourceForm& form) { return LoadFormTables(form, true); }

bool FieldTables::LoadFormTablesButTexts(const SourceForm& form) {
  return LoadFormTables(form, false);
}

bool FieldTables::LoadFormTables(const SourceForm& form, bool listTexts) {
  LoadTriples(form, true);
  if (const ByteBuffer* pool = form.textPools.Newest(); pool != nullptr) {
    DropTexts();
    if (listTexts) {
      LoadTexts(form);
    } else if (ReadTextPool(*pool, flags_.order, [](uint16_t, std::string_view) { return true; })) {
      textsLoaded_ = true;  // as LoadTexts would set it, the pool being whole
    }
  }
  const ByteBuffer* names = form.nameTables.Newest();
  if (names != nullptr) {
    ReleaseNames();
    if (names->capacity() != 0 && !LoadNames(*names)) return false;
  }
  return true;
}

void FieldTables::ReleaseTriples() {
  valueTriples_.Clear();
  slotKeys_.clear();
  slotCount_ = 0;
  triplesForm_ = nullptr;
}

void FieldTables::DropTexts() {
  // The strings keep their blocks for the texts loaded next; without the
  // room to keep them they are freed with the list.
  try {
    spareTexts_.reserve(spareTexts_.size() + textList_.size());
    for (auto& entry : textList_) spareTexts_.push_back(std::move(entry.second));
  } catch (const std::bad_alloc&) {
  }
  textList_.clear();
}

void FieldTables::ReleaseAll() {
  ReleaseTriples();
  DropTexts();
  ReleaseNames();
}

void FieldTables::MarkLoaded(bool values, bool texts, bool names) {
  valuesLoaded_ = valuesLoaded_ || values;
  textsLoaded_ = textsLoaded_ || texts;
  namesLoaded_ = namesLoaded_ || names;
}

uint32_t FieldTables::FieldNumberOf(std::string_view name) const {
  if (taggedNames_ == 0 || name.size() != kFieldNameSize) return NameTableField(nameTable_, name, false);
  // The entries whose tag is the name's, kTagGroup tags at a time, and of
  // those the first whose name is the name: the scan's answer.
  const uint64_t wanted = NameWord(reinterpret_cast<const uint8_t*>(name.data()));
  const uint8_t tag = NameTag(wanted);
  const uint8_t* bytes = nameTable_.data();
  for (uint32_t group = 0; group < taggedNames_; group += kTagGroup) {
    uint32_t hits = TagHits(nameTags_.data() + group, tag);
    while (hits != 0) {
      const uint32_t e = group + static_cast<uint32_t>(std::countr_zero(hits));
      hits &= hits - 1;
      if (e >= taggedNames_) return kNoField;  // a tag past the last entry
      if (NameWord(bytes + e * kNameEntrySize) == wanted) {
        return TableWord(nameTable_, e * kNameEntrySize + kNameNumber, false);
      }
    }
  }
  return kNoField;
}

std::optional<uint32_t> FieldTables::FindSlot(uint32_t field, int32_t copy, bool anyFlag) const {
  // Most slots hold another field: their keys, side by side, are compared a
  // group at a time, and only a group holding the wanted key is looked into.
  const uint32_t wanted = SlotKey(field & 0xFFFF);
  const uint32_t* keys = slotKeys_.data();
  for (uint32_t group = 0; group < slotCount_; group += kKeyGroup) {
    uint32_t hits = KeyHits(keys + group, wanted);
    while (hits != 0) {
      const uint32_t i = group + static_cast<uint32_t>(std::countr_zero(hits));
      hits &= hits - 1;
      const ValueTriple triple{.value = valueTriples_[kTripleInts * i],
                               .word = valueTriples_[kTripleInts * i + 1],
                               .copy = valueTriples_[kTripleInts * i + 2]};
      if (triple.Answers(field, copy, anyFlag)) return i;
    }
  }
  return std::nullopt;
}

int32_t FieldTables::ValueAtSlot(uint32_t slot) const { return valueTriples_[kTripleInts * slot]; }

int32_t FieldTables::EntryValueAtSlot(uint32_t slot) const {
  if ((valueTriples_[kTripleInts * slot + 1] & ValueTriple::kStoredValue) == 0) return kUnflaggedEntry;
  return valueTriples_[kTripleInts * slot];
}

int32_t FieldTables::FindValue(uint32_t field, int32_t copy) const {
  const std::optional<uint32_t> slot = FindSlot(field, copy, false);
  return slot ? ValueAtSlot(*slot) : kNoValue;
}

int32_t FieldTables::FindValueEntry(uint32_t field, int32_t copy) const {
  const std::optional<uint32_t> slot = FindSlot(field, copy, true);
  return slot ? EntryValueAtSlot(*slot) : kNoValue;
}

const std::string* FieldTables::FindText(int32_t value) const {
  const auto bits = static_cast<uint32_t>(value);
  const uint32_t id = flags_.layout ? bits & 0xFFFF : bits >> 16;
  for (auto it = textList_.rbegin(); it != textList_.rend(); ++it) {
    if (it->first == id) return &it->second;
  }
  return nullptr;
}

}  // namespace lx
