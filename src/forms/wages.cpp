// The statements a filer receives from payers: wage and tax statements,
// gambling winnings, pension distributions and home mortgage interest. Each
// instance is one target form instance with target copy counter + 1.
#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

// Each number is paired with the row tables for that form further down, whose target lines mean
// something only within it. The wage form is begun directly in ConvertFW2, while the other three
// numbers go to ConvertMapped.
constexpr int32_t kWageForm = 52;
constexpr int32_t kGamblingForm = 54;
constexpr int32_t kPensionForm = 84;
constexpr int32_t kMortgageInterestForm = 130;

// FW2: the head of the statement, the state rows, the rest.
constexpr Row kWageHeadRows[] = {
    {kCopyCheck, "SPBX    ", 0, 501, kNext, 0},
    {kCopyText, "EIN     ", 0, 464, kNext, 0},
    {kCopyText, "CA      ", 0, 465, kNext, 0},
    {kCopyText, "CA2     ", 0, 469, kNext, 0},
    {kCopyText, "CB      ", 0, 467, kNext, 0},
    {kCopyText, "CADDR   ", 0, 463, kNext, 0},
    {kCopyText, "CST     ", 0, 466, kNext, 0},
    {kCopyZip, "CZIP    ", 0, 468, kNext, 0},
    {kCopyNumber, "WAGES   ", 0, 455, kNext, 100},
    {kCopyNumber, "FEDTAX  ", 0, 474, kNext, 100},
    {kCopyCheck, "STATX   ", 0, 503, kNext, 0},
    {kCopyCheck, "PPX     ", 0, 502, kNext, 0},
};

// The state rows: copies 1 to 10 of the state fields; the first two that
// carry a state text are written, from the copy each was found at.
constexpr int32_t kFirstStateCopy = 1;
// The limit is inclusive: copy 10 is still looked up, copy 11 is not.
constexpr int32_t kLastStateCopy = 10;  // the statement's ten state rows
constexpr int32_t kStateCopy = 0;       // stands for the state row's copy, given by WriteRowsAt
constexpr Row kFirstStateRow[] = {
    {kCopyText, "STATEST ", kStateCopy, 495, kNext, 0},
    {kCopyText, "STATEID ", kStateCopy, 493, kNext, 0},
    {kCopyNumber, "STATETAX", kStateCopy, 497, kNext, 100},
    {kCopyNumber, "STATEWAG", kStateCopy, 499, kNext, 100},
};
// The same four source fields as kFirstStateRow, each one target line higher: "STATEST " goes to
// 496 instead of 495, "STATETAX" to 498 instead of 497. A field added to one table needs its
// counterpart in the other.
constexpr Row kSecondStateRow[] = {
    {kCopyText, "STATEST ", kStateCopy, 496, kNext, 0},
    {kCopyText, "STATEID ", kStateCopy, 494, kNext, 0},
    {kCopyNumber, "STATETAX", kStateCopy, 498, kNext, 100},
    {kCopyNumber, "STATEWAG", kStateCopy, 500, kNext, 100},
};

