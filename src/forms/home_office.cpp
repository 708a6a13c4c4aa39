// Home-office forms: the business home office (F8829), a child of its business
// form 7 or a top-level form, and the employee home office, both written as
// form 103 with one shared counter, each with the text of a collected asset.
#include <cstdint>
#include <optional>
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

constexpr int32_t kHomeOfficeForm = 103;
constexpr int32_t kBusinessForm = 7;

constexpr FieldName kBusinessName{"BUS     "};
constexpr FieldName kCopyNumberField{"CNO     "};
constexpr FieldName kDayCare{"DC      "};

constexpr int32_t kBusinessMark = 341;
constexpr int32_t kEmployeeMark = 342;
constexpr int32_t kCopyNumberLine = 346;
constexpr int32_t kDayCareAssetTextLine = 89;
constexpr int32_t kHomeAssetTextLine = 340;

// Table A: a day-care home office.
constexpr Row kDayCareRows[] = {
    {kCopyNumber, "DCA     ", 0, 334, kNext, 1},
    {kCopyNumber, "DCC     ", 0, 92, kNext, 1},
    {kCopyNumber, "L35     ", 0, 90, kNext, 1},
    {kCopyNumber, "L36     ", 0, 91, kNext, 1},
    {kCopyNumber, "L41     ", 0, 86, kNext, 1},
    {kCopyNumber, "L42     ", 0, 85, kNext, 1},
    {kCopyNumber, "L54     ", 0, 339, kNext, 1},
    {kCopyNumber, "L55     ", 0, 338, kNext, 1},
};

// Table B: any other business home office.
constexpr Row kHomeRows[] = {
    {kCopyNumber, "L1      ", 0, 334, kNext, 1},
    {kCopyNumber, "L2      ", 0, 345, kNext, 1},
    {kCopyNumber, "L35     ", 0, 343, kNext, 1},
    {kCopyNumber, "L36     ", 0, 344, kNext, 1},
    {kCopyNumber, "L41     ", 0, 337, kNext, 1},
    {kCopyNumber, "L42     ", 0, 336, kNext, 1},
    {kCopyNumber, "L41     ", 0, 339, kNext, 1},
    {kCopyNumber, "L42     ", 0, 338, kNext, 1},
};

constexpr Row kEmployeeRows[] = {
    {kCopyText, "COPY2   ", 0, 346, kNext, 0},
    {kCopyNumber, "L2      ", 0, 92, kNext, 1},
    {kCopyNumber, "L35     ", 0, 90, kNext, 1},
    {kCopyNumber, "L36     ", 0, 91, kNext, 1},
    {kCopyNumber, "L41     ", 0, 86, kNext, 1},
    {kCopyNumber, "L42     ", 0, 85, kNext, 1},
};

static_assert(ValidRows(kDayCareRows) && ValidRows(kHomeRows) && ValidRows(kEmployeeRows));
static_assert(DistinctLines(kDayCareRows) && DistinctLines(kHomeRows) &&
              DistinctLines(kEmployeeRows));

// Writes the found asset's text; nothing for no entry or an empty text. The
// text of a text item is followed by its zero byte, so it passes as it is.
int WriteAssetText(ConversionContext& ctx, const ByteBuffer* item, int32_t line,
                   uint16_t target) {
  const std::string_view text = item != nullptr ? ItemText(*item) : std::string_view();
  return text.empty() ? 1 : ttWriteStr(ctx, text.data(), line, target);
}

}  // namespace

const ByteBuffer* AssetTextSearch(ConversionContext& ctx, AssetSearchMode mode,
                                  int32_t f8829CopyNumber) {
  const std::string* business = LookupText(ctx, kBusinessName.text);
  if (business == nullptr) return nullptr;
  // "CNO     " is read only once an entry's description matches, so that it
  // counts as consulted only where it takes part in the match.
  std::optional<std::string> copyText;
  const BufferList& assets = StateOf(ctx).F8829AssetList;
  for (int32_t i = 0; i < HomeUseAssetCount(assets); ++i) {
    const HomeUseAsset asset = HomeUseAssetNewestFirst(assets, i);
    if (!ItemHoldsText(asset.description, *business)) continue;
    if (!copyText) {
      bool hasCopyNumber = false;
      int32_t copyNumber = 0;
      LookupNumber(ctx, kCopyNumberField.text, &hasCopyNumber, &copyNumber, 0);
      if (!hasCopyNumber) return nullptr;
      copyText = std::to_string(copyNumber);
    }
    const bool linked = mode == AssetSearchMode::kText
                            ? ItemHoldsText(asset.link, *copyText)
                            : ItemHoldsNumber(asset.link, f8829CopyNumber);
    if (linked) {
      // Entries count from the oldest, as they were kept.
      NoteKeptUsed(ctx, &assets, HomeUseAssetCount(assets) - 1 - i);
      return &asset.text;
    }
  }
  return nullptr;
}

int ConvertF8829(ConversionContext& ctx, int32_t parentCopyNumber, int32_t f8829CopyNumber) {
  // A parent copy number of 0: the instance belongs to no business form.
  const int begun = parentCopyNumber != 0
                        ? BeginChildForm(ctx, kHomeOfficeForm, kBusinessForm, parentCopyNumber)
                        : BeginForm(ctx, kHomeOfficeForm, 0);
  if (!begun) return 0;
  int32_t& counter = StateOf(ctx).counters.F8829Count;
  const uint16_t target = TargetCopyOf(kNext, counter);
  bool dayCare = false;
  FieldPresent(ctx, kDayCare.text, 0, &dayCare);
  if (!ttWriteStr(ctx, "X", kBusinessMark, target)) return 0;
  bool hasCopyNumber = false;
  int32_t copyNumber = 0;
  if (!LookupNumber(ctx, kCopyNumberField.text, &hasCopyNumber, &copyNumber, 0)) return 0;
  if (!ttWriteStr(ctx, std::to_string(copyNumber).c_str(), kCopyNumberLine, target)) return 0;
  if (!WriteRows(ctx, dayCare ? std::span<const Row>(kDayCareRows) : kHomeRows, counter)) {
    return 0;
  }
  const ByteBuffer* text = AssetTextSearch(
      ctx, dayCare ? AssetSearchMode::kText : AssetSearchMode::kNumber, f8829CopyNumber);
  if (!WriteAssetText(ctx, text, dayCare ? kDayCareAssetTextLine : kHomeAssetTextLine, target)) {
    return 0;
  }
  return EndForm(ctx, &counter);
}

int ConvertFEMPHOME(ConversionContext& ctx) {
  if (!BeginForm(ctx, kHomeOfficeForm, 0)) return 0;
  int32_t& counter = StateOf(ctx).counters.F8829Count;
  const uint16_t target = TargetCopyOf(kNext, counter);
  if (!ttWriteStr(ctx, "X", kEmployeeMark, target)) return 0;
  if (!WriteRows(ctx, kEmployeeRows, counter)) return 0;
  const ByteBuffer* text = AssetTextSearch(ctx, AssetSearchMode::kText, 0);
  if (!WriteAssetText(ctx, text, kDayCareAssetTextLine, target)) return 0;
  return EndForm(ctx, &counter);
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"F8829", kDayCareRows},
    {"F8829", kHomeRows},
    {"FEMPHOME", kEmployeeRows},
};
}  // namespace

std::span<const CodeRows> HomeOfficeRows() { return kCodeRows; }

}  // namespace lx
