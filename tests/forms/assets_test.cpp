// Depreciable assets: child form 31 under each parent, the asset types, and
// the home-use assets set aside for the home office.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/converters.h"
#include "forms/form_state.h"
#include "forms/home_use_assets.h"
#include "forms_run.h"
#include "support/loaded_return.h"

namespace lx::test {
namespace {

// A business asset under the farm schedule's HCOPYNUM 2, with every field.
ReturnBuilder BusinessAsset(const char* type) {
  ReturnBuilder r;
  r.Form("FSCHF").Number("HCOPYNUM", 2);
  FormBuilder& asset = r.Form("FASSC");
  if (type != nullptr) asset.Text("TYP     ", type);
  asset.Text("DESC    ", "Truck")
      .Text("DTPS    ", "2005-03-01")
      .Number("COST    ", 1200)
      .Text("SCH     ", "C1")
      .Text("DES     ", "Shop")
      .Text("DL8     ", "1")
      .Number("LAND    ", 5000)
      .Number("BPER    ", 250)
      .Number("DISP    ", 1);
  return r;
}

Calls BusinessAssetCalls(const char* type, bool land) {
  Calls calls = {BeginChild(31, 7, 2), Str("Truck", 15, 1), Str("2005-03-01", 14, 1),
                 Num(1200, 12, 1),     Str("C1", 17, 1),    Str("Shop", 388, 1)};
  if (type != nullptr) calls.push_back(Str(type, 386, 1));
  if (land) calls.push_back(Num(5000, 385, 1));
  return Seq({calls, {Num(2.5, 13, 1), Str("X", 387, 1), End()}});
}

const Calls kFarmParent = {Begin(16), End()};

TEST(Assets, TypeDecidesTheLandLineAndHomeUse) {
  struct Case {
    const char* type;
    Calls asset;
  };
  const Case cases[] = {
      {"I", BusinessAssetCalls("I", true)},
      {"J2", BusinessAssetCalls("J2", true)},
      {"S", BusinessAssetCalls("S", false)},
      {nullptr, BusinessAssetCalls(nullptr, false)},
      {"M", {}},  // collected for the home office, not written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type != nullptr ? c.type : "no type");
    EXPECT_EQ(Converted(BusinessAsset(c.type)), Seq({c.asset, kFarmParent, Junction()}));
  }
}

TEST(Assets, EmployeeExpenseAssetOfTypeMIsWrittenLikeAnyOther) {
  ReturnBuilder r;
  r.Form("FASS2").Text("TYP     ", "M").Text("DESC    ", "Desk").Text("DES     ", "Job").Text(
      "DL8     ", "1");
  EXPECT_EQ(Converted(r), Seq({{BeginChild(31, 19, 0), Str("Desk", 3, 1), Str("Job", 5, 1),
                                Str("M", 386, 1), End()},
                               Junction()}));
}

TEST(Assets, PrefixMatchedRentalAssetsAreNumberedInFileOrder) {
  ReturnBuilder r;
  r.Form("FASSE").Text("DESC    ", "Roof");
  r.Form("FASSR").Text("DESC    ", "Barn");
  r.Form("FASSEA").Text("DESC    ", "Fence");
  r.Form("FASSE2").Number("COST    ", 90);
  EXPECT_EQ(Converted(r), Seq({{BeginChild(31, 15, 0), Str("Roof", 21, 1), End(),
                                BeginChild(31, 15, 0), Str("Fence", 21, 2), End(),
                                BeginChild(31, 15, 0), Num(90, 18, 3), End(),
                                BeginChild(31, 75, 0), Str("Barn", 9, 1), End()},
                               Junction()}));
}

// A refused call ends the asset without lxEndForm and ends the first part of
// the schedule: the second asset is not converted.
TEST(Assets, AFailedCallLeavesTheChildFormOpenAndStopsTheRow) {
  ReturnBuilder r;
  r.Form("FASSF").Text("DESC    ", "Silo").Number("COST    ", 10);
  r.Form("FASSF").Text("DESC    ", "Pump");
  {
    const ConversionRun run = RunSchedule(r, {{"lxBeginChildForm", 1}});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.calls, Seq({{Refused(BeginChild(31, 16, 0))}, Junction()}));
  }
  {
    const ConversionRun run = RunSchedule(r, {{"lxWriteNum", 1}});
    EXPECT_EQ(run.calls, Seq({{BeginChild(31, 16, 0), Str("Silo", 27, 1), Refused(Num(10, 24, 1))},
                              Junction()}));
  }
}

std::vector<std::vector<uint8_t>> ItemsOldestFirst(const BufferList& list) {
  std::vector<std::vector<uint8_t>> items;
  for (int32_t i = list.count() - 1; i >= 0; --i) {
    const ByteBuffer& item = list.NewestFirst(i);
    items.emplace_back(item.data(), item.data() + item.length());
  }
  return items;
}

std::vector<uint8_t> TextItem(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Selects the first instance of the code and runs the converter with the copy
// number that the selection reports, as the schedule does.
int RunOn(LoadedReturn& loaded, const char* code, int (*convert)(ConversionContext&, int32_t),
          bool f8829Copy) {
  int32_t parent = 0, f8829 = 0;
  if (!loaded.ctx().index.SelectNextInstance(code, &parent, false, &f8829)) return -1;
  return convert(loaded.ctx(), f8829Copy ? f8829 : parent);
}

TEST(Assets, HomeUseAssetsAddFourItemsEach) {
  ReturnBuilder r;
  r.Form("FASSC").Text("TYP     ", "M").Text("DES     ", "Office").Text("DL8     ", "3");
  r.Form("FASSC").Text("TYP     ", "M").Text("DES     ", "Attic");  // no link: passed over
  r.Form("F8829").Number("HCOPYNUM", 2);
  r.Form("FASS8").Text("TYP     ", "M").Text("DES     ", "Lamp").Text("DTPS    ", "2005").Number(
      "SDADEP  ", 75);
  r.Form("FASS8").Text("TYP     ", "S").Text("DES     ", "Desk");  // not home use: passed over
  LoadedReturn loaded(r);
  ASSERT_TRUE(loaded.loaded());

  EXPECT_EQ(RunOn(loaded, "FASSC", ConvertFASSC, false), 1);
  EXPECT_EQ(RunOn(loaded, "FASSC", ConvertFASSC, false), 1);
  EXPECT_EQ(RunOn(loaded, "FASS8", ConvertFASS8, true), 1);
  EXPECT_EQ(RunOn(loaded, "FASS8", ConvertFASS8, true), 1);

  const std::vector<std::vector<uint8_t>> expected = {
      TextItem("Office"), TextItem("3"),     TextItem(""),     {0xFC, 0xFF, 0xFF, 0x7F},
      TextItem("Lamp"),   {0x02, 0, 0, 0}, TextItem("2005"), {75, 0, 0, 0},
  };
  EXPECT_EQ(ItemsOldestFirst(StateOf(loaded.ctx()).F8829AssetList), expected);
  EXPECT_TRUE(loaded.calls().empty());
  EXPECT_EQ(StateOf(loaded.ctx()).counters.FASSCCount, 0);
}

// An entry cut short by lack of memory stays the newest items of the list:
// nothing is added after it and the walk passes it by.
TEST(Assets, AnIncompleteEntryIsPassedOverAndBlocksLaterOnes) {
  BufferList list;
  ASSERT_EQ(AddTextLinkedAsset(list, "Office", "3", "old", 1), 1);
  ASSERT_EQ(list.AddText("Cut"), 1);  // the description of an entry that got no further
  EXPECT_EQ(AddNumberLinkedAsset(list, "Den", 2, "new", 1), 0);
  EXPECT_EQ(list.count(), 5);
  ASSERT_EQ(HomeUseAssetCount(list), 1);
  const HomeUseAsset asset = HomeUseAssetNewestFirst(list, 0);
  EXPECT_TRUE(ItemHoldsText(asset.description, "Office"));
  EXPECT_TRUE(ItemHoldsText(asset.link, "3"));
  EXPECT_EQ(ItemText(asset.text), "old");
}

}  // namespace
}  // namespace lx::test
