// The tables of the selected form as the field readers search them: the value
// triples, the text list and a copy of the field name table, with the three
// loaded flags, the loads that fill them from a SourceForm, and the lookups.
// The rules by which a table answers are also given on their own, so that
// selection can read a form's own tables in place without loading them.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/data_flags.h"
#include "decode/byte_buffer.h"
#include "decode/form_list.h"

namespace lx {

// Field numbers are 16-bit; this one says "no such field".
inline constexpr uint32_t kNoField = 0xFFFF;
// FindValue's "no value" and FindValueEntry's "entry without a stored value".
inline constexpr int32_t kNoValue = -1;
inline constexpr int32_t kUnflaggedEntry = static_cast<int32_t>(0xEEEEEEEE);
// FieldNames are 8 characters, space-padded.
inline constexpr size_t kFieldNameSize = 8;

// One unpacked value entry: the value; the field number in bits 0-15, the
// flag byte in bits 16-23 and kSlotHoldsTriple; the copy.
struct ValueTriple {
  static constexpr int32_t kSlotHoldsTriple = 1 << 24;
  static constexpr int32_t kStoredValue = 1 << 16;  // bit 0 of the flag byte

  int32_t value = 0;
  int32_t word = 0;
  int32_t copy = 0;

  // Whether FindValue (anyFlag false) or FindValueEntry (anyFlag true) of
  // the field and copy takes this triple.
  bool Answers(uint32_t field, int32_t wantedCopy, bool anyFlag) const;
};

// How many entries of a value table are unpacked: its whole entries, or none
// when three integers each would not fit an IntArray.
uint32_t UnpackedEntries(const ByteBuffer& table);
// Whether entry i of a value table is in use.
bool EntryInUse(const ByteBuffer& table, uint32_t i);
// The triple of entry i of a value table, or none when the entry is not in use.
std::optional<ValueTriple> EntryTriple(const ByteBuffer& table, uint32_t i, DataFlags flags);
// The field number of an 8-character name in a name table (whole entries, in
// order, first match), its numbers read big-endian or little-endian; kNoField
// for no match or a name of another length.
uint32_t NameTableField(const ByteBuffer& table, std::string_view name, bool bigEndian);

// Reads a text pool as if one zero byte followed it: for each pair, add(id,
// text) (text as a string_view into the pool). False when the pool was cut
// inside an id or add returned false; true when it was read to its end.
template <typename Add>
bool ReadTextPool(const ByteBuffer& pool, bool bigEndian, Add&& add);

using TextList = std::vector<std::pair<uint16_t, std::string>>;  // newest at the back

class FieldTables {
 public:
  explicit FieldTables(DataFlags flags) : flags_(flags) {}

  // Unpacks the form's newest value table, when it has one. releaseFirst:
  // the old triples go even when the table has no whole entry.
  void LoadTriples(const SourceForm& form, bool releaseFirst);
  // Adds the texts of the form's newest pool at the head of the TextList;
  // the texts-loaded flag only when the whole pool was read.
  void LoadTexts(const SourceForm& form);
  // Replaces the name table copy, field numbers in host order. False when
  // memory runs out.
  bool LoadNames(const ByteBuffer& names);
  // The loads of a form met by SelectNextInstance: its triples; its texts,
  // replacing the list, when it has a pool; its name table, replacing the
  // copy (none for a table of 0 bytes), when it has one. False when memory
  // runs out while copying the name table.
  bool LoadFormTables(const SourceForm& form);
  // LoadFormTables for a form whose texts nobody reads before ReleaseAll (a
  // parent form met on the way to a selection): its pool is only read
  // through for the texts-loaded flag, and its texts are not listed.
  bool LoadFormTablesButTexts(const SourceForm& form);
  // Releases the triples, the texts and the name table copy; flags stay.
  void ReleaseAll();
  // Sets the flags that the loads of forms not loaded here would have set.
  void MarkLoaded(bool values, bool texts, bool names);

  uint32_t FieldNumberOf(std::string_view name) const;
  int32_t FindValue(uint32_t field, int32_t copy) const;
  int32_t FindValueEntry(uint32_t field, int32_t copy) const;
  const std::string* FindText(int32_t value) const;

