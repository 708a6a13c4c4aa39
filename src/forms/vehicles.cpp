// Vehicle worksheets. Each vehicle becomes one instance of child form 126
// under its parent's target form; the employee-expense worksheet holds up to
// two vehicles and gives one child form for each.
#include <cstdint>
#include <string_view>

#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

constexpr int32_t kVehicleForm = 126;
constexpr int32_t kNoLine = -1;

constexpr FieldName kFirstVehicle{"DESC1   "};
constexpr FieldName kSecondVehicle{"DESC2   "};
constexpr FieldName kInService{"DTPS    "};
constexpr FieldName kCost{"COST    "};
constexpr FieldName kBusiness{"DES     "};
constexpr FieldName kOwnership{"SR1L    "};
constexpr FieldName kDisposed{"DISP    "};
constexpr FieldName kActualMethod{"MTH1    "};
constexpr FieldName kStandardMethod{"MTH2    "};
constexpr FieldName kL24{"L24     "};
constexpr FieldName kL25{"L25     "};
constexpr FieldName kL26{"L26     "};

// Whether the computed mark line gets its "X", read at one source copy; 0 when
// a read fails.
using MarkRule = int (*)(ConversionContext& ctx, int32_t copy, bool* holds);

// "L26     " holds the value of "L24     " (-1 standing for a missing one).
// A found value is never -1, so without "L24     " the mark is never set.
int MarkWhenL26MatchesL24(ConversionContext& ctx, int32_t copy, bool* holds) {
  bool has24 = false, has26 = false;
  int32_t value24 = 0, value26 = 0;
  if (!LookupNumber(ctx, kL24.text, &has24, &value24, copy)) return 0;
  const int32_t a = has24 ? value24 : -1;
  if (!LookupNumber(ctx, kL26.text, &has26, &value26, copy)) return 0;
  *holds = has26 && value26 == a;
  return 1;
}

// (method1 and (has24 or has25)) or
// (not method2 and has24 and (not has25 or value25 <= value24)).
int MarkByMethod(ConversionContext& ctx, int32_t copy, bool* holds) {
  bool method1 = false, method2 = false, has24 = false, has25 = false;
  int32_t value24 = 0, value25 = 0;
  FieldPresent(ctx, kActualMethod.text, copy, &method1);
  FieldPresent(ctx, kStandardMethod.text, copy, &method2);
  if (!LookupNumber(ctx, kL24.text, &has24, &value24, copy)) return 0;
  if (!LookupNumber(ctx, kL25.text, &has25, &value25, copy)) return 0;
  *holds = (method1 && (has24 || has25)) ||
           (!method2 && has24 && (!has25 || value25 <= value24));
  return 1;
}

// One parent's lines of form 126, in the order they are written.
struct VehicleForm {
  int32_t parentForm;
  int32_t description;  // "DESC1   " / "DESC2   "
  int32_t inService;    // "DTPS    "
  int32_t cost;         // "COST    "
  int32_t business;     // "DES     "
  int32_t businessAgain;  // "DES     " once more, or kNoLine
  int32_t ownership;    // "SR1L    " check
  int32_t mark;         // computed "X"
  int32_t disposed;     // "DISP    " check
  MarkRule markRule;
  int32_t InstanceCounters::*counter;
};

constexpr VehicleForm kFAUTOCW{7,   369, 367, 366, 371, 384, 368, 370, 387,
                               MarkWhenL26MatchesL24, &InstanceCounters::FAUTOCWCount};
constexpr VehicleForm kFAUTOE{15,  375, 373, 372, 377, kNoLine, 374, 376, 387,
                              MarkWhenL26MatchesL24, &InstanceCounters::FAUTOECount};
constexpr VehicleForm kFAUTOFW{16,  381, 379, 378, 383, kNoLine, 380, 382, 387,
                               MarkWhenL26MatchesL24, &InstanceCounters::FAUTOFWCount};
constexpr VehicleForm kFAUTORW{75,  363, 361, 360, 365, kNoLine, 362, 364, 387,
                               MarkWhenL26MatchesL24, &InstanceCounters::FAUTORWCount};
constexpr VehicleForm kFAUTO2W{19,  357, 355, 354, 359, kNoLine, 356, 358, 387,
                               MarkByMethod, &InstanceCounters::FAUTO2WCount};

