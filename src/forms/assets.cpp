// Depreciable-asset worksheets. Each asset becomes one instance of child form
// 31 under its parent's target form; home-use assets (type "M") of the
// business, rental, farm and farm-rental worksheets, and every home-use asset
// of the home-office worksheet, are set aside in the F8829AssetList instead.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"
#include "forms/home_use_assets.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

constexpr int32_t kAssetForm = 31;

constexpr FieldName kType{"TYP     "};
constexpr FieldName kDescription{"DES     "};
constexpr FieldName kHomeOfficeLink{"DL8     "};
constexpr FieldName kInService{"DTPS    "};
constexpr FieldName kDepreciation{"SDADEP  "};
constexpr FieldName kLand{"LAND    "};

// The first character of "TYP     ": "I" and "J" carry a land value, "M"
// belongs to the home-office form.
enum class AssetType { kOther, kWithLand, kHomeUse };

AssetType TypeOf(ConversionContext& ctx) {
  const std::string* type = LookupText(ctx, kType.text);
  if (type == nullptr || type->empty()) return AssetType::kOther;
  switch ((*type)[0]) {
    case 'I':
    case 'J': return AssetType::kWithLand;
    case 'M': return AssetType::kHomeUse;
    default: return AssetType::kOther;
  }
}

std::string_view TextOrEmpty(const std::string* text) {
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

// The text to write for a collected asset ("DTPS    ", possibly empty) and its
// depreciation.
std::string_view InServiceText(ConversionContext& ctx) {
  return TextOrEmpty(LookupText(ctx, kInService.text));
}

int32_t DepreciationOf(ConversionContext& ctx) {
  bool found = false;
  int32_t value = 0;
  // A failed read finds nothing, which the missing-value default covers.
  LookupNumber(ctx, kDepreciation.text, &found, &value, 0);
  return found ? value : kNoDepreciation;
}

// One parent's child-form lines and counter.
struct AssetForm {
  int32_t parentForm;
  std::span<const Row> rows;
  int32_t InstanceCounters::*counter;
  bool collectsHomeUse;  // false: a home-use asset is written like any other
};

// Lines 0-29 of form 31 come in blocks of six per parent: cost, business
// percentage, date placed in service, description, (unused), "DES     ";
// the business assets put "SCH     " at offset 5 and "DES     " on line 388.
constexpr Row kFASSCRows[] = {
    {kCopyText, "DESC    ", 0, 15, kNext, 0},
    {kCopyText, "DTPS    ", 0, 14, kNext, 0},
    {kCopyNumber, "COST    ", 0, 12, kNext, 1},
    {kCopyText, "SCH     ", 0, 17, kNext, 0},
    {kCopyText, "DES     ", 0, 388, kNext, 0},
    {kCopyText, "TYP     ", 0, 386, kNext, 0},
    {kCopyNumber, "LAND    ", 0, 385, kNext, 1},
    {kCopyNumber, "BPER    ", 0, 13, kNext, 100},
    {kCopyCheck, "DISP    ", 0, 387, kNext, 0},
};

constexpr Row kFASSERows[] = {
    {kCopyText, "DESC    ", 0, 21, kNext, 0},
    {kCopyText, "DTPS    ", 0, 20, kNext, 0},
    {kCopyNumber, "COST    ", 0, 18, kNext, 1},
    {kCopyText, "DES     ", 0, 23, kNext, 0},
    {kCopyText, "TYP     ", 0, 386, kNext, 0},
    {kCopyNumber, "LAND    ", 0, 385, kNext, 1},
    {kCopyNumber, "BPER    ", 0, 19, kNext, 100},
    {kCopyCheck, "DISP    ", 0, 387, kNext, 0},
};

constexpr Row kFASSFRows[] = {
    {kCopyText, "DESC    ", 0, 27, kNext, 0},
    {kCopyText, "DTPS    ", 0, 26, kNext, 0},
    {kCopyNumber, "COST    ", 0, 24, kNext, 1},
    {kCopyText, "DES     ", 0, 29, kNext, 0},
    {kCopyText, "TYP     ", 0, 386, kNext, 0},
    {kCopyNumber, "LAND    ", 0, 385, kNext, 1},
    {kCopyNumber, "BPER    ", 0, 25, kNext, 100},
    {kCopyCheck, "DISP    ", 0, 387, kNext, 0},
};

constexpr Row kFASS2Rows[] = {
    {kCopyText, "DESC    ", 0, 3, kNext, 0},
    {kCopyText, "DTPS    ", 0, 2, kNext, 0},
    {kCopyNumber, "COST    ", 0, 0, kNext, 1},
    {kCopyText, "DES     ", 0, 5, kNext, 0},
    {kCopyText, "TYP     ", 0, 386, kNext, 0},
    {kCopyNumber, "LAND    ", 0, 385, kNext, 1},
    {kCopyNumber, "BPER    ", 0, 1, kNext, 100},
    {kCopyCheck, "DISP    ", 0, 387, kNext, 0},
};

constexpr Row kFASSRRows[] = {
    {kCopyText, "DESC    ", 0, 9, kNext, 0},
    {kCopyText, "DTPS    ", 0, 8, kNext, 0},
    {kCopyNumber, "COST    ", 0, 6, kNext, 1},
    {kCopyText, "DES     ", 0, 11, kNext, 0},
    {kCopyText, "TYP     ", 0, 386, kNext, 0},
    {kCopyNumber, "LAND    ", 0, 385, kNext, 1},
    {kCopyNumber, "BPER    ", 0, 7, kNext, 100},
    {kCopyCheck, "DISP    ", 0, 387, kNext, 0},
};

static_assert(ValidRows(kFASSCRows) && ValidRows(kFASSERows) && ValidRows(kFASSFRows) &&
              ValidRows(kFASS2Rows) && ValidRows(kFASSRRows));
static_assert(DistinctLines(kFASSCRows) && DistinctLines(kFASSERows) &&
              DistinctLines(kFASSFRows) && DistinctLines(kFASS2Rows) &&
              DistinctLines(kFASSRRows));

constexpr AssetForm kFASSC{7, kFASSCRows, &InstanceCounters::FASSCCount, true};
constexpr AssetForm kFASSE{15, kFASSERows, &InstanceCounters::FASSECount, true};
constexpr AssetForm kFASSF{16, kFASSFRows, &InstanceCounters::FASSFCount, true};
constexpr AssetForm kFASS2{19, kFASS2Rows, &InstanceCounters::FASS2Count, false};
constexpr AssetForm kFASSR{75, kFASSRRows, &InstanceCounters::FASSRCount, true};

// The "LAND    " row is written only for assets that carry a land value.
bool RowApplies(const Row& row, AssetType type) {
  return row.field.text != kLand.text || type == AssetType::kWithLand;
}

int ConvertAsset(ConversionContext& ctx, const AssetForm& form, int32_t parentCopyNumber) {
  const AssetType type = TypeOf(ctx);
  if (form.collectsHomeUse) {
    const std::string* description = LookupText(ctx, kDescription.text);
    const std::string* link =
        description != nullptr ? LookupText(ctx, kHomeOfficeLink.text) : nullptr;
    if (type == AssetType::kHomeUse) {
      // Without a description and a link the home office could never find it.
      if (description != nullptr && link != nullptr) {
        BufferList& assets = StateOf(ctx).F8829AssetList;
        if (AddTextLinkedAsset(assets, *description, *link, InServiceText(ctx),
                               DepreciationOf(ctx)) != 0) {
          NoteKept(ctx, &assets, HomeUseAssetCount(assets) - 1);
        }
      }
      return 1;
    }
  }
  if (!BeginChildForm(ctx, kAssetForm, form.parentForm, parentCopyNumber)) return 0;
  int32_t& counter = StateOf(ctx).counters.*form.counter;
  for (const Row& row : form.rows) {
    if (RowApplies(row, type) && !WriteRow(ctx, row, counter)) return 0;
  }
  return EndForm(ctx, &counter);
}

}  // namespace