constexpr Row kWageRestRows[] = {
    {kCopyNumber, "DCB     ", 0, 462, kNext, 100},
    {kCopyNumber, "OTHERA  ", 1, 487, kNext, 100},
    {kCopyNumber, "OTHERA  ", 2, 488, kNext, 100},
    {kCopyNumber, "OTHERA  ", 3, 489, kNext, 100},
    {kCopyText, "OTHERD  ", 1, 484, kNext, 0},
    {kCopyText, "OTHERD  ", 2, 485, kNext, 0},
    {kCopyText, "OTHERD  ", 3, 486, kNext, 0},
    {kCopyCheck, "SICKPAYX", 0, 504, kNext, 0},
    {kCopyNumber, "ALLOCTIP", 0, 457, kNext, 100},
    {kCopyNumber, "ADVEIC  ", 0, 456, kNext, 100},
    {kCopyNumber, "SSTAX   ", 0, 492, kNext, 100},
    {kCopyNumber, "SSWAGES ", 0, 491, kNext, 100},
    {kCopyNumber, "SSTIPS  ", 0, 490, kNext, 100},
    {kCopyNumber, "MEDWAGES", 0, 482, kNext, 100},
    {kCopyNumber, "MEDTAX  ", 0, 481, kNext, 100},
    {kCopyNumber, "NQAMOUNT", 0, 483, kNext, 100},
    {kCopyNumber, "CODESA  ", 1, 470, kNext, 100},
    {kCopyText, "CODESC  ", 1, 458, kNext, 0},
    {kCopyNumber, "CODESA  ", 2, 471, kNext, 100},
    {kCopyText, "CODESC  ", 2, 459, kNext, 0},
    {kCopyNumber, "CODESA  ", 3, 472, kNext, 100},
    {kCopyText, "CODESC  ", 3, 460, kNext, 0},
    {kCopyNumber, "CODESA  ", 4, 473, kNext, 100},
    {kCopyText, "CODESC  ", 4, 461, kNext, 0},
    {kCopyNumber, "LCLTAX  ", 1, 477, kNext, 100},
    {kCopyNumber, "LCLWAGES", 1, 479, kNext, 100},
    {kCopyText, "LCLNAME ", 1, 475, kNext, 0},
    {kCopyNumber, "LCLTAX  ", 2, 478, kNext, 100},
    {kCopyNumber, "LCLWAGES", 2, 480, kNext, 100},
    {kCopyText, "LCLNAME ", 2, 476, kNext, 0},
};
static_assert(ValidRows(kWageHeadRows) && ValidRows(kFirstStateRow) &&
              ValidRows(kSecondStateRow) && ValidRows(kWageRestRows));
// The four tables are checked together because they all fill one instance of form 52, so a line
// must be unique across them and not just within its own table. Together they take each line from
// 455 to 504 once.
static_assert(DistinctLines(kWageHeadRows, kFirstStateRow, kSecondStateRow, kWageRestRows));

constexpr Row kGamblingRows[] = {
    {kCopyCheck, "SPBX    ", 0, 454, kNext, 0},
    {kCopyText, "PNAM    ", 0, 446, kNext, 0},
    {kCopyText, "PADD    ", 0, 448, kNext, 0},
    {kCopyText, "PCTY    ", 0, 444, kNext, 0},
    {kCopyText, "PST     ", 0, 447, kNext, 0},
    {kCopyZip, "PZIP    ", 0, 449, kNext, 0},
    {kCopyText, "PFIN    ", 0, 445, kNext, 0},
    {kCopyNumber, "L1      ", 0, 443, kNext, 100},
    {kCopyNumber, "L2      ", 0, 441, kNext, 100},
    {kCopyText, "L3      ", 0, 453, kNext, 0},
    {kCopyText, "L11     ", 0, 442, kNext, 0},
    {kCopyText, "L12     ", 0, 450, kNext, 0},
    {kCopyText, "L13A    ", 0, 452, kNext, 0},
    {kCopyText, "L13B    ", 0, 451, kNext, 0},
};
static_assert(ValidRows(kGamblingRows) && DistinctLines(kGamblingRows));

// Only the check box and the texts: no amount of the statement is carried.
constexpr Row kPensionRows[] = {
    {kCopyCheck, "SPBX    ", 0, 237, kNext, 0},
    {kCopyText, "PNAM1   ", 0, 229, kNext, 0},
    {kCopyText, "PNAM2   ", 0, 230, kNext, 0},
    {kCopyText, "PADD    ", 0, 226, kNext, 0},
    {kCopyText, "PCTY    ", 0, 227, kNext, 0},
    {kCopyText, "PST     ", 0, 231, kNext, 0},
    {kCopyZip, "PZIP    ", 0, 232, kNext, 0},
    {kCopyText, "EIN     ", 0, 228, kNext, 0},
    {kCopyText, "L11A    ", 0, 235, kNext, 0},
    {kCopyText, "L11AID  ", 0, 233, kNext, 0},
    {kCopyText, "L11B    ", 0, 236, kNext, 0},
    {kCopyText, "L11BID  ", 0, 234, kNext, 0},
    {kCopyText, "L14A    ", 0, 224, kNext, 0},
    {kCopyText, "L14B    ", 0, 225, kNext, 0},
};
static_assert(ValidRows(kPensionRows) && DistinctLines(kPensionRows));