// Lines 354-383 come in blocks of six per parent: cost, date placed in
// service, ownership check, description, mark, "DES     ".
constexpr bool FollowsBlock(const VehicleForm& v) {
  return v.inService == v.cost + 1 && v.ownership == v.cost + 2 && v.description == v.cost + 3 &&
         v.mark == v.cost + 4 && v.business == v.cost + 5 && v.disposed == 387;
}
static_assert(FollowsBlock(kFAUTOCW) && FollowsBlock(kFAUTOE) && FollowsBlock(kFAUTOFW) &&
              FollowsBlock(kFAUTORW) && FollowsBlock(kFAUTO2W));

// The vehicle's cost, a whole amount, read at the vehicle's own copy.
constexpr Row CostRow(const VehicleForm& v, int32_t copy = 0) {
  return {Writer::kCopyNumber, kCost, copy, v.cost, TargetCopy::kNext, 1};
}
constexpr Row kFAUTOCWCost[] = {CostRow(kFAUTOCW)};
constexpr Row kFAUTOECost[] = {CostRow(kFAUTOE)};
constexpr Row kFAUTOFWCost[] = {CostRow(kFAUTOFW)};
constexpr Row kFAUTORWCost[] = {CostRow(kFAUTORW)};
constexpr Row kFAUTO2WCost[] = {CostRow(kFAUTO2W)};

// Writes one vehicle as one child form. The vehicle text and "DES     " are
// read at copy 0; the vehicle's own fields at copy c.
int WriteVehicle(ConversionContext& ctx, const VehicleForm& v, int32_t parentCopyNumber,
                 std::string_view descriptionField, int32_t c) {
  if (!BeginChildForm(ctx, kVehicleForm, v.parentForm, parentCopyNumber)) return 0;
  int32_t& counter = StateOf(ctx).counters.*v.counter;
  const uint16_t target = TargetCopyOf(TargetCopy::kNext, counter);
  bool wroteOwnership = false;
  bool mark = false;
  if (!CopyText(ctx, descriptionField, v.description, 0, target)) return 0;
  if (!CopyText(ctx, kInService.text, v.inService, c, target)) return 0;
  if (!WriteRow(ctx, CostRow(v, c), counter)) return 0;
  if (!CopyText(ctx, kBusiness.text, v.business, 0, target)) return 0;
  if (v.businessAgain != kNoLine && !CopyText(ctx, kBusiness.text, v.businessAgain, 0, target)) {
    return 0;
  }
  if (!CopyCheckFlag(ctx, kOwnership.text, v.ownership, c, target, &wroteOwnership)) return 0;
  if (!v.markRule(ctx, c, &mark)) return 0;
  if (mark && !ttWriteStr(ctx, "X", v.mark, target)) return 0;
  if (!CopyCheck(ctx, kDisposed.text, v.disposed, c, target)) return 0;
  return EndForm(ctx, &counter);
}

}  // namespace

int ConvertFAUTOCW(ConversionContext& ctx, int32_t parentCopyNumber) {
  return WriteVehicle(ctx, kFAUTOCW, parentCopyNumber, kFirstVehicle.text, 0);
}

int ConvertFAUTOE(ConversionContext& ctx, int32_t parentCopyNumber) {
  return WriteVehicle(ctx, kFAUTOE, parentCopyNumber, kFirstVehicle.text, 0);
}

int ConvertFAUTOFW(ConversionContext& ctx, int32_t parentCopyNumber) {
  return WriteVehicle(ctx, kFAUTOFW, parentCopyNumber, kFirstVehicle.text, 0);
}

int ConvertFAUTORW(ConversionContext& ctx, int32_t parentCopyNumber) {
  return WriteVehicle(ctx, kFAUTORW, parentCopyNumber, kFirstVehicle.text, 0);
}

// Vehicle 1 at copy 1; vehicle 2 at copy 2 when "DESC2   " has a text. Vehicle
// 1 stays counted when vehicle 2 fails.
int ConvertFAUTO2W(ConversionContext& ctx, int32_t parentCopyNumber) {
  const int first = WriteVehicle(ctx, kFAUTO2W, parentCopyNumber, kFirstVehicle.text, 1);
  if (first == 0) return 0;
  if (LookupTextAt(ctx, kSecondVehicle.text, 0) == nullptr) return first;
  return WriteVehicle(ctx, kFAUTO2W, parentCopyNumber, kSecondVehicle.text, 2);
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FAUTOCW", kFAUTOCWCost},
    {"FAUTOE", kFAUTOECost},
    {"FAUTOFW", kFAUTOFWCost},
    {"FAUTORW", kFAUTORWCost},
    {"FAUTO2W", kFAUTO2WCost},
};
}  // namespace

std::span<const CodeRows> VehicleRows() { return kCodeRows; }

}  // namespace lx