int ConvertFASSC(ConversionContext& ctx, int32_t parentCopyNumber) {
  return ConvertAsset(ctx, kFASSC, parentCopyNumber);
}

int ConvertFASSE(ConversionContext& ctx, int32_t parentCopyNumber) {
  return ConvertAsset(ctx, kFASSE, parentCopyNumber);
}

int ConvertFASSF(ConversionContext& ctx, int32_t parentCopyNumber) {
  return ConvertAsset(ctx, kFASSF, parentCopyNumber);
}

int ConvertFASS2(ConversionContext& ctx, int32_t parentCopyNumber) {
  return ConvertAsset(ctx, kFASS2, parentCopyNumber);
}

int ConvertFASSR(ConversionContext& ctx, int32_t parentCopyNumber) {
  return ConvertAsset(ctx, kFASSR, parentCopyNumber);
}

// The home-office worksheet's own assets: collected with the F8829 copy number
// as their link, never written; the collecting path does not fail.
int ConvertFASS8(ConversionContext& ctx, int32_t f8829CopyNumber) {
  const bool homeUse = TypeOf(ctx) == AssetType::kHomeUse;
  const std::string* description = LookupText(ctx, kDescription.text);
  if (description == nullptr || !homeUse) return 1;
  BufferList& assets = StateOf(ctx).F8829AssetList;
  if (AddNumberLinkedAsset(assets, *description, f8829CopyNumber, InServiceText(ctx),
                           DepreciationOf(ctx)) != 0) {
    NoteKept(ctx, &assets, HomeUseAssetCount(assets) - 1);
  }
  return 1;
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FASSC", kFASSCRows},
    {"FASSE", kFASSERows},
    {"FASSF", kFASSFRows},
    {"FASS2", kFASS2Rows},
    {"FASSR", kFASSRRows},
};
}  // namespace

std::span<const CodeRows> AssetRows() { return kCodeRows; }

}  // namespace lx
