// Additional taxes and other forms: foreign earned income, the parents'
// election, additional taxes, household employment, social security benefits
// and noncash contributions. Taxpayer and spouse forms write copies 1 and 2 of
// one target form.
#include <array>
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

constexpr Row kF25553TRows[] = {
    {kCopyNumber, "L44     ", 0, 264, kFirst, 1},
    {kCopyNumber, "L46     ", 0, 265, kFirst, 1},
};

constexpr Row kF25553SRows[] = {
    {kCopyNumber, "L44     ", 0, 262, kSecond, 1},
    {kCopyNumber, "L46     ", 0, 263, kSecond, 1},
};

// kNext takes the target copy from the converter's counter, so each source instance fills a copy
// of its own. L14XY and L14XN are separate checks with a line each, 606 and 605; neither is worked
// out from the other.
constexpr Row kFTDFP1Rows[] = {
    {kCopyCheck, "A474    ", 0, 609, kNext, 0},
    {kCopyText, "L25     ", 0, 600, kNext, 0},
    {kCopyText, "L13     ", 0, 608, kNext, 0},
    {kCopyCheck, "L14XY   ", 0, 606, kNext, 0},
    {kCopyCheck, "L14XN   ", 0, 605, kNext, 0},
    {kCopyText, "L15     ", 0, 607, kNext, 0},
    {kCopyText, "L16     ", 0, 601, kNext, 0},
    {kCopyText, "L17     ", 0, 603, kNext, 0},
    {kCopyText, "L18     ", 0, 602, kNext, 0},
    {kCopyText, "L19     ", 0, 604, kNext, 0},
};

constexpr Row kF8814Rows[] = {
    {kCopyText, "AA      ", 0, 329, kNext, 0},
    {kCopyText, "AB      ", 0, 331, kNext, 0},
    {kCopyText, "AC      ", 0, 330, kNext, 0},
    {kCopyText, "AD      ", 0, 332, kNext, 0},
    {kCopyText, "B       ", 0, 333, kNext, 0},
};

// The taxpayer's additional taxes; the spouse's rows are these with every line
// 12 lower, written to copy 2.
constexpr size_t kAdditionalTaxFields = 12;
constexpr std::array<Row, kAdditionalTaxFields> kF5329TRows = {{
    {kCopyNumber, "TOTXSC  ", 0, 296, kFirst, 1},
    {kCopyNumber, "RTOTXSC ", 0, 288, kFirst, 1},
    {kCopyNumber, "ETOTXSC ", 0, 285, kFirst, 1},
    {kCopyNumber, "MTOTXSC ", 0, 287, kFirst, 1},
    {kCopyNumber, "L4      ", 0, 289, kFirst, 1},
    {kCopyNumber, "EDTAX   ", 0, 290, kFirst, 1},
    {kCopyNumber, "XSCTAX  ", 0, 295, kFirst, 1},
    {kCopyNumber, "RXSCTAX ", 0, 294, kFirst, 1},
    {kCopyNumber, "EXSCTAX ", 0, 291, kFirst, 1},
    {kCopyNumber, "MXSCTAX ", 0, 293, kFirst, 1},
    {kCopyNumber, "HXSCTAX ", 0, 292, kFirst, 1},
    {kCopyNumber, "HTOTXSC ", 0, 286, kFirst, 1},
}};

// The taxpayer's twelve lines fill 285 to 296 without a gap, so lowering each by 12 gives 273 to
// 284, the block just below. A smaller offset would make the two blocks overlap and break the
// DistinctLines check further down.
constexpr int32_t kSpouseLineOffset = 12;
// Built at compile time from a copy of the taxpayer's rows. Just the line and the target copy
// change, so a source field edited there reaches the spouse's form without a second edit.
constexpr std::array<Row, kAdditionalTaxFields> kF5329SRows = [] {
  std::array<Row, kAdditionalTaxFields> rows = kF5329TRows;
  for (Row& row : rows) {
    row.line -= kSpouseLineOffset;
    row.target = kSecond;
  }
  return rows;
}();
// Spot checks of the derived lines: 296 - 12 = 284, 285 - 12 = 273, 292 - 12 = 280 and 286 - 12 =
// 274. They go by position, so reordering the taxpayer's rows means changing the indexes here.
static_assert(kF5329SRows[0].line == 284 && kF5329SRows[2].line == 273 &&
              kF5329SRows[10].line == 280 && kF5329SRows[11].line == 274);

constexpr Row kFSCHHTRows[] = {
    {kCopyText, "EIN     ", 0, 582, kFirst, 0},
    {kCopyNumber, "L1      ", 0, 583, kFirst, 1},
};

