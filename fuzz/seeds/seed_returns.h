// Returns made by our own writer for the fuzz seeds and the malformed-file
// corpus: forms of the schedule's codes, each with the fields its converter
// reads (texts that look like real ones, amounts that differ from field to
// field), parent forms with their "HCOPYNUM".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "writer/return_description.h"

namespace lx::seeds {

// The codes of the form schedule, each once, in the schedule's order.
std::vector<std::string> ScheduleCodes();

// One form of the code with every field its converter reads; instance makes
// the amounts and the parent copy number of repeated forms differ.
FormDescription FilledForm(std::string_view code, DataFlags flags, int instance);

// The forms of codes[first] to codes[first + count - 1], in that order; the
// repeating statements (FW2..., F1099...) twice.
ReturnDescription GroupReturn(const std::vector<std::string>& codes, std::size_t first,
                              std::size_t count, DataFlags flags);

}  // namespace lx::seeds
