// Rental and royalty, farm, K-1, employee business expense and farm rental
// forms: one target form instance per source instance, numbered by the
// converter's own counter. Forms 15, 16, 19 and 75 are the parents of the
// asset and vehicle child forms.
#include <cstdint>

#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

// Names are padded with blanks to eight characters. ROYX and RENX are also copied by the row
// table; here their presence just decides where L1B goes.
constexpr FieldName kRoyalty{"ROYX    "};
constexpr FieldName kRental{"RENX    "};
constexpr FieldName kPropertyKind{"L1B     "};
// WritePropertyKind writes these two lines outside the row table, so DistinctLines does not see
// them: a new row in kFSCHE1WSRows must not take 437 or 438.
constexpr int32_t kRoyaltyKindLine = 437;
constexpr int32_t kRentalKindLine = 438;

constexpr Row kFSCHE1WSRows[] = {
    {kCopyCheckOrBlank, "ROYX    ", 0, 587, kNext, 0},
    {kCopyNumber, "OPCT    ", 0, 585, kNext, 1000000},
    {kCopyCheckOrBlank, "RENX    ", 0, 586, kNext, 0},
    {kCopyCheckOrBlank, "APX     ", 0, 584, kNext, 0},
    {kCopyNumber, "CFOSUSP ", 0, 440, kNext, 1},
    {kCopyNumber, "CFOASUS ", 0, 439, kNext, 1},
};

constexpr Row kFSCHFRows[] = {
    {kCopyCheck, "OWNS    ", 0, 595, kNext, 0},
    {kCopyText, "A       ", 0, 594, kNext, 0},
    {kCopyText, "B       ", 0, 589, kNext, 0},
    {kCopyCheck, "C1      ", 0, 590, kNext, 0},
    {kCopyCheck, "C2      ", 0, 588, kNext, 0},
    {kCopyText, "D       ", 0, 591, kNext, 0},
    {kCopyCheck, "EY      ", 0, 593, kNext, 0},
    {kCopyCheck, "EN      ", 0, 592, kNext, 0},
    {kCopyNumber, "L49     ", 0, 577, kNext, 1},
    {kCopyNumber, "CFOSUSP ", 0, 578, kNext, 1},
    {kCopyNumber, "CFOASUS ", 0, 579, kNext, 1},
};

constexpr Row kFK1PWRows[] = {
    {kCopyText, "PNAM    ", 0, 512, kNext, 0},
    {kCopyText, "PID     ", 0, 511, kNext, 0},
    {kCopyCheck, "OWNS    ", 0, 515, kNext, 0},
    {kCopyCheck, "FRGX    ", 0, 514, kNext, 0},
    {kCopyCheck, "NERGPX  ", 0, 509, kNext, 0},
    {kCopyCheck, "NERLPX  ", 0, 510, kNext, 0},
    {kCopyCheckOrBlank, "PTPX    ", 0, 513, kNext, 0},
    {kCopyNumber, "TSLAPA  ", 0, 522, kNext, 1},
    {kCopyNumber, "TSLAPAA ", 0, 521, kNext, 1},
};

constexpr Row kFK1SWRows[] = {
    {kCopyText, "SNAM    ", 0, 517, kNext, 0},
    {kCopyText, "SID     ", 0, 516, kNext, 0},
    {kCopyCheck, "OWNS    ", 0, 518, kNext, 0},
    {kCopyNumber, "TSLAPA  ", 0, 522, kNext, 1},
    {kCopyNumber, "TSLAPAA ", 0, 521, kNext, 1},
};

constexpr Row kFK1EWRows[] = {
    {kCopyText, "ENAM    ", 0, 506, kNext, 0},
    {kCopyText, "EID     ", 0, 505, kNext, 0},
    {kCopyCheck, "OWNS    ", 0, 508, kNext, 0},
    {kCopyNumber, "SUSP    ", 0, 520, kNext, 1},
    {kCopyNumber, "ASUS    ", 0, 519, kNext, 1},
    {kCopyCheck, "L2BX    ", 0, 507, kNext, 0},
};

constexpr Row kF2106Rows[] = {
    {kCopyText, "OCC     ", 0, 238, kNext, 0},
    {kCopyCheck, "OWN     ", 0, 240, kNext, 0},
    {kCopyCheck, "FBOX    ", 0, 239, kNext, 0},
};

