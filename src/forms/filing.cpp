// The filer information worksheet, the three main return forms and, in a
// second pass over the worksheet, its dependent rows. Target copy 1 for all
// but the dependents, whose rows each write their own copy.
#include <charconv>
#include <string>

#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

constexpr int32_t kFilerForm = 92;
constexpr int32_t kMainForm = 1;
constexpr int32_t kOtherTaxForm = 57;
constexpr int32_t kShortForm = 55;
constexpr int32_t kEasyForm = 87;
constexpr int32_t kDependentForm = 113;

constexpr int32_t kTaxpayerPinLine = 435;
constexpr int32_t kSpousePinLine = 436;

constexpr char kCheckMark[] = "X";
constexpr char kClearedBox[] = " ";

// FINFOWKS, target form 92, after ISBOX and before the PIN texts.
constexpr Row kFilerRows[] = {
    {kCopyText, "TFN     ", 0, 427, kFirst, 0},
    {kCopyText, "TMI     ", 0, 429, kFirst, 0},
    {kCopyText, "TSF     ", 0, 430, kFirst, 0},
    {kCopyText, "TLN     ", 0, 428, kFirst, 0},
    {kCopyText, "TSSN    ", 0, 432, kFirst, 0},
    {kCopyText, "TOCC    ", 0, 431, kFirst, 0},
    {kCopyText, "TDOB    ", 0, 425, kFirst, 0},
    {kCopyText, "TPHO    ", 0, 433, kFirst, 0},
    {kCopyText, "SFN     ", 0, 415, kFirst, 0},
    {kCopyText, "SMI     ", 0, 417, kFirst, 0},
    {kCopyText, "SLN     ", 0, 416, kFirst, 0},
    {kCopyText, "SSF     ", 0, 418, kFirst, 0},
    {kCopyText, "SSSN    ", 0, 420, kFirst, 0},
    {kCopyText, "SOCC    ", 0, 419, kFirst, 0},
    {kCopyText, "SDOB    ", 0, 413, kFirst, 0},
    {kCopyText, "SPHO    ", 0, 411, kFirst, 0},
    {kCopyText, "HPHO    ", 0, 408, kFirst, 0},
    {kCopyText, "ADDR    ", 0, 398, kFirst, 0},
    {kCopyText, "APT     ", 0, 399, kFirst, 0},
    {kCopyText, "CITY    ", 0, 400, kFirst, 0},
    {kCopyText, "ST      ", 0, 421, kFirst, 0},
    {kCopyZip, "ZIP     ", 0, 434, kFirst, 0},
    {kCopyCheck, "FS1     ", 0, 406, kFirst, 0},
    {kCopyCheck, "FS2     ", 0, 403, kFirst, 0},
    {kCopyCheck, "FS3     ", 0, 404, kFirst, 0},
    {kCopyCheck, "FS4     ", 0, 402, kFirst, 0},
    {kCopyCheck, "FS5     ", 0, 405, kFirst, 0},
    {kCopyCheck, "NOTX    ", 0, 409, kFirst, 0},
    {kCopyCheck, "BLXT    ", 0, 424, kFirst, 0},
    {kCopyCheck, "BLXS    ", 0, 412, kFirst, 0},
    {kCopyCheck, "DSTY    ", 0, 426, kFirst, 0},
    {kCopyCheck, "DSSY    ", 0, 414, kFirst, 0},
    {kCopyCheckOrBlank, "SIX     ", 0, 410, kFirst, 0},
    {kCopyCheck, "DXT     ", 0, 401, kFirst, 0},
    {kCopyCheck, "DXS     ", 0, 422, kFirst, 0},
    {kCopyText, "RSTA    ", 0, 423, kFirst, 0},
    {kCopyCheck, "RESF    ", 0, 407, kFirst, 0},
};
static_assert(ValidRows(kFilerRows) && DistinctLines(kFilerRows));

