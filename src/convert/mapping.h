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

// Which target copy a row writes: the first or second fixed copy, or the
// converter's instance counter plus one.
enum class TargetCopy : uint8_t { kFirst, kSecond, kNext };

struct Row {
  Writer writer;
  FieldName field;
  int32_t copy;        // source copy
  int32_t line;        // target line
  TargetCopy target;
  uint32_t divisor;    // number writers only; 1 for whole amounts
};

// The target copy a row writes, for a converter whose counter is n.
constexpr uint16_t TargetCopyOf(TargetCopy target, int32_t n) {
  switch (target) {
    case TargetCopy::kFirst: return 1;
    case TargetCopy::kSecond: return 2;
    case TargetCopy::kNext: break;
  }
  return static_cast<uint16_t>(n + 1);
}

// One row's write; the writer's result.
int WriteRow(ConversionContext& ctx, const Row& row, int32_t counter);
// Writes the rows in order; 0 at the first writer that returns 0, else 1.
int WriteRows(ConversionContext& ctx, std::span<const Row> rows, int32_t counter);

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