// The two check fields have lines of their own, 159 and 158; neither is derived from the other.
constexpr Row kMortgageInterestRows[] = {
    {kCopyText, "L2A     ", 0, 157, kNext, 0},
    {kCopyCheck, "L1Y     ", 0, 159, kNext, 0},
    {kCopyCheck, "L1N     ", 0, 158, kNext, 0},
};
static_assert(ValidRows(kMortgageInterestRows) && DistinctLines(kMortgageInterestRows));

// The lowest copy from `from` to kLastStateCopy at which "STATEST " or
// "STATEID " has a text, or 0. A copy with amounts but no text is skipped.
int32_t NextStateCopy(ConversionContext& ctx, int32_t from) {
  // A start beyond the last copy, as after a first match at copy 10, skips the loop and gives 0.
  for (int32_t copy = from; copy <= kLastStateCopy; ++copy) {
    // Either text is enough, so a row with an ID but no state name still counts.
    if (LookupTextAt(ctx, "STATEST ", copy) != nullptr ||
        LookupTextAt(ctx, "STATEID ", copy) != nullptr) {
      return copy;
    }
  }
  // 0 cannot be mistaken for a match, since the search starts at copy 1 or later.
  return 0;
}

int WriteStateRows(ConversionContext& ctx, int32_t n) {
  const int32_t first = NextStateCopy(ctx, kFirstStateCopy);
  // No state row is a success: a 0 here would make ConvertFW2 stop before the remaining rows.
  if (first == 0) return 1;
  if (WriteRowsAt(ctx, kFirstStateRow, first, n) == 0) return 0;
  // Starting after the first match keeps the same copy from being written twice.
  const int32_t second = NextStateCopy(ctx, first + 1);
  if (second == 0) return 1;
  return WriteRowsAt(ctx, kSecondStateRow, second, n);
}

}  // namespace

int ConvertFW2(ConversionContext& ctx) {
  int32_t& n = StateOf(ctx).counters.FW2Count;
  if (BeginForm(ctx, kWageForm, 0) == 0) return 0;
  if (WriteRows(ctx, kWageHeadRows, n) == 0) return 0;
  if (WriteStateRows(ctx, n) == 0) return 0;
  if (WriteRows(ctx, kWageRestRows, n) == 0) return 0;
  return EndForm(ctx, &n);
}

int ConvertFW2G(ConversionContext& ctx) {
  return ConvertMapped(ctx, kGamblingForm, 0, kGamblingRows, &StateOf(ctx).counters.FW2GCount);
}

int ConvertF1099R(ConversionContext& ctx) {
  return ConvertMapped(ctx, kPensionForm, 0, kPensionRows, &StateOf(ctx).counters.F1099RCount);
}

int ConvertFHOMEINT(ConversionContext& ctx) {
  return ConvertMapped(ctx, kMortgageInterestForm, 0, kMortgageInterestRows,
                       &StateOf(ctx).counters.FHOMEINTCount);
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FW2", kWageHeadRows},
    {"FW2", kFirstStateRow},
    {"FW2", kSecondStateRow},
    {"FW2", kWageRestRows},
    {"FW2G", kGamblingRows},
    {"F1099R", kPensionRows},
    {"FHOMEINT", kMortgageInterestRows},
};
}  // namespace

std::span<const CodeRows> WageRows() { return kCodeRows; }

}  // namespace lx