// F1040, target form 1: the rows before the ISBOX mark (step 3), between it
// and the N35A line (step 5) and after it (step 7).
constexpr Row kMainRowsBeforeIsBox[] = {
    {kCopyNumber, "L51     ", 0, 133, kFirst, 1},
    {kCopyNumber, "L60     ", 0, 117, kFirst, 1},
    {kCopyNumber, "L68     ", 0, 107, kFirst, 1},
    {kCopyNumber, "N6E     ", 0, 128, kFirst, 1},
    {kCopyNumber, "L7      ", 0, 155, kFirst, 1},
    {kCopyNumber, "L8A     ", 0, 124, kFirst, 1},
    {kCopyNumber, "L9      ", 0, 115, kFirst, 1},
    {kCopyNumber, "L11     ", 0, 110, kFirst, 1},
    {kCopyNumber, "L12     ", 0, 134, kFirst, 1},
    {kCopyNumber, "L13     ", 0, 135, kFirst, 1},
    {kCopyNumber, "L17     ", 0, 136, kFirst, 1},
    {kCopyNumber, "L18     ", 0, 137, kFirst, 1},
    {kCopyNumber, "L22     ", 0, 151, kFirst, 1},
    {kCopyNumber, "HSA     ", 0, 120, kFirst, 1},
    {kCopyNumber, "BUSEXP  ", 0, 141, kFirst, 1},
    {kCopyNumber, "L24     ", 0, 143, kFirst, 1},
    {kCopyNumber, "L31     ", 0, 111, kFirst, 1},
    {kCopyNumber, "L33     ", 0, 106, kFirst, 1},
    {kCopyNumber, "L52     ", 0, 139, kFirst, 1},
    {kCopyNumber, "L53     ", 0, 146, kFirst, 1},
    {kCopyNumber, "L55     ", 0, 109, kFirst, 1},
};
constexpr Row kMainRowsBeforeN35A[] = {
    {kCopyNumber, "L23     ", 0, 122, kFirst, 1},
    {kCopyNumber, "L10     ", 0, 147, kFirst, 1},
    {kCopyNumber, "L14     ", 0, 104, kFirst, 1},
    {kCopyNumber, "L15B    ", 0, 123, kFirst, 1},
    {kCopyNumber, "L16B    ", 0, 131, kFirst, 1},
    {kCopyNumber, "L19     ", 0, 154, kFirst, 1},
    {kCopyNumber, "L20B    ", 0, 140, kFirst, 1},
    {kCopyNumber, "L21     ", 0, 129, kFirst, 1},
    {kCopyNumber, "L25     ", 0, 113, kFirst, 1},
    {kCopyNumber, "L27     ", 0, 138, kFirst, 1},
    {kCopyNumber, "L28     ", 0, 152, kFirst, 1},
    {kCopyNumber, "L29     ", 0, 126, kFirst, 1},
    {kCopyNumber, "L30     ", 0, 130, kFirst, 1},
    {kCopyNumber, "L34     ", 0, 105, kFirst, 1},
    {kCopyNumber, "L36     ", 0, 125, kFirst, 1},
    {kCopyNumber, "L36     ", 0, 142, kFirst, 1},
    {kCopyNumber, "L41     ", 0, 112, kFirst, 1},
};
constexpr Row kMainRowsAfterN35A[] = {
    {kCopyNumber, "L39     ", 0, 148, kFirst, 1},
    {kCopyNumber, "L40     ", 0, 144, kFirst, 1},
    {kCopyNumber, "L50     ", 0, 150, kFirst, 1},
    {kCopyNumber, "L57     ", 0, 149, kFirst, 1},
    {kCopyNumber, "L54     ", 0, 145, kFirst, 1},
    {kCopyNumber, "L56     ", 0, 121, kFirst, 1},
    {kCopyNumber, "EDUEXP  ", 0, 118, kFirst, 1},
    {kCopyNumber, "TUITION ", 0, 153, kFirst, 1},
    {kCopyNumber, "L32W    ", 0, 108, kFirst, 1},
    {kCopyNumber, "QUALDIVS", 0, 132, kFirst, 1},
    {kCopyNumber, "DPAD    ", 0, 116, kFirst, 1},
    {kCopyNumber, "L26     ", 0, 127, kFirst, 1},
};
constexpr int32_t kIsBoxLine = 156;
constexpr int32_t kN35ALine = 114;
static_assert(ValidRows(kMainRowsBeforeIsBox) && ValidRows(kMainRowsBeforeN35A) &&
              ValidRows(kMainRowsAfterN35A));
