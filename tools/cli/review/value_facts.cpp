/*
 * Reads a field's name and the text a value names straight from a form's newest tables, scanning
 * anew on each call. NamedTextOf relies on ReferenceId to tell a text reference from a plain
 * number.
 */
#include "value_facts.h"

#include "decode/field_tables.h"
#include "decode/record_tags.h"
#include "decode/table_numbers.h"

namespace lx::cli {

std::optional<std::string> FieldNameOf(const SourceForm& form, uint32_t field, bool bigEndian) {
  const ByteBuffer* names = form.nameTables.Newest();
  if (names == nullptr) return std::nullopt;
  for (uint32_t e = 0; e + kNameEntrySize <= names->capacity(); e += kNameEntrySize) {
    if (TableWord(*names, e + kFieldNameSize, bigEndian) != field) continue;
    std::string name(reinterpret_cast<const char*>(names->data() + e), kFieldNameSize);
    // For a name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the name
    // becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  }
  return std::nullopt;
}

std::optional<uint16_t> ReferenceId(int32_t value, DataFlags flags) {
  const auto bits = static_cast<uint32_t>(value);
  // Id 5 is 0x00000005 under the layout flag and 0x00050000 without it; a value of 0 passes either
  // way, as id 0.
  if ((flags.layout ? bits >> 16 : bits & 0xFFFF) != 0) return std::nullopt;
  return static_cast<uint16_t>(flags.layout ? bits & 0xFFFF : bits >> 16);
}

std::optional<std::string> NamedTextOf(const SourceForm& form, int32_t value, DataFlags flags) {
  const ByteBuffer* pool = form.textPools.Newest();
  if (pool == nullptr) return std::nullopt;
  const std::optional<uint16_t> id = ReferenceId(value, flags);
  if (!id) return std::nullopt;
  std::optional<std::string> found;
  ReadTextPool(*pool, flags.order, [&](uint16_t textId, std::string_view text) {
    // A later text with the same id overwrites an earlier one.
    if (textId == *id) found = std::string(text);
    return true;
  });
  return found;
}

}  // namespace lx::cli
