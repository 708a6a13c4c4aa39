// Itemized deductions and their carryover worksheets, capital gains with the
// two tax worksheets that are only read, installment sales and the tax
// computation forms.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

constexpr Row kFSCHARows[] = {
    {kCopyCheck, "ST      ", 0, 558, kFirst, 0},
    {kCopyNumber, "L4      ", 0, 556, kFirst, 1},
    {kCopyNumber, "L9      ", 0, 564, kFirst, 1},
    {kCopyNumber, "L14     ", 0, 561, kFirst, 1},
    {kCopyNumber, "L18     ", 0, 560, kFirst, 1},
    {kCopyNumber, "L19     ", 0, 559, kFirst, 1},
    {kCopyNumber, "L26     ", 0, 563, kFirst, 1},
    {kCopyNumber, "L27     ", 0, 557, kFirst, 1},
    {kCopyNumber, "L28     ", 0, 562, kFirst, 1},
    {kCopyCheck, "IT      ", 0, 555, kFirst, 0},
};

// The carryover worksheet: "L1T     " at copies 1 to 30, each to the line 54
// plus the place of the copy's decimal text among those of 1 to 30 sorted as
// text (1, 10..19, 2, 20..29, 3, 30, 4, ..., 9).
constexpr int32_t kCarryoverForm = 152;
constexpr FieldName kCarryoverText{"L1T     "};
constexpr int32_t kCarryoverCopies = 30;  // the worksheet's rows
constexpr int32_t kCarryoverFirstLine = 54;

// Whether a's decimal text sorts before b's, character by character.
constexpr bool DecimalTextBefore(int32_t a, int32_t b) {
  auto text = [](int32_t v) {
    std::array<char, 3> digits{};  // copies stay below 100
    if (v >= 10) {
      digits[0] = static_cast<char>('0' + v / 10);
      digits[1] = static_cast<char>('0' + v % 10);
    } else {
      digits[0] = static_cast<char>('0' + v);
    }
    return digits;
  };
  const auto ta = text(a), tb = text(b);
  for (size_t i = 0; i < ta.size(); ++i) {
    if (ta[i] != tb[i]) return ta[i] < tb[i];
  }
  return false;
}

constexpr std::array<int32_t, kCarryoverCopies + 1> kCarryoverLines = [] {
  std::array<int32_t, kCarryoverCopies + 1> lines{};  // index 0 unused
  for (int32_t c = 1; c <= kCarryoverCopies; ++c) {
    int32_t place = 0;
    for (int32_t other = 1; other <= kCarryoverCopies; ++other) {
      if (DecimalTextBefore(other, c)) ++place;
    }
    lines[static_cast<size_t>(c)] = kCarryoverFirstLine + place;
  }
  return lines;
}();
static_assert(kCarryoverLines[1] == 54 && kCarryoverLines[10] == 55 && kCarryoverLines[19] == 64);
static_assert(kCarryoverLines[2] == 65 && kCarryoverLines[20] == 66 && kCarryoverLines[29] == 75);
static_assert(kCarryoverLines[3] == 76 && kCarryoverLines[30] == 77 && kCarryoverLines[4] == 78);
static_assert(kCarryoverLines[9] == 83);

// "FCO13" as part of the carryover form: copies 1 to 4 of each field.
constexpr std::string_view kCarryoverSourceCode = "FCO13";
constexpr Row kCarryoverAmountRows[] = {
    {kCopyNumber, "L33A    ", 1, 50, kFirst, 1},
    {kCopyNumber, "L33A    ", 2, 45, kFirst, 1},
    {kCopyNumber, "L33A    ", 3, 37, kFirst, 1},
    {kCopyNumber, "L33A    ", 4, 32, kFirst, 1},
    {kCopyNumber, "L33B    ", 1, 52, kFirst, 1},
    {kCopyNumber, "L33B    ", 2, 47, kFirst, 1},
    {kCopyNumber, "L33B    ", 3, 39, kFirst, 1},
    {kCopyNumber, "L33B    ", 4, 34, kFirst, 1},
    {kCopyNumber, "L33C    ", 1, 51, kFirst, 1},
    {kCopyNumber, "L33C    ", 2, 46, kFirst, 1},
    {kCopyNumber, "L33C    ", 3, 38, kFirst, 1},
    {kCopyNumber, "L33C    ", 4, 33, kFirst, 1},
    {kCopyNumber, "L33D    ", 1, 49, kFirst, 1},
    {kCopyNumber, "L33D    ", 2, 44, kFirst, 1},
    {kCopyNumber, "L33D    ", 3, 36, kFirst, 1},
    {kCopyNumber, "L33D    ", 4, 31, kFirst, 1},
    {kCopyNumber, "L33E    ", 1, 48, kFirst, 1},
    {kCopyNumber, "L33E    ", 2, 43, kFirst, 1},
    {kCopyNumber, "L33E    ", 3, 35, kFirst, 1},
    {kCopyNumber, "L33E    ", 4, 30, kFirst, 1},
};