// "L36     " goes to two lines on purpose; no line is written twice.
static_assert(DistinctLines(kMainRowsBeforeIsBox, kMainRowsBeforeN35A, kMainRowsAfterN35A));

// F1040, target form 57: the kept values first, then these rows, then the
// routed other taxes.
constexpr int32_t kF4255L13Line = 526;
constexpr int32_t kEduExpTLine = 523;
constexpr int32_t kEduExpSLine = 524;
constexpr Row kOtherTaxRows[] = {
    {kCopyNumber, "L57A    ", 0, 525, kFirst, 1},
    {kCopyNumber, "L57G    ", 0, 531, kFirst, 1},
    {kCopyNumber, "HSATAX  ", 0, 532, kFirst, 1},
    {kCopyNumber, "L57G2   ", 0, 534, kFirst, 1},
};
static_assert(ValidRows(kOtherTaxRows) && DistinctLines(kOtherTaxRows));

// OtherTaxRouting: the first route whose word occurs in the text of
// "L57HT   " decides the line that "L57H    " goes to.
constexpr int32_t kNotWritten = 0;
struct OtherTaxRoute {
  std::string_view words[2];  // either word selects the route; an empty one never does
  int32_t line;
};
constexpr OtherTaxRoute kOtherTaxRoutes[] = {
    {{"IECR"}, 533},
    {{"FMSR"}, kNotWritten},
    {{"QEVCR"}, 535},
    {{"LIHCR"}, 527},
    {{"NEW MARKET CREDIT", "NMCR"}, 528},
    {{"ADT"}, 530},
    {{"ECCFR"}, 529},
};
// The L57E step: its own value, or "L57H    " when the text names this word.
constexpr std::string_view kL57EWord = "EDT";
constexpr int32_t kL57ELine = 530;
// "L57H    " as every route writes it, to the line of its route.
constexpr Row kOtherTaxRouteRow[] = {{kCopyNumber, "L57H    ", 0, kL57ELine, kFirst, 1}};

int WriteL57HTo(ConversionContext& ctx, int32_t line) {
  Row row = kOtherTaxRouteRow[0];
  row.line = line;
  return WriteRow(ctx, row, 0);
}

// F1040A and F1040EZ: plain mappings.
constexpr Row kShortFormRows[] = {
    {kCopyNumber, "L43     ", 0, 95, kFirst, 1},
    {kCopyNumber, "L19     ", 0, 93, kFirst, 1},
    {kCopyNumberOrZero, "N21A    ", 0, 97, kFirst, 1},
    {kCopyNumber, "L25     ", 0, 100, kFirst, 1},
    {kCopyNumber, "L33     ", 0, 99, kFirst, 1},
    {kCopyNumber, "L34     ", 0, 96, kFirst, 1},
    {kCopyNumber, "L35W    ", 0, 94, kFirst, 1},
    {kCopyNumber, "L38A    ", 0, 98, kFirst, 1},
};
constexpr Row kEasyFormRows[] = {
    {kCopyNumber, "L4      ", 0, 101, kFirst, 1},
    {kCopyNumber, "L8      ", 0, 102, kFirst, 1},
    {kCopyNumber, "L10     ", 0, 103, kFirst, 1},
};
static_assert(ValidRows(kShortFormRows) && DistinctLines(kShortFormRows));
static_assert(ValidRows(kEasyFormRows) && DistinctLines(kEasyFormRows));

// The dependents: rows 1 to 20 of the worksheet, row k at copy k of its fields.
constexpr int32_t kMaxDependentRows = 20;  // the worksheet's dependent rows
// A dependent row exists when one of these has a stored value at its copy.
constexpr FieldName kDependentRowFields[] = {"L6C1A   ", "L6C1C   ", "L6C3    ",
                                             "L6C4    ", "CHDOB   ", "CD      "};
