// Payer statements: interest and issue discount (form 166), dividends (164),
// government payments (165) and the payers of a seller-financed mortgage
// (166 again, one instance per payer).
#include <array>
#include <cstdint>
#include <new>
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

constexpr int32_t kInterestForm = 166;
constexpr int32_t kDividendForm = 164;
constexpr int32_t kGovernmentForm = 165;

// The last rows of both interest statements, the same for each.
constexpr Row kInterestBoxRows[] = {
    {kCopyCheck, "TBXN    ", 0, 203, kNext, 0},
    {kCopyCheck, "TBXO    ", 0, 204, kNext, 0},
    {kCopyCheck, "TBXA    ", 0, 192, kNext, 0},
    {kCopyCheck, "TBXB    ", 0, 191, kNext, 0},
    {kCopyCheck, "TBXU    ", 0, 213, kNext, 0},
    {kCopyCheck, "TBXH    ", 0, 209, kNext, 0},
    {kCopyNumber, "ADJ     ", 0, 193, kNext, 100},
    {kCopyCheck, "INTE    ", 0, 219, kNext, 0},
};

// ConvertF1099I: rows 1-3, the "L1      " rule, rows 4-17 (4-9 here, then
// the box rows).
constexpr Row kF1099IHeadRows[] = {
    {kCopyCheck, "OWNS    ", 0, 200, kNext, 0},
    {kCopyCheck, "OWNJ    ", 0, 199, kNext, 0},
    {kCopyText, "PNA1    ", 0, 211, kNext, 0},
};

constexpr Row kF1099ITailRows[] = {
    {kCopyNumber, "L2      ", 0, 194, kNext, 100},
    {kCopyNumber, "L3      ", 0, 212, kNext, 100},
    {kCopyNumber, "L4      ", 0, 223, kNext, 100},
    {kCopyNumber, "L5      ", 0, 202, kNext, 100},
    {kCopyNumber, "TAX     ", 0, 198, kNext, 100},
    {kCopyText, "CTRY    ", 0, 197, kNext, 0},
};

constexpr FieldName kExemptInterest{"INTE    "};
constexpr FieldName kInterestM{"INTM    "};
// Line 1, written only for interest that is neither exempt nor of the other kind.
constexpr Row kInterestRow[] = {{kCopyNumber, "L1      ", 0, 201, kNext, 100}};
constexpr int32_t kTaxableInterestMark = 195;

// ConvertF1099O: the "X" on line 196, these rows, then the box rows.
constexpr int32_t kDiscountMark = 196;
constexpr Row kF1099ORows[] = {
    {kCopyText, "PNA1    ", 0, 211, kNext, 0},
    {kCopyNumber, "B1      ", 0, 206, kNext, 100},
    {kCopyNumber, "B2      ", 0, 210, kNext, 100},
    {kCopyNumber, "B3      ", 0, 205, kNext, 100},
    {kCopyNumber, "B4      ", 0, 208, kNext, 100},
    {kCopyNumber, "B7      ", 0, 207, kNext, 100},
    {kCopyNumber, "US      ", 0, 221, kNext, 100},
};

// ConvertF1099D: the owner's "X", then these rows.
constexpr FieldName kDividendOwner{"OWN     "};
constexpr Row kF1099DRows[] = {
    {kCopyText, "PNA1    ", 0, 172, kNext, 0},
    {kCopyNumber, "L1B     ", 0, 171, kNext, 100},
    {kCopyNumber, "L1C     ", 0, 174, kNext, 100},
    {kCopyNumber, "L1CTX   ", 0, 167, kNext, 100},
    {kCopyNumber, "QDIV    ", 0, 177, kNext, 100},
    {kCopyNumber, "L2C     ", 0, 175, kNext, 100},
    {kCopyNumber, "L2D     ", 0, 173, kNext, 100},
    {kCopyNumber, "L1D     ", 0, 170, kNext, 100},
    {kCopyNumber, "L2      ", 0, 176, kNext, 100},
    {kCopyNumber, "L1E     ", 0, 166, kNext, 100},
    {kCopyNumber, "TAX     ", 0, 162, kNext, 100},
    {kCopyText, "CTRY    ", 0, 161, kNext, 0},
    {kCopyNumber, "L5      ", 0, 160, kNext, 100},
    {kCopyNumber, "L6      ", 0, 169, kNext, 100},
    {kCopyCheck, "TBXN    ", 0, 168, kNext, 0},
};

// ConvertF1099G: rows 1-6, the kept state refund, rows 7-12.
constexpr Row kF1099GHeadRows[] = {
    {kCopyCheck, "OWNS    ", 0, 190, kNext, 0},
    {kCopyCheck, "OWNJ    ", 0, 189, kNext, 0},
    {kCopyText, "PNAME   ", 0, 181, kNext, 0},
    {kCopyText, "PYID    ", 0, 180, kNext, 0},
    {kCopyNumber, "L1      ", 0, 188, kNext, 1},
    {kCopyNumber, "L1A     ", 0, 182, kNext, 1},
};