// ConvertFCO13: form 38 twice, then form 8.
constexpr Row kFCO13FirstRows[] = {
    {kCopyNumber, "L20AB   ", 0, 40, kFirst, 1},
};
constexpr Row kFCO13SecondRows[] = {
    {kCopyNumber, "L20BB   ", 0, 41, kSecond, 1},
};
constexpr Row kFCO13GainsRows[] = {
    {kCopyNumber, "L17B    ", 0, 53, kFirst, 1},
    {kCopyNumber, "L18B    ", 0, 42, kFirst, 1},
};

constexpr Row kF6252Rows[] = {
    {kCopyText, "DESCR   ", 0, 316, kNext, 0},
    {kCopyCheck, "BXY     ", 0, 312, kNext, 0},
    {kCopyCheck, "BXN     ", 0, 311, kNext, 0},
    {kCopyText, "L2HOLD  ", 0, 313, kNext, 0},
    {kCopyText, "L2A     ", 0, 314, kNext, 0},
    {kCopyText, "L2B     ", 0, 315, kNext, 0},
    {kCopyCheck, "L3Y     ", 0, 321, kNext, 0},
    {kCopyCheck, "L3N     ", 0, 320, kNext, 0},
    {kCopyCheck, "L4Y     ", 0, 323, kNext, 0},
    {kCopyCheck, "L4N     ", 0, 322, kNext, 0},
    {kCopyNumber, "L19     ", 0, 317, kNext, 10000},
    {kCopyNumber, "L21     ", 0, 318, kNext, 1},
    {kCopyNumber, "L23     ", 0, 319, kNext, 1},
};

constexpr Row kF2210Rows[] = {
    {kCopyNumber, "L2      ", 0, 241, kFirst, 1},
};

constexpr Row kF8801Rows[] = {
    {kCopyNumber, "L26     ", 0, 327, kFirst, 1},
};

constexpr Row kF6251Rows[] = {
    {kCopyNumber, "L1      ", 0, 297, kFirst, 1},
    {kCopyNumber, "L18     ", 0, 302, kFirst, 1},
    {kCopyNumber, "L17     ", 0, 306, kFirst, 1},
    {kCopyNumber, "L27     ", 0, 307, kFirst, 1},
    {kCopyNumber, "L28     ", 0, 299, kFirst, 1},
    {kCopyNumber, "L13     ", 0, 298, kFirst, 1},
    {kCopyNumber, "L14B    ", 0, 300, kFirst, 1},
    {kCopyNumber, "L7      ", 0, 301, kFirst, 1},
    {kCopyNumber, "L2      ", 0, 303, kFirst, 1},
    {kCopyNumber, "L5      ", 0, 304, kFirst, 1},
    {kCopyNumber, "L4      ", 0, 305, kFirst, 1},
    {kCopyNumber, "L14M    ", 0, 308, kFirst, 1},
    {kCopyNumber, "L3      ", 0, 310, kFirst, 1},
    {kCopyNumber, "L6      ", 0, 309, kFirst, 1},
};

static_assert(ValidRows(kFSCHARows) && ValidRows(kCarryoverAmountRows) &&
              ValidRows(kFCO13FirstRows) && ValidRows(kFCO13SecondRows) &&
              ValidRows(kFCO13GainsRows) && ValidRows(kF6252Rows) && ValidRows(kF2210Rows) &&
              ValidRows(kF8801Rows) && ValidRows(kF6251Rows));
static_assert(DistinctLines(kFSCHARows) && DistinctLines(kCarryoverAmountRows) &&
              DistinctLines(kFCO13GainsRows) && DistinctLines(kF6252Rows) &&
              DistinctLines(kF6251Rows));