constexpr int32_t kRowK = 0;  // stands for the row's copy k, given by WriteRowsAt
constexpr Row kDependentRows[] = {
    {kCopyText, "L6C1A   ", kRowK, 392, kSourceCopy, 0},
    {kCopyText, "L6C1B   ", kRowK, 394, kSourceCopy, 0},
    {kCopyText, "L6C1C   ", kRowK, 393, kSourceCopy, 0},
    {kCopyText, "L6C3    ", kRowK, 396, kSourceCopy, 0},
    {kCopyText, "L6C4    ", kRowK, 395, kSourceCopy, 0},
    {kCopyText, "CHDOB   ", kRowK, 390, kSourceCopy, 0},
};
static_assert(ValidRows(kDependentRows));
constexpr int32_t kCareLine = 391;    // "CD      " text, or " "
constexpr int32_t kMonthsLine = 389;  // "L6C5    " as a decimal text, or " "
constexpr int32_t kNotDependentLine = 397;  // "NDEP    " exactly "Yes": "X", else " "

bool Contains(const std::string& text, std::string_view word) {
  return !word.empty() && text.find(word) != std::string::npos;
}

// Step 12: "L57H    " to the line of the first route whose word the text names.
int RouteOtherTax(ConversionContext& ctx, const std::string* routing) {
  if (routing == nullptr) return 1;
  for (const OtherTaxRoute& route : kOtherTaxRoutes) {
    if (!Contains(*routing, route.words[0]) && !Contains(*routing, route.words[1])) continue;
    if (route.line == kNotWritten) return 1;
    return WriteL57HTo(ctx, route.line);
  }
  return 1;
}

// Step 13; a lookup that fails skips the step.
int WriteL57E(ConversionContext& ctx, const std::string* routing) {
  StoredValue l57e;
  if (LookupStored(ctx, "L57E    ", l57e, 0) == 0) return 1;
  if (l57e.found) return ttWriteNum(ctx, static_cast<double>(l57e.value), kL57ELine, 1);
  if (routing != nullptr && Contains(*routing, kL57EWord)) {
    return WriteL57HTo(ctx, kL57ELine);
  }
  return 1;
}

int WriteKept(ConversionContext& ctx, const StoredValue& kept, int32_t line) {
  if (!kept.found) return 1;
  NoteKeptUsed(ctx, &kept);
  return ttWriteNum(ctx, static_cast<double>(kept.value), line, 1);
}

bool DependentRowExists(ConversionContext& ctx, int32_t k) {
  for (const FieldName& field : kDependentRowFields) {
    if (FieldHasValue(ctx, k, field.text) != 0) return true;
  }
  return false;
}

// One dependent row as its own instance of form 113, target copy k.
int WriteDependent(ConversionContext& ctx, int32_t k) {
  const auto copy = static_cast<uint16_t>(k);
  if (BeginForm(ctx, kDependentForm, 0) == 0) return 0;
  if (WriteRowsAt(ctx, kDependentRows, k, 0) == 0) return 0;

  const std::string* care = LookupTextAt(ctx, "CD      ", k);
  if (ttWriteStr(ctx, care != nullptr ? care->c_str() : kClearedBox, kCareLine, copy) == 0) {
    return 0;
  }

  StoredValue months;
  if (LookupStored(ctx, "L6C5    ", months, k) == 0) return 0;
  char decimal[16] = {};  // a signed 32-bit number and its terminator fit
  if (months.found) std::to_chars(decimal, decimal + sizeof decimal - 1, months.value);
  if (ttWriteStr(ctx, months.found ? decimal : kClearedBox, kMonthsLine, copy) == 0) return 0;

  // The whole text must be "Yes": not "yes", not "Yes ".
  const std::string* notDependent = LookupTextAt(ctx, "NDEP    ", k);
  const bool yes = notDependent != nullptr && *notDependent == "Yes";
  if (ttWriteStr(ctx, yes ? kCheckMark : kClearedBox, kNotDependentLine, copy) == 0) return 0;

  return EndForm(ctx, nullptr);
}

}  // namespace

