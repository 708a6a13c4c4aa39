// The unit a value of the return is stored in, as the converters would have
// written it: the divisor of the number rows that read its field, so that a
// value the conversion did not carry can be shown as the amount to type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

// The divisor of the field (its name without the trailing spaces) of a form
// with this code: known when the converters' number rows that read it agree
// on exactly one; none when no number row reads it or they disagree.
std::optional<uint32_t> DivisorOf(std::string_view code, std::string_view field);

// A whole number with thousands separators: "-1,234,567".
std::string WithSeparators(int64_t number);

// A stored value divided by its divisor, with separators and the decimals the
// divisor gives (two at least for a fraction, trailing zeros past two
// dropped): 7245000 / 100 "72,450.00", 125000 / 10000 "12.50", 642 / 1 "642".
std::string AmountShown(int64_t stored, uint32_t divisor);

}  // namespace lx::cli