// A worksheet field kept for the Schedule D converter.
struct KeptField {
  FieldName field;
  StoredValue KeptValues::*kept;
};

constexpr KeptField kScheduleDWorksheetFields[] = {
    {"L14     ", &KeptValues::StoredFWSCHD40L14}, {"L10     ", &KeptValues::StoredFWSCHD40L10},
    {"L19     ", &KeptValues::StoredFWSCHD40L19}, {"L23     ", &KeptValues::StoredFWSCHD40L23},
    {"L15     ", &KeptValues::StoredFWSCHD40L15}, {"L16     ", &KeptValues::StoredFWSCHD40L16},
    {"L18     ", &KeptValues::StoredFWSCHD40L18},
};

constexpr KeptField kCapitalGainsTaxFields[] = {
    {"L6      ", &KeptValues::StoredFWCGTAXL6},
    {"L7      ", &KeptValues::StoredFWCGTAXL7},
    {"L3BY    ", &KeptValues::StoredFWCGTAXL3BY},
};

int ReadKept(ConversionContext& ctx, const KeptField& f) {
  const int result = LookupStored(ctx, f.field.text, StateOf(ctx).kept.*f.kept, 0);
  NoteKept(ctx, &(StateOf(ctx).kept.*f.kept));
  return result;
}

// Schedule D: kept worksheet values written to their lines when found.
struct KeptLine {
  StoredValue KeptValues::*kept;
  int32_t line;
};

constexpr int32_t kScheduleDForm = 8;
constexpr Row kScheduleDL19Row[] = {{kCopyNumber, "L19     ", 0, 576, kFirst, 1}};
constexpr KeptLine kCapitalGainsTaxLines[] = {
    {&KeptValues::StoredFWCGTAXL6, 568},
    {&KeptValues::StoredFWCGTAXL7, 575},
};
constexpr int32_t kCapitalGainsTaxMark = 569;  // "L3BY    " found
// Written after the capital gains tax worksheet: line 575 takes this value last.
constexpr KeptLine kScheduleDWorksheetLines[] = {
    {&KeptValues::StoredFWSCHD40L14, 575},
    {&KeptValues::StoredFWSCHD40L10, 570},
    {&KeptValues::StoredFWSCHD40L19, 574},
    {&KeptValues::StoredFWSCHD40L23, 573},
};
constexpr int32_t kRateGainMark = 571;
constexpr int32_t kNoRateGainMark = 572;

int WriteKeptLines(ConversionContext& ctx, std::span<const KeptLine> lines) {
  for (const KeptLine& l : lines) {
    const StoredValue& kept = StateOf(ctx).kept.*l.kept;
    if (!kept.found) continue;
    NoteKeptUsed(ctx, &kept);
    if (!ttWriteNum(ctx, static_cast<double>(kept.value), l.line, 1)) return 0;
  }
  return 1;
}

bool FoundAtMost0(const StoredValue& v) { return v.found && v.value <= 0; }
bool FoundAbove0(const StoredValue& v) { return v.found && v.value > 0; }

// A: the worksheet shows no gain on line 15 or line 16.
bool ConditionA(const KeptValues& k) {
  return FoundAtMost0(k.StoredFWSCHD40L15) || FoundAtMost0(k.StoredFWSCHD40L16);
}
// B: the worksheet shows a gain on line 18 or line 19.
bool ConditionB(const KeptValues& k) {
  return FoundAbove0(k.StoredFWSCHD40L18) || FoundAbove0(k.StoredFWSCHD40L19);
}
// C: A without qualified dividends, or no taxable income.
bool ConditionC(const KeptValues& k) {
  const bool qualifiedDividends = k.StoredF1040QUALDIVS.found && k.StoredF1040QUALDIVS.value != 0;
  return (ConditionA(k) && !qualifiedDividends) || FoundAtMost0(k.StoredF1040L39);
}

int32_t ScheduleDMarkLine(const KeptValues& k) {
  return !ConditionC(k) && ConditionB(k) ? kRateGainMark : kNoRateGainMark;
}

}  // namespace

int ConvertFSCHA(ConversionContext& ctx) { return ConvertMapped(ctx, 2, 0, kFSCHARows, nullptr); }