constexpr Row kFSCHHSRows[] = {
    {kCopyText, "EIN     ", 0, 580, kSecond, 0},
    {kCopyNumber, "L1      ", 0, 581, kSecond, 1},
};

// All four rows name copy 1, each with its own line, so one target copy holds them and no counter
// is needed.
constexpr Row kFSSINCWRows[] = {
    {kCopyNumber, "SSTP    ", 0, 599, kFirst, 1},
    {kCopyNumber, "SSSP    ", 0, 598, kFirst, 1},
    {kCopyNumber, "RRTP    ", 0, 597, kFirst, 1},
    {kCopyNumber, "RRSP    ", 0, 596, kFirst, 1},
};

constexpr Row kFNONCASHRows[] = {
    {kCopyText, "L1      ", 0, 538, kNext, 0},
    {kCopyText, "L2      ", 0, 537, kNext, 0},
    {kCopyText, "L3      ", 0, 536, kNext, 0},
};

static_assert(ValidRows(kF25553TRows) && ValidRows(kF25553SRows) && ValidRows(kFTDFP1Rows) &&
              ValidRows(kF8814Rows) && ValidRows(kF5329TRows) && ValidRows(kF5329SRows) &&
              ValidRows(kFSCHHTRows) && ValidRows(kFSCHHSRows) && ValidRows(kFSSINCWRows) &&
              ValidRows(kFNONCASHRows));
// Taxpayer and spouse share their target forms, each on lines of its own.
static_assert(DistinctLines(kF25553TRows, kF25553SRows) && DistinctLines(kFTDFP1Rows) &&
              DistinctLines(kF8814Rows) && DistinctLines(kF5329TRows, kF5329SRows) &&
              DistinctLines(kFSCHHTRows, kFSCHHSRows) && DistinctLines(kFSSINCWRows) &&
              DistinctLines(kFNONCASHRows));

}  // namespace

// The null counter goes with rows that name their copy outright: kFirst here and kSecond in
// ConvertF25553S leave no instance number to keep.
int ConvertF25553T(ConversionContext& ctx) {
  return ConvertMapped(ctx, 111, 0, kF25553TRows, nullptr);
}

int ConvertF25553S(ConversionContext& ctx) {
  return ConvertMapped(ctx, 111, 0, kF25553SRows, nullptr);
}

// The counter lives in the conversion's state, so numbering starts again at zero for each
// conversion. It goes up only after the form has ended successfully, which leaves a failed
// instance's number to the next one.
int ConvertFTDFP1(ConversionContext& ctx) {
  return ConvertMapped(ctx, 125, 0, kFTDFP1Rows, &StateOf(ctx).counters.FTDFP1Count);
}

int ConvertF8814(ConversionContext& ctx) {
  return ConvertMapped(ctx, 49, 0, kF8814Rows, &StateOf(ctx).counters.F8814Count);
}

int ConvertF5329T(ConversionContext& ctx) {
  return ConvertMapped(ctx, 40, 0, kF5329TRows, nullptr);
}

int ConvertF5329S(ConversionContext& ctx) {
  return ConvertMapped(ctx, 40, 0, kF5329SRows, nullptr);
}

int ConvertFSCHHT(ConversionContext& ctx) {
  return ConvertMapped(ctx, 133, 0, kFSCHHTRows, nullptr);
}

int ConvertFSCHHS(ConversionContext& ctx) {
  return ConvertMapped(ctx, 133, 0, kFSCHHSRows, nullptr);
}

int ConvertFSSINCW(ConversionContext& ctx) {
  return ConvertMapped(ctx, 71, 0, kFSSINCWRows, nullptr);
}

int ConvertFNONCASH(ConversionContext& ctx) {
  return ConvertMapped(ctx, 208, 0, kFNONCASHRows, &StateOf(ctx).counters.FNONCASHCount);
}

namespace {
// Each name stands beside the table its converter passes to ConvertMapped; a converter given
// another table needs the same change here.
constexpr CodeRows kCodeRows[] = {
    {"F25553T", kF25553TRows},
    {"F25553S", kF25553SRows},
    {"FTDFP1", kFTDFP1Rows},
    {"F8814", kF8814Rows},
    {"F5329T", kF5329TRows},
    {"F5329S", kF5329SRows},
    {"FSCHHT", kFSCHHTRows},
    {"FSCHHS", kFSCHHSRows},
    {"FSSINCW", kFSSINCWRows},
    {"FNONCASH", kFNONCASHRows},
};
}  // namespace

std::span<const CodeRows> OtherTaxRows() { return kCodeRows; }

}  // namespace lx
