// Fixed mappings as data: a converter that only copies fields is a table of
// rows (writer, source field, source copy, target line, target copy, divisor)
// read by WriteRows, and ConvertMapped adds the common begin / end / count.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "convert/context.h"

namespace lx {

// An 8-character, space-padded field name, checked when the table is compiled:
// a literal of any other length does not convert.
struct FieldName {
  consteval FieldName(const char (&name)[9]) : text(name, 8) {}  // NOLINT: implicit on purpose
  std::string_view text;
};

enum class Writer : uint8_t {
  kCopyText,
  kCopyZip,
  kCopyCheck,
  kCopyCheckOrBlank,
  kCopyNumber,
  kCopyNumberOrZero,
};

// Which target copy a row writes: the first or second fixed copy, the
// converter's instance counter plus one, or the row's own source copy (rows
// written once per repeated copy, such as the dependents of the worksheet).
enum class TargetCopy : uint8_t { kFirst, kSecond, kNext, kSourceCopy };

struct Row {
  Writer writer;
  FieldName field;
  int32_t copy;        // source copy
  int32_t line;        // target line
  TargetCopy target;
  uint32_t divisor;    // number writers only; 1 for whole amounts
};

// The target copy a row writes, for a converter whose counter is n; the host
// takes target copies as unsigned 16-bit numbers.
constexpr uint16_t TargetCopyOf(TargetCopy target, int32_t n, int32_t sourceCopy = 0) {
  switch (target) {
    case TargetCopy::kFirst: return 1;
    case TargetCopy::kSecond: return 2;
    case TargetCopy::kSourceCopy: return static_cast<uint16_t>(sourceCopy);
    case TargetCopy::kNext: break;
  }
  return static_cast<uint16_t>(n + 1);
}

// The divisors a number row may carry: whole amounts; cents and some
// percentages; two finer percentage scales.
inline constexpr uint32_t kDivisors[] = {1, 100, 10000, 1000000};

constexpr bool IsNumberWriter(Writer writer) {
  return writer == Writer::kCopyNumber || writer == Writer::kCopyNumberOrZero;
}

// For static_assert over a table: every number row has one of kDivisors and
// every other row the divisor 0, so a mistyped divisor or a text row in a
// number column does not compile.
constexpr bool ValidRows(std::span<const Row> rows) {
  for (const Row& row : rows) {
    bool known = false;
    for (const uint32_t divisor : kDivisors) known = known || row.divisor == divisor;
    if (IsNumberWriter(row.writer) ? !known : row.divisor != 0) return false;
  }
  return true;
}

// For static_assert over the tables of one target form: no target line is
// written by two rows.
template <typename... Tables>
constexpr bool DistinctLines(const Tables&... tables) {
  const std::span<const Row> spans[] = {std::span<const Row>(tables)...};
  for (size_t a = 0; a < sizeof...(Tables); ++a) {
    for (size_t i = 0; i < spans[a].size(); ++i) {
      for (size_t b = a; b < sizeof...(Tables); ++b) {
        for (size_t j = (b == a ? i + 1 : 0); j < spans[b].size(); ++j) {
          if (spans[a][i].line == spans[b][j].line) return false;
        }
      }
    }
  }
  return true;
}

// One row's write; the writer's result.
int WriteRow(ConversionContext& ctx, const Row& row, int32_t counter);
// Writes the rows in order; 0 at the first writer that returns 0, else 1.
int WriteRows(ConversionContext& ctx, std::span<const Row> rows, int32_t counter);
// The same with every row reading the given source copy instead of its own:
// for a group of rows repeated over the copies of their fields.
int WriteRowsAt(ConversionContext& ctx, std::span<const Row> rows, int32_t sourceCopy,
                int32_t counter);

// Trace and call lxBeginForm / lxBeginChildForm.
int BeginForm(ConversionContext& ctx, int32_t form, int32_t variant);
int BeginChildForm(ConversionContext& ctx, int32_t childForm, int32_t parentForm,
                   int32_t parentCopy);
// Trace and call lxEndForm; on success raise the counter, when one is given.
int EndForm(ConversionContext& ctx, int32_t* counter);

// The common sequence of a fixed mapping: begin the form, write the rows with
// the counter's current value, end it and count it.
int ConvertMapped(ConversionContext& ctx, int32_t form, int32_t variant, std::span<const Row> rows,
                  int32_t* counter);

}  // namespace lx