// The junction between the two parts of the schedule: the form is begun even
// without a carryover worksheet, and "FCO13" stays selected afterwards.
int ConvertFSCHA13(ConversionContext& ctx, int32_t found) {
  if (!BeginForm(ctx, kCarryoverForm, 0)) return 0;
  if (found != 0) {
    for (int32_t c = 1; c <= kCarryoverCopies; ++c) {
      if (!CopyText(ctx, kCarryoverText.text, kCarryoverLines[static_cast<size_t>(c)], c, 1)) {
        return 0;
      }
    }
  }
  if (ctx.index.SelectForm(kCarryoverSourceCode) && !WriteRows(ctx, kCarryoverAmountRows, 0)) {
    return 0;
  }
  return EndForm(ctx, nullptr);
}

int ConvertFCO13(ConversionContext& ctx) {
  return ConvertMapped(ctx, 38, 0, kFCO13FirstRows, nullptr) &&
                 ConvertMapped(ctx, 38, 0, kFCO13SecondRows, nullptr)
             ? ConvertMapped(ctx, kScheduleDForm, 0, kFCO13GainsRows, nullptr)
             : 0;
}

int ConvertF6252(ConversionContext& ctx) {
  return ConvertMapped(ctx, 42, 0, kF6252Rows, &StateOf(ctx).counters.F6252Count);
}

// Clears all seven kept values, then reads them; 0 at the first failed read.
int ReadFWSCHD40(ConversionContext& ctx) {
  for (const KeptField& f : kScheduleDWorksheetFields) StateOf(ctx).kept.*f.kept = StoredValue{};
  for (const KeptField& f : kScheduleDWorksheetFields) {
    if (!ReadKept(ctx, f)) return 0;
  }
  return 1;
}

// Each value is cleared and read in turn; after a failed read the rest are only
// cleared. The result is that of the last read made.
int ReadFWCGTAX(ConversionContext& ctx) {
  int result = 1;
  for (const KeptField& f : kCapitalGainsTaxFields) {
    StateOf(ctx).kept.*f.kept = StoredValue{};
    if (result != 0) result = ReadKept(ctx, f);
  }
  return result;
}

int ConvertFSCHD(ConversionContext& ctx) {
  const KeptValues& k = StateOf(ctx).kept;
  if (!BeginForm(ctx, kScheduleDForm, 0)) return 0;
  if (!WriteRow(ctx, kScheduleDL19Row[0], 0)) return 0;
  if (!WriteKeptLines(ctx, kCapitalGainsTaxLines)) return 0;
  if (k.StoredFWCGTAXL3BY.found) {
    NoteKeptUsed(ctx, &k.StoredFWCGTAXL3BY);
    if (!ttWriteStr(ctx, "X", kCapitalGainsTaxMark, 1)) return 0;
  }
  if (!WriteKeptLines(ctx, kScheduleDWorksheetLines)) return 0;
  // The mark's line is chosen by the conditions over these kept values.
  for (const StoredValue* v : {&k.StoredFWSCHD40L15, &k.StoredFWSCHD40L16, &k.StoredFWSCHD40L18,
                               &k.StoredFWSCHD40L19, &k.StoredF1040QUALDIVS, &k.StoredF1040L39})
    NoteKeptUsed(ctx, v);
  if (!ttWriteStr(ctx, "X", ScheduleDMarkLine(k), 1)) return 0;
  return EndForm(ctx, nullptr);
}

int ConvertF2210(ConversionContext& ctx) { return ConvertMapped(ctx, 21, 0, kF2210Rows, nullptr); }

int ConvertF8801(ConversionContext& ctx) { return ConvertMapped(ctx, 79, 0, kF8801Rows, nullptr); }

int ConvertF6251(ConversionContext& ctx) { return ConvertMapped(ctx, 41, 0, kF6251Rows, nullptr); }

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FSCHA", kFSCHARows},
    {kCarryoverSourceCode, kCarryoverAmountRows},
    {"FCO13", kFCO13FirstRows},
    {"FCO13", kFCO13SecondRows},
    {"FCO13", kFCO13GainsRows},
    {"F6252", kF6252Rows},
    {"F2210", kF2210Rows},
    {"F8801", kF8801Rows},
    {"F6251", kF6251Rows},
    {"FSCHD", kScheduleDL19Row},
};
}  // namespace

std::span<const CodeRows> DeductionRows() { return kCodeRows; }

}  // namespace lx
