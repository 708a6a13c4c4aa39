// Selection of one source form at a time and the field index built from its
// tables: value triples, texts and a copy of its field name table.
#pragma once

#include <cstdint>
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

class FieldIndex {
 public:
  FieldIndex(const FormList& forms, DataFlags flags) : forms_(forms), flags_(flags) {}

  // Selects the newest form with the code. 1, or 0 when none has it (or memory
  // runs out while copying its name table).
  int SelectForm(std::string_view code);
  // Selects the next instance, in file order, of the forms whose code equals
  // the given one (prefix false) or begins with it (prefix true). Writes the
  // parent and F8829 copy numbers to the out-parameters that are given.
  int SelectNextInstance(std::string_view code, int32_t* parentCopyNumber, bool prefix,
                         int32_t* f8829CopyNumber);

  // The field number of an 8-character name, or kNoField.
  uint32_t FieldNumberOf(std::string_view name) const;
  // A value, or kNoValue. Copy 0: any stored copy; -1: stored copy 0; else the
  // stored copy equal to the copy's low 16 bits. Only flagged triples count.
  int32_t FindValue(uint32_t field, int32_t copy) const;
  // A value when flagged, kUnflaggedEntry when not, kNoValue when none.
  int32_t FindValueEntry(uint32_t field, int32_t copy) const;
  // The text that a value names, or null.
  const std::string* FindText(int32_t value) const;

  bool valuesLoaded() const { return valuesLoaded_; }
  bool textsLoaded() const { return textsLoaded_; }
  bool namesLoaded() const { return namesLoaded_; }
  int32_t parentCopyNumber() const { return parentCopyNumber_; }
  int32_t f8829CopyNumber() const { return f8829CopyNumber_; }

 private:
  static constexpr int32_t kSlotHoldsTriple = 1 << 24;

  void LoadTriples(const SourceForm& form, bool releaseFirst);
  // Adds the pool's texts at the head of the TextList; the texts-loaded flag
  // only when the whole pool was read.
  void LoadTexts(const SourceForm& form);
  bool LoadNames(const ByteBuffer& names);
  // The parent-form step of SelectNextInstance's walk; false when memory ran
  // out while copying the form's name table.
  bool PassParent(const SourceForm& form);
  // The triple slot that FindValue / FindValueEntry would answer with, or -1.
  int32_t FindSlot(uint32_t field, int32_t copy, bool anyFlag) const;

  const FormList& forms_;
  DataFlags flags_;

  std::optional<std::string> selectionName_;
  int32_t selectionCounter_ = 0;
  // Three integers per entry slot: the value; the field number in bits 0-15,
  // the flag byte in bits 16-23 and kSlotHoldsTriple; the copy. A slot whose
  // entry was not in use lacks kSlotHoldsTriple and is passed over.
  IntArray valueTriples_;
  std::vector<std::pair<uint16_t, std::string>> textList_;  // newest at the back
  ByteBuffer nameTable_;   // field numbers in host order
  bool valuesLoaded_ = false;
  bool textsLoaded_ = false;
  bool namesLoaded_ = false;
  int32_t parentCopyNumber_ = 0;
  int32_t f8829CopyNumber_ = 0;
};

}  // namespace lx
