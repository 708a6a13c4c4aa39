// The by-name form of a source form's tables: a list of fields, each a name,
// a copy and a number or a text (or nothing: a name without a value). pack
// turns the list into tables, numbering the fields and the texts itself;
// unpack recovers the list from tables that pack would make again exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/return_description.h"

namespace lx::cli {

// A field name is at most this many bytes; shorter names are padded with spaces.
inline constexpr size_t kFieldNameBytes = 8;

struct NamedField {
  enum class Kind : uint8_t { kNameOnly, kNumber, kText };
  std::string name;  // 1 to 8 bytes, padding spaces optional
  uint16_t copy = 0;
  Kind kind = Kind::kNameOnly;
  int32_t number = 0;  // kNumber
  std::string text;    // kText: bytes, no NUL
};

// The tables pack makes of the fields: the names in the order they first
// occur, numbered from 1; one used, flagged entry per number or text in list
// order; texts numbered from 1 in list order, each named by its entry's value
// (the id in the high 16 bits, or the low 16 bits under LayoutFlag). A kind of
// table that would be empty is absent. False with the reason in error, which
// names the offending field by its index in the list.
bool BuildNamedTables(const std::vector<NamedField>& fields, bool layout, FormDescription& form,
                      std::string& error);

// The fields whose tables are exactly the form's, or nullopt when pack could
// not make these tables from any list of fields.
std::optional<std::vector<NamedField>> RecoverNamedFields(const FormDescription& form,
                                                          bool layout);

// A name padded to kFieldNameBytes, as it stands in a name table.
std::string PaddedName(const std::string& name);

bool SameTables(const FormDescription& a, const FormDescription& b);

}  // namespace lx::cli
