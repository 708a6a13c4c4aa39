// What a value entry of a loaded form says about itself, read as the field
// index would read it: the field's name and the text a value names. The
// review's recorder keeps them; the value statuses ask only whether there is
// anything to enter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/data_flags.h"
#include "decode/field_tables.h"
#include "decode/form_list.h"

namespace lx::cli {

// The name the form's newest name table gives the field (the first entry with
// its number), trailing spaces dropped; none when no entry has it.
std::optional<std::string> FieldNameOf(const SourceForm& form, uint32_t field, bool bigEndian);

// The id a value names when it is stored as a text reference is (the id in
// the low 16 bits under LayoutFlag, else the high ones, and 0 in the other
// half); none for a value with bits in its other half, which is a number.
std::optional<uint16_t> ReferenceId(int32_t value, DataFlags flags);

// The pool's last text with the id the value names, as the field index finds
// it; none without a pool, a reference or a text of that id.
std::optional<std::string> NamedTextOf(const SourceForm& form, int32_t value, DataFlags flags);

}  // namespace lx::cli