  bool valuesLoaded() const { return valuesLoaded_; }
  bool textsLoaded() const { return textsLoaded_; }
  bool namesLoaded() const { return namesLoaded_; }
  // What a reader of the index can observe, for comparing two indexes.
  const IntArray& triples() const { return valueTriples_; }
  const TextList& texts() const { return textList_; }
  const ByteBuffer& names() const { return nameTable_; }
  // The triple slot (the entry's position in its value table) that FindValue
  // (anyFlag false) or FindValueEntry (anyFlag true) stops at, or none; and
  // the form whose value table the triples were unpacked from.
  std::optional<uint32_t> FindSlot(uint32_t field, int32_t copy, bool anyFlag) const;
  // What FindValue and FindValueEntry give once their slot is found, for a
  // caller that searched for the slot itself.
  int32_t ValueAtSlot(uint32_t slot) const;
  int32_t EntryValueAtSlot(uint32_t slot) const;
  const SourceForm* triplesForm() const { return triplesForm_; }

  // For each slot, its field number with a mark (0 for a slot without a
  // triple), so that a lookup scans one word a slot; kKeyGroup at once.
  static constexpr uint32_t SlotKey(uint32_t field) { return field | 1u << 16; }
  static constexpr uint32_t kKeyGroup = 8;
  // The name tags a lookup compares at once, and the name tables tagged.
  static constexpr uint32_t kTagGroup = 16;
  static constexpr uint32_t kTaggedNamesFrom = 32;

 private:
  bool LoadFormTables(const SourceForm& form, bool listTexts);
  void ReleaseTriples();
  // Empties the text list, keeping its strings in spareTexts_.
  void DropTexts();

  DataFlags flags_;
  // Three integers per entry slot (ValueTriple's value, word, copy); a slot
  // whose entry was not in use lacks kSlotHoldsTriple and is passed over.
  IntArray valueTriples_;
  // Each slot's SlotKey, in whole groups of kKeyGroup keys.
  std::vector<uint32_t> slotKeys_;
  uint32_t slotCount_ = 0;
  const SourceForm* triplesForm_ = nullptr;
  TextList textList_;
  // Strings of texts no longer listed, reused for the next ones: every
  // selection lists its form's texts anew. Never more than the list held.
  std::vector<std::string> spareTexts_;
  // Releases the name table copy and its tags.
  void ReleaseNames();
  // Tags the entries of a name table copy of kTaggedNamesFrom entries or more.
  void TagNames();

  ByteBuffer nameTable_;  // field numbers in host order; reads nameBytes_
  // A byte for each entry of a long name table copy (taggedNames_ of them,
  // 0 for none), taken from its name, so that a lookup compares a group of
  // tags at once and only the names whose tag is the wanted one's. A short
  // table is scanned as it is: tagging it would cost more than it saves.
  std::vector<uint8_t> nameTags_;
  uint32_t taggedNames_ = 0;
  std::vector<uint8_t> nameBytes_;
  bool valuesLoaded_ = false;
  bool textsLoaded_ = false;
  bool namesLoaded_ = false;
};

template <typename Add>
bool ReadTextPool(const ByteBuffer& pool, bool bigEndian, Add&& add) {
  const uint32_t size = pool.capacity();
  const auto byteAt = [&](uint32_t p) -> uint8_t { return p < size ? pool.data()[p] : 0; };
  uint32_t offset = 0;
  while (offset < size) {
    const uint8_t a = byteAt(offset);
    const uint8_t b = byteAt(offset + 1);
    const auto id = static_cast<uint16_t>(bigEndian ? a << 8 | b : b << 8 | a);
    offset += 2;
    if (offset > size) return false;  // cut inside an id
    // The text ends at its zero byte, or at the pool's end.
    const void* nul = offset < size ? std::memchr(pool.data() + offset, 0, size - offset) : nullptr;
    const uint32_t end =
        nul != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - pool.data()) : size;
    const std::string_view text(reinterpret_cast<const char*>(pool.data()) + offset, end - offset);
    if (!add(id, text)) return false;
    offset = end + 1;
  }
  return true;
}

}  // namespace lx