constexpr Row kF1099GTailRows[] = {
    {kCopyNumber, "L4      ", 0, 179, kNext, 1},
    {kCopyNumber, "STWHD   ", 0, 183, kNext, 1},
    {kCopyText, "ST      ", 0, 184, kNext, 0},
    {kCopyText, "PYSID   ", 0, 185, kNext, 0},
    {kCopyNumber, "L6      ", 0, 187, kNext, 1},
    {kCopyNumber, "L7      ", 0, 178, kNext, 1},
};

static_assert(ValidRows(kInterestBoxRows) && ValidRows(kF1099IHeadRows) &&
              ValidRows(kF1099ITailRows) && ValidRows(kF1099ORows) && ValidRows(kF1099DRows) &&
              ValidRows(kF1099GHeadRows) && ValidRows(kF1099GTailRows));
static_assert(DistinctLines(kF1099IHeadRows, kF1099ITailRows, kInterestBoxRows) &&
              DistinctLines(kF1099ORows, kInterestBoxRows) && DistinctLines(kF1099DRows) &&
              DistinctLines(kF1099GHeadRows, kF1099GTailRows));

constexpr int32_t kStateRefundLine = 186;

// The owner's line of a dividend statement: "OWN     " 1 and 2 name the two
// spouses; anything else, or no owner, the joint line.
int32_t DividendOwnerLine(bool found, int32_t owner) {
  if (found && owner == 1) return 165;
  if (found && owner == 2) return 163;
  return 164;
}

// Seller-financed mortgage payers: copies 1 to 5 of the source form.
constexpr int32_t kPayerCopies = 5;  // the source form's five payer rows
constexpr double kCentsToUnits = 0.01;

constexpr FieldName kPayerName{"NAM     "};
constexpr FieldName kPayerName1{"NAM1    "};
constexpr FieldName kPayerAddress{"ADDR1   "};
constexpr FieldName kPayerCity{"CITY1   "};
constexpr FieldName kPayerTin{"TIN1    "};
constexpr FieldName kPayerAmount{"AMT1    "};

constexpr int32_t kPayerMark = 216;
constexpr int32_t kPayerNameLine = 217;
constexpr int32_t kPayerAddressLine = 214;
constexpr int32_t kPayerTinLine = 218;
constexpr int32_t kPayerAmountLine = 215;

struct PayerEntry {
  std::string name;
  std::string address;
  std::string tin;
  double amount = 0.0;

  bool Empty() const { return name.empty() && address.empty() && tin.empty() && amount == 0.0; }
};
using PayerEntries = std::array<PayerEntry, kPayerCopies>;

// A text of at most StoredText::kMaxKeptText characters is kept; a longer or
// missing one leaves the scratch field clear.
void KeepPayerText(ConversionContext& ctx, FieldName field, int32_t copy, StoredText& kept) {
  const std::string* text = LookupTextAt(ctx, field.text, copy);
  if (text == nullptr || text->size() > StoredText::kMaxKeptText) return;
  kept.text = *text;
  kept.present = true;
}

// Both texts joined by one space, or whichever of them is present.
std::string Joined(const StoredText& first, const StoredText& second) {
  if (first.present && second.present) return first.text + " " + second.text;
  if (first.present) return first.text;
  if (second.present) return second.text;
  return {};
}

// Reads the payers into the entries; the final read status (0 when no value or
// name table has been loaded in this conversion: nothing is collected then).
int CollectPayers(ConversionContext& ctx, PayerEntries& payers) {
  SellerMortgageScratch& scratch = StateOf(ctx).kept.sellerMortgage;
  int status = 1;
  for (int32_t c = 1; c <= kPayerCopies && status != 0; ++c) {
    scratch = SellerMortgageScratch{};  // nothing carries over from the previous payer
    KeepPayerText(ctx, kPayerName, c, scratch.name);
    KeepPayerText(ctx, kPayerName1, c, scratch.name1);
    KeepPayerText(ctx, kPayerAddress, c, scratch.address);
    KeepPayerText(ctx, kPayerCity, c, scratch.city);
    KeepPayerText(ctx, kPayerTin, c, scratch.tin);
    bool found = false;
    int32_t cents = 0;
    status = LookupNumber(ctx, kPayerAmount.text, &found, &cents, c);
    if (found) scratch.amount = {true, static_cast<double>(cents) * kCentsToUnits};
    PayerEntry& payer = payers[static_cast<size_t>(c - 1)];
    NoteKept(ctx, &payer);  // the payer's texts and amount, until its form is written
    payer.name = Joined(scratch.name, scratch.name1);
    payer.address = Joined(scratch.address, scratch.city);
    if (scratch.tin.present) payer.tin = scratch.tin.text;
    if (scratch.amount.present) payer.amount = scratch.amount.value;
  }
  return status;
}

