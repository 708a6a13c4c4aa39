// Credit forms: child and dependent care, fuel tax, mortgage interest credit,
// adoption, additional child credit, health coverage of taxpayer and spouse
// and the child credit worksheet. Each is a fixed mapping.
#include <cstdint>
#include <span>

#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

// The four care providers at source copies 1 to 4, provider by provider.
constexpr Row kF2441Rows[] = {
    {kCopyText, "L1A     ", 1, 258, kFirst, 0},
    {kCopyText, "L1B     ", 1, 246, kFirst, 0},
    {kCopyText, "L1B2    ", 1, 247, kFirst, 0},
    {kCopyText, "L1C     ", 1, 254, kFirst, 0},
    {kCopyNumber, "L1D     ", 1, 242, kFirst, 100},
    {kCopyText, "L1A     ", 2, 259, kFirst, 0},
    {kCopyText, "L1B     ", 2, 248, kFirst, 0},
    {kCopyText, "L1B2    ", 2, 249, kFirst, 0},
    {kCopyText, "L1C     ", 2, 255, kFirst, 0},
    {kCopyNumber, "L1D     ", 2, 243, kFirst, 100},
    {kCopyText, "L1A     ", 3, 260, kFirst, 0},
    {kCopyText, "L1B     ", 3, 250, kFirst, 0},
    {kCopyText, "L1B2    ", 3, 251, kFirst, 0},
    {kCopyText, "L1C     ", 3, 256, kFirst, 0},
    {kCopyNumber, "L1D     ", 3, 244, kFirst, 100},
    {kCopyText, "L1A     ", 4, 261, kFirst, 0},
    {kCopyText, "L1B     ", 4, 252, kFirst, 0},
    {kCopyText, "L1B2    ", 4, 253, kFirst, 0},
    {kCopyText, "L1C     ", 4, 257, kFirst, 0},
    {kCopyNumber, "L1D     ", 4, 245, kFirst, 100},
};

// Provider c's lines: "L1A" 257+c, "L1B" 244+2c, "L1B2" 245+2c, "L1C" 253+c,
// "L1D" 241+c; five rows per provider.
constexpr bool ProvidersFollowTheirLines() {
  constexpr int32_t kFieldsPerProvider = 5;
  // Both arrays are indexed by the row's place within its provider, so they must keep the order of
  // the rows: L1A, L1B, L1B2, L1C, L1D. Moving a row within its group means moving its base and
  // step too.
  constexpr int32_t kBase[kFieldsPerProvider] = {257, 244, 245, 253, 241};
  constexpr int32_t kStep[kFieldsPerProvider] = {1, 2, 2, 1, 1};
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kF2441Rows)); ++i) {
    const Row& row = kF2441Rows[i];
    const int32_t c = i / kFieldsPerProvider + 1, f = i % kFieldsPerProvider;
    // Only copy and line are compared; the field name and writer of a row are not checked here.
    if (row.copy != c || row.line != kBase[f] + kStep[f] * c) return false;
  }
  return true;
}
// A misplaced row or mistyped line stops the build instead of sending a provider's data to another
// line.
static_assert(ProvidersFollowTheirLines());

constexpr Row kFWCHTXCRRows[] = {
    {kCopyNumber, "L13     ", 0, 84, kFirst, 1},
};

constexpr Row kF4136Rows[] = {
    {kCopyNumber, "L9      ", 0, 266, kFirst, 1},
};

constexpr Row kF8885TRows[] = {
    {kCopyNumber, "CREDIT  ", 0, 353, kFirst, 1},
};

constexpr Row kF8885SRows[] = {
    {kCopyNumber, "CREDIT  ", 0, 352, kSecond, 1},
};

constexpr Row kF8396Rows[] = {
    {kCopyNumber, "L16     ", 0, 325, kFirst, 1},
    {kCopyNumber, "L18     ", 0, 324, kFirst, 1},
    {kCopyNumber, "L19     ", 0, 326, kFirst, 1},
};

// The one table here that uses kNext; its converter is also the only one that passes a counter.
constexpr Row kF8839Rows[] = {
    {kCopyNumber, "L13K    ", 0, 347, kNext, 1},
    {kCopyNumber, "L13M    ", 0, 348, kNext, 1},
    {kCopyNumber, "L13O    ", 0, 349, kNext, 1},
    {kCopyNumber, "L13Q    ", 0, 350, kNext, 1},
    {kCopyNumber, "L13T    ", 0, 351, kNext, 1},
};

constexpr Row kF8812Rows[] = {
    {kCopyNumber, "L13     ", 0, 328, kFirst, 1},
};

static_assert(ValidRows(kF2441Rows) && ValidRows(kFWCHTXCRRows) && ValidRows(kF4136Rows) &&
              ValidRows(kF8885TRows) && ValidRows(kF8885SRows) && ValidRows(kF8396Rows) &&
              ValidRows(kF8839Rows) && ValidRows(kF8812Rows));
// The two 8885 tables are checked together because both write to form 207. The other one-row
// tables are left out, as a single row cannot repeat a line.
static_assert(DistinctLines(kF2441Rows) && DistinctLines(kF8885TRows, kF8885SRows) &&
              DistinctLines(kF8396Rows) && DistinctLines(kF8839Rows));

}  // namespace

int ConvertFWCHTXCR(ConversionContext& ctx) {
  return ConvertMapped(ctx, 178, 0, kFWCHTXCRRows, nullptr);
}

int ConvertF2441(ConversionContext& ctx) { return ConvertMapped(ctx, 95, 0, kF2441Rows, nullptr); }

int ConvertF4136(ConversionContext& ctx) { return ConvertMapped(ctx, 74, 0, kF4136Rows, nullptr); }

int ConvertF8885T(ConversionContext& ctx) {
  return ConvertMapped(ctx, 207, 0, kF8885TRows, nullptr);
}

int ConvertF8885S(ConversionContext& ctx) {
  return ConvertMapped(ctx, 207, 0, kF8885SRows, nullptr);
}

int ConvertF8396(ConversionContext& ctx) {
  return ConvertMapped(ctx, 143, 0, kF8396Rows, nullptr);
}

// The counter lives in the context's state, not in this function, so its value outlasts the call.
int ConvertF8839(ConversionContext& ctx) {
  return ConvertMapped(ctx, 157, 0, kF8839Rows, &StateOf(ctx).counters.F8839Count);
}

int ConvertF8812(ConversionContext& ctx) {
  return ConvertMapped(ctx, 160, 0, kF8812Rows, nullptr);
}

namespace {
// The converters name their row tables directly and do not read this list, so a new table must be
// added both here and in its converter.
constexpr CodeRows kCodeRows[] = {
    {"FWCHTXCR", kFWCHTXCRRows},
    {"F2441", kF2441Rows},
    {"F4136", kF4136Rows},
    {"F8885T", kF8885TRows},
    {"F8885S", kF8885SRows},
    {"F8396", kF8396Rows},
    {"F8839", kF8839Rows},
    {"F8812", kF8812Rows},
};
}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const CodeRows> CreditRows() { return kCodeRows; }

}  // namespace lx
