// Every selection the form schedule makes, in its order and of its kinds,
// each successful one followed by the lookups converters make: field numbers
// of names found in the store's name tables, values for several copies, and
// the texts that the values name.
#pragma once

#include <span>

#include "convert/schedule.h"
#include "decode/field_index.h"
#include "decode/form_list.h"

namespace lx::fuzz {

void WalkScheduleSelections(FieldIndex& index, const FormList& forms,
                            std::span<const ScheduleRow> rows);

}  // namespace lx::fuzz
