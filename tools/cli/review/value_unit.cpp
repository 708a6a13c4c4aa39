#include "value_unit.h"

#include <span>

#include "convert/schedule.h"
#include "forms/converter_rows.h"
#include "forms/form_schedule.h"

namespace lx::cli {
namespace {

// Whether the rows listed under this code read forms of the given code: the
// same code, or a longer one under a row of the schedule that takes every
// code with that prefix.
bool Reads(std::string_view rowsCode, std::string_view code) {
  if (rowsCode == code) return true;
  for (const ScheduleRow& row : FormSchedule())
    if (row.code == rowsCode && RowTakes(row, code)) return true;
  return false;
}

std::string_view Trimmed(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

}  // namespace

std::optional<uint32_t> DivisorOf(std::string_view code, std::string_view field) {
  std::optional<uint32_t> found;
  for (const CodeRows& rows : ConverterRows()) {
    if (!Reads(rows.code, code)) continue;
    for (const Row& row : rows.rows) {
      if (!IsNumberWriter(row.writer) || Trimmed(row.field.text) != Trimmed(field)) continue;
      if (found && *found != row.divisor) return std::nullopt;
      found = row.divisor;
    }
  }
  return found;
}

std::string WithSeparators(int64_t number) {
  const bool negative = number < 0;
  // Through the unsigned value, so that the most negative number has a magnitude.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  std::string digits;
  int put = 0;
  do {
    if (put > 0 && put % 3 == 0) digits.insert(digits.begin(), ',');
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++put;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

std::string AmountShown(int64_t stored, uint32_t divisor) {
  if (divisor <= 1) return WithSeparators(stored);
  size_t places = 0;
  for (uint32_t d = divisor; d > 1; d /= 10) ++places;
  const bool negative = stored < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(stored) : static_cast<uint64_t>(stored);
  const auto whole = static_cast<int64_t>(magnitude / divisor);
  std::string fraction = std::to_string(magnitude % divisor);
  fraction.insert(0, places - fraction.size(), '0');
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  return (negative ? "-" : "") + WithSeparators(whole) + "." + fraction;
}

}  // namespace lx::cli