// One payer's form; a failure abandons it without ending the form.
void WritePayer(ConversionContext& ctx, const PayerEntry& payer) {
  if (!BeginForm(ctx, kInterestForm, 0)) return;
  int32_t& counter = StateOf(ctx).counters.FSCHBTINCount;
  const uint16_t target = TargetCopyOf(kNext, counter);
  // Every line of the payer's form comes from what was collected for it.
  const auto used = [&] {
    NoteKeptUsed(ctx, &payer);
    return true;
  };
  if (used() && ttWriteStr(ctx, "X", kPayerMark, target) && used() &&
      ttWriteStr(ctx, payer.name.c_str(), kPayerNameLine, target) && used() &&
      ttWriteStr(ctx, payer.address.c_str(), kPayerAddressLine, target) && used() &&
      ttWriteStr(ctx, payer.tin.c_str(), kPayerTinLine, target) && used() &&
      ttWriteNum(ctx, payer.amount, kPayerAmountLine, target)) {
    EndForm(ctx, &counter);
  }
}

}  // namespace

int ConvertF1099I(ConversionContext& ctx) {
  if (!BeginForm(ctx, kInterestForm, 0)) return 0;
  int32_t& counter = StateOf(ctx).counters.F1099ICount;
  const uint16_t target = TargetCopyOf(kNext, counter);
  if (!WriteRows(ctx, kF1099IHeadRows, counter)) return 0;
  bool hasExempt = false, hasM = false;
  int32_t exempt = 0, m = 0;
  if (!LookupNumber(ctx, kExemptInterest.text, &hasExempt, &exempt, 0)) return 0;
  if (!LookupNumber(ctx, kInterestM.text, &hasM, &m, 0)) return 0;
  // Interest that is exempt or of the other kind leaves line 1 and its mark out.
  if (!(hasExempt && exempt != 0) && !(hasM && m != 0)) {
    if (!WriteRow(ctx, kInterestRow[0], counter)) return 0;
    if (!ttWriteStr(ctx, "X", kTaxableInterestMark, target)) return 0;
  }
  if (!WriteRows(ctx, kF1099ITailRows, counter)) return 0;
  if (!WriteRows(ctx, kInterestBoxRows, counter)) return 0;
  return EndForm(ctx, &counter);
}

int ConvertF1099O(ConversionContext& ctx) {
  if (!BeginForm(ctx, kInterestForm, 1)) return 0;
  int32_t& counter = StateOf(ctx).counters.F1099OCount;
  if (!ttWriteStr(ctx, "X", kDiscountMark, TargetCopyOf(kNext, counter))) return 0;
  if (!WriteRows(ctx, kF1099ORows, counter)) return 0;
  if (!WriteRows(ctx, kInterestBoxRows, counter)) return 0;
  return EndForm(ctx, &counter);
}

int ConvertF1099D(ConversionContext& ctx) {
  if (!BeginForm(ctx, kDividendForm, 0)) return 0;
  int32_t& counter = StateOf(ctx).counters.F1099DCount;
  bool found = false;
  int32_t owner = 0;
  if (!LookupNumber(ctx, kDividendOwner.text, &found, &owner, 0)) return 0;
  if (!ttWriteStr(ctx, "X", DividendOwnerLine(found, owner), TargetCopyOf(kNext, counter))) {
    return 0;
  }
  if (!WriteRows(ctx, kF1099DRows, counter)) return 0;
  return EndForm(ctx, &counter);
}

int ConvertF1099G(ConversionContext& ctx) {
  if (!BeginForm(ctx, kGovernmentForm, 0)) return 0;
  int32_t& counter = StateOf(ctx).counters.F1099GCount;
  if (!WriteRows(ctx, kF1099GHeadRows, counter)) return 0;
  // Every statement gets the same refund kept from the state refund worksheet.
  const StoredNumber& refund = StateOf(ctx).kept.StoredREFNET;
  NoteKeptUsed(ctx, &refund);
  if (refund.present &&
      !ttWriteNum(ctx, refund.value, kStateRefundLine, TargetCopyOf(kNext, counter))) {
    return 0;
  }
  if (!WriteRows(ctx, kF1099GTailRows, counter)) return 0;
  return EndForm(ctx, &counter);
}

// A failed payer is passed over; only failed reads make the converter fail.
int ConvertFSCHBTIN(ConversionContext& ctx) {
  try {
    PayerEntries payers;
    const int status = CollectPayers(ctx, payers);
    for (const PayerEntry& payer : payers) {
      if (!payer.Empty()) WritePayer(ctx, payer);
    }
    return status;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"F1099I", kF1099IHeadRows},
    {"F1099I", kInterestRow},
    {"F1099I", kF1099ITailRows},
    {"F1099I", kInterestBoxRows},
    {"F1099O", kF1099ORows},
    {"F1099O", kInterestBoxRows},
    {"F1099D", kF1099DRows},
    {"F1099G", kF1099GHeadRows},
    {"F1099G", kF1099GTailRows},
};
}  // namespace

std::span<const CodeRows> StatementRows() { return kCodeRows; }

}  // namespace lx
