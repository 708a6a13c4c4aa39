// Shared helpers of the decoding tests: descriptions to write, parsing a
// body into a store, and comparing descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "decode/form_list.h"
#include "writer/return_description.h"

namespace lx::test {

// All eight combinations of OrderFlag, LayoutFlag and SwappedMagicFlag.
std::vector<DataFlags> AllFlagCombinations();
std::string FlagsName(const DataFlags& flags);

// A few forms with every kind of table, absent tables, repeated codes, long
// tables and texts with bytes of every value but NUL.
ReturnDescription SampleDescription(DataFlags flags);

// A form with the given code and tables; names and values may be empty for
// "absent". Values are flagged and used.
FormDescription MakeForm(std::string code, std::vector<std::pair<std::string, uint16_t>> names,
                         std::vector<ValueEntryDescription> values,
                         std::vector<std::pair<uint16_t, std::string>> texts = {});

// Parses a body (CheckReturnHeader is not involved). Returns LoadReturnData's result.
int Parse(const std::vector<uint8_t>& body, const DataFlags& flags, FormList& forms);

// The first difference between two descriptions, or "" when they are equal.
std::string FirstDifference(const ReturnDescription& expected, const ReturnDescription& actual);

}  // namespace lx::test