int ConvertFINFOWKS(ConversionContext& ctx) {
  if (BeginForm(ctx, kFilerForm, 0) == 0) return 0;
  StateOf(ctx).kept.IsBoxFlag = 0;
  StoredValue isBox;
  if (LookupStored(ctx, "ISBOX   ", isBox, 0) == 0) return 0;
  if (isBox.found && isBox.value != 0) StateOf(ctx).kept.IsBoxFlag = 1;
  NoteKept(ctx, &StateOf(ctx).kept.IsBoxFlag);

  if (WriteRows(ctx, kFilerRows, 0) == 0) return 0;

  const StoredText& taxpayerPin = StateOf(ctx).kept.TaxpayerPinText;
  NoteKeptUsed(ctx, &taxpayerPin);
  if (taxpayerPin.present && ttWriteStr(ctx, taxpayerPin.text.c_str(), kTaxpayerPinLine, 1) == 0) return 0;
  const StoredText& spousePin = StateOf(ctx).kept.SpousePinText;
  NoteKeptUsed(ctx, &spousePin);
  if (spousePin.present && ttWriteStr(ctx, spousePin.text.c_str(), kSpousePinLine, 1) == 0) return 0;

  return EndForm(ctx, nullptr);
}

int ConvertF1040(ConversionContext& ctx) {
  KeptValues& kept = StateOf(ctx).kept;
  if (BeginForm(ctx, kMainForm, 0) == 0) return 0;
  if (LookupStored(ctx, "QUALDIVS", kept.StoredF1040QUALDIVS, 0) == 0) return 0;
  NoteKept(ctx, &kept.StoredF1040QUALDIVS);
  if (LookupStored(ctx, "L39     ", kept.StoredF1040L39, 0) == 0) return 0;
  NoteKept(ctx, &kept.StoredF1040L39);

  if (WriteRows(ctx, kMainRowsBeforeIsBox, 0) == 0) return 0;
  if (kept.IsBoxFlag != 0) {
    NoteKeptUsed(ctx, &kept.IsBoxFlag);
    if (ttWriteStr(ctx, kCheckMark, kIsBoxLine, 1) == 0) return 0;
  }
  if (WriteRows(ctx, kMainRowsBeforeN35A, 0) == 0) return 0;

  // Line 114 is always written: the value of "N35A    ", or 0.
  StoredValue n35a;
  if (LookupStored(ctx, "N35A    ", n35a, 0) == 0) return 0;
  const double n35aValue = n35a.found ? static_cast<double>(n35a.value) : 0.0;
  if (ttWriteNum(ctx, n35aValue, kN35ALine, 1) == 0) return 0;

  if (WriteRows(ctx, kMainRowsAfterN35A, 0) == 0) return 0;
  if (EndForm(ctx, nullptr) == 0) return 0;

  if (BeginForm(ctx, kOtherTaxForm, 0) == 0) return 0;
  if (WriteKept(ctx, kept.StoredF4255L13, kF4255L13Line) == 0) return 0;
  if (WriteKept(ctx, kept.StoredEDUEXPT, kEduExpTLine) == 0) return 0;
  if (WriteKept(ctx, kept.StoredEDUEXPS, kEduExpSLine) == 0) return 0;
  if (WriteRows(ctx, kOtherTaxRows, 0) == 0) return 0;

  const std::string* routing = LookupText(ctx, "L57HT   ");
  if (RouteOtherTax(ctx, routing) == 0) return 0;
  if (WriteL57E(ctx, routing) == 0) return 0;
  return EndForm(ctx, nullptr);
}

int ConvertF1040A(ConversionContext& ctx) {
  return ConvertMapped(ctx, kShortForm, 0, kShortFormRows, nullptr);
}

int ConvertF1040EZ(ConversionContext& ctx) {
  return ConvertMapped(ctx, kEasyForm, 0, kEasyFormRows, nullptr);
}

int ConvertFINFOWKSDependents(ConversionContext& ctx) {
  int result = 1;
  for (int32_t k = 1; k <= kMaxDependentRows && result != 0; ++k) {
    if (DependentRowExists(ctx, k)) result = WriteDependent(ctx, k);
  }
  return result;
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FINFOWKS", kFilerRows},
    {"FINFOWKS", kDependentRows},
    {"F1040", kMainRowsBeforeIsBox},
    {"F1040", kMainRowsBeforeN35A},
    {"F1040", kMainRowsAfterN35A},
    {"F1040", kOtherTaxRows},
    {"F1040", kOtherTaxRouteRow},
    {"F1040A", kShortFormRows},
    {"F1040EZ", kEasyFormRows},
};
}  // namespace

std::span<const CodeRows> FilingRows() { return kCodeRows; }

}  // namespace lx