constexpr Row kF4835Rows[] = {
    {kCopyText, "EIN     ", 0, 268, kNext, 0},
    {kCopyText, "DESCR   ", 0, 267, kNext, 0},
    {kCopyCheck, "AY      ", 0, 270, kNext, 0},
    {kCopyCheck, "AN      ", 0, 269, kNext, 0},
    {kCopyNumber, "CFOSUSP ", 0, 272, kNext, 1},
    {kCopyNumber, "CFOASUS ", 0, 271, kNext, 1},
};

static_assert(ValidRows(kFSCHE1WSRows) && ValidRows(kFSCHFRows) && ValidRows(kFK1PWRows) &&
              ValidRows(kFK1SWRows) && ValidRows(kFK1EWRows) && ValidRows(kF2106Rows) &&
              ValidRows(kF4835Rows));
static_assert(DistinctLines(kFSCHE1WSRows) && DistinctLines(kFSCHFRows) &&
              DistinctLines(kFK1PWRows) && DistinctLines(kFK1SWRows) &&
              DistinctLines(kFK1EWRows) && DistinctLines(kF2106Rows) &&
              DistinctLines(kF4835Rows));

// "L1B     " goes to the royalty or the rental line when exactly one of the two
// kinds is marked; with both or neither it is not written.
int WritePropertyKind(ConversionContext& ctx, uint16_t target) {
  // Both start false, so a mark that is not reported counts as absent.
  bool royalty = false, rental = false;
  FieldPresent(ctx, kRoyalty.text, 0, &royalty);
  FieldPresent(ctx, kRental.text, 0, &rental);
  // Equal flags cover both cases at once, two marks and none. Returning 1 counts as success, so
  // the caller goes on with its rows and the form is still written without this line.
  if (royalty == rental) return 1;
  return CopyText(ctx, kPropertyKind.text, royalty ? kRoyaltyKindLine : kRentalKindLine, 0,
                  target);
}

}  // namespace

// Spelled out step by step, unlike the other converters here, because the line for L1B depends on
// two fields while a row holds one fixed line. A failed step returns 0 before EndForm, so the
// counter keeps its value.
int ConvertFSCHE1WS(ConversionContext& ctx) {
  if (!BeginForm(ctx, 15, 0)) return 0;
  // A reference, since EndForm gets its address to raise the stored counter. Both writers below
  // read it before that, so the kind line and the rows land in the same target copy.
  int32_t& counter = StateOf(ctx).counters.FSCHE1WSCount;
  if (!WritePropertyKind(ctx, TargetCopyOf(kNext, counter))) return 0;
  if (!WriteRows(ctx, kFSCHE1WSRows, counter)) return 0;
  return EndForm(ctx, &counter);
}

int ConvertFSCHF(ConversionContext& ctx) {
  return ConvertMapped(ctx, 16, 0, kFSCHFRows, &StateOf(ctx).counters.FSCHFCount);
}

int ConvertFK1PW(ConversionContext& ctx) {
  return ConvertMapped(ctx, 51, 0, kFK1PWRows, &StateOf(ctx).counters.FK1PWCount);
}

// Opens the same target form, 51, as ConvertFK1PW but keeps a count of its own.
int ConvertFK1SW(ConversionContext& ctx) {
  return ConvertMapped(ctx, 51, 0, kFK1SWRows, &StateOf(ctx).counters.FK1SWCount);
}

int ConvertFK1EW(ConversionContext& ctx) {
  return ConvertMapped(ctx, 89, 0, kFK1EWRows, &StateOf(ctx).counters.FK1EWCount);
}

int ConvertF2106(ConversionContext& ctx) {
  return ConvertMapped(ctx, 19, 0, kF2106Rows, &StateOf(ctx).counters.F2106Count);
}

int ConvertF4835(ConversionContext& ctx) {
  return ConvertMapped(ctx, 75, 0, kF4835Rows, &StateOf(ctx).counters.F4835Count);
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FSCHE1WS", kFSCHE1WSRows},
    {"FSCHF", kFSCHFRows},
    {"FK1PW", kFK1PWRows},
    {"FK1SW", kFK1SWRows},
    {"FK1EW", kFK1EWRows},
    {"F2106", kF2106Rows},
    {"F4835", kF4835Rows},
};
}  // namespace

// The span points into a static array, so it stays valid after the call.
std::span<const CodeRows> ScheduleRows() { return kCodeRows; }

}  // namespace lx
