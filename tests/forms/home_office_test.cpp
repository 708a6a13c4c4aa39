// Home-office forms: form 103 as a child of form 7 or on its own, the two line
// tables, the copy number text and the collected asset's text.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(HomeOffice, BusinessHomeOfficeIsAChildOnlyWithAParent) {
  ReturnBuilder withParent;
  // The parent copy 2 in BeginChild(103, 7, 2) is the HCOPYNUM of the FSCHF. The parent is named
  // as form 7 although the FSCHF itself is written as form 16.
  withParent.Form("FSCHF").Number("HCOPYNUM", 2);
  withParent.Form("F8829").Number("L1      ", 5);
  EXPECT_EQ(Converted(withParent),
            Seq({{Begin(16), End(), BeginChild(103, 7, 2), Str("X", 341, 1), Str("0", 346, 1),
                  Num(5, 334, 1), End()},
                 Junction()}));

  ReturnBuilder alone;
  alone.Form("F8829").Number("L1      ", 5);
  alone.Form("FEMPHOME").Text("COPY2   ", "7").Number("L2      ", 8);
  EXPECT_EQ(Converted(alone),
            Seq({{Begin(103), Str("X", 341, 1), Str("0", 346, 1), Num(5, 334, 1), End(),
                  Begin(103), Str("X", 342, 2), Str("7", 346, 2), Num(8, 92, 2), End()},
                 Junction()}));
}

TEST(HomeOffice, DayCareChoosesTheLineTable) {
  for (const bool dayCare : {true, false}) {
    SCOPED_TRACE(dayCare ? "day care" : "no day care");
    ReturnBuilder r;
    FormBuilder& f = r.Form("F8829");
    if (dayCare) f.Number("DC      ", 1);
    f.Number("DCA     ", 1).Number("DCC     ", 2).Number("L1      ", 10).Number("L2      ", 20);
    f.Number("L35     ", 35).Number("L36     ", 36).Number("L41     ", 41).Number("L42     ", 42);
    f.Number("L54     ", 54).Number("L55     ", 55);
    const Calls lines =
        dayCare ? Calls{Num(1, 334, 1),  Num(2, 92, 1),  Num(35, 90, 1),  Num(36, 91, 1),
                        Num(41, 86, 1),  Num(42, 85, 1), Num(54, 339, 1), Num(55, 338, 1)}
                : Calls{Num(10, 334, 1), Num(20, 345, 1), Num(35, 343, 1), Num(36, 344, 1),
                        Num(41, 337, 1), Num(42, 336, 1), Num(41, 339, 1), Num(42, 338, 1)};
    EXPECT_EQ(Converted(r),
              Seq({{Begin(103), Str("X", 341, 1), Str("0", 346, 1)}, lines, {End()}, Junction()}));
  }
}

TEST(HomeOffice, CopyNumberIsWrittenAsDecimalText) {
  struct Case {
    std::optional<int32_t> cno;
    const char* text;
  };
  // The number keeps its sign and reaches the top of the int32_t range unchanged. A missing CNO
  // still produces a call, with the text "0".
  const Case cases[] = {{3, "3"}, {-12, "-12"}, {std::nullopt, "0"}, {2147483647, "2147483647"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReturnBuilder r;
    FormBuilder& f = r.Form("F8829").Number("L2      ", 1);
    if (c.cno) f.Number("CNO     ", *c.cno);
    EXPECT_EQ(Converted(r), Seq({{Begin(103), Str("X", 341, 1), Str(c.text, 346, 1),
                                  Num(1, 345, 1), End()},
                                 Junction()}));
  }
}

// Asset "Den" twice: a business asset linked by the text "5" and a home-office
// asset linked by the F8829 copy number 5, which is the newer entry.
ReturnBuilder DenAssets() {
  ReturnBuilder r;
  r.Form("F8829").Number("HCOPYNUM", 5).Text("BUS     ", "Den").Number("CNO     ", 9);
  r.Form("FASS8").Text("TYP     ", "M").Text("DES     ", "Den").Text("DTPS    ", "by number");
  r.Form("FASSC").Text("TYP     ", "M").Text("DES     ", "Den").Text("DL8     ", "5").Text(
      "DTPS    ", "by text");
  // This entry differs from the one before it in the case of DES and in its text. It comes later,
  // so it would replace "by text" if names were compared without regard to case.
  r.Form("FASSC").Text("TYP     ", "M").Text("DES     ", "den").Text("DL8     ", "5").Text(
      "DTPS    ", "other case");
  return r;
}

TEST(HomeOffice, SearchModeDecidesWhichLinkMatches) {
  ReturnBuilder r = DenAssets();
  r.Form("FEMPHOME").Text("BUS     ", "Den").Number("CNO     ", 5);
  // F8829 without day care searches by number (its own HCOPYNUM 5) and writes
  // line 340; the employee form searches by the text of CNO and writes line 89.
  EXPECT_EQ(Converted(r),
            Seq({{Begin(103), Str("X", 341, 1), Str("9", 346, 1), Str("by number", 340, 1), End(),
                  Begin(103), Str("X", 342, 2), Str("by text", 89, 2), End()},
                 Junction()}));
}

TEST(HomeOffice, DayCareSearchesByTheCopyNumberText) {
  ReturnBuilder r;
  r.Form("FASSC").Text("TYP     ", "M").Text("DES     ", "Den").Text("DL8     ", "9").Text(
      "DTPS    ", "by text");
  r.Form("F8829").Number("HCOPYNUM", 9).Number("DC      ", 1).Text("BUS     ", "Den").Number(
      "CNO     ", 9);
  EXPECT_EQ(Converted(r), Seq({{Begin(103), Str("X", 341, 1), Str("9", 346, 1),
                                Str("by text", 89, 1), End()},
                               Junction()}));
}

TEST(HomeOffice, NewestMatchingEntryWinsEvenWithAnEmptyText) {
  struct Case {
    const char* newerText;  // null: the newer entry has no "DTPS    "
    Calls assetLine;
  };
  const Case cases[] = {
      {"second", {Str("second", 89, 1)}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newerText != nullptr ? c.newerText : "empty");
    ReturnBuilder r;
    r.Form("FASSF").Text("TYP     ", "M").Text("DES     ", "Office").Text("DL8     ", "3").Text(
        "DTPS    ", "first");
    FormBuilder& newer = r.Form("FASSF");
    newer.Text("TYP     ", "M").Text("DES     ", "Office").Text("DL8     ", "3");
    if (c.newerText != nullptr) newer.Text("DTPS    ", c.newerText);
    // This is the last entry added, but its link "4" differs from CNO 3, so it must be passed over
    // before the newest match is chosen.
    r.Form("FASSF").Text("TYP     ", "M").Text("DES     ", "Office").Text("DL8     ", "4").Text(
        "DTPS    ", "other link");
    r.Form("FEMPHOME").Text("BUS     ", "Office").Number("CNO     ", 3);
    EXPECT_EQ(Converted(r), Seq({{Begin(103), Str("X", 342, 1)}, c.assetLine, {End()},
                                 Junction()}));
  }
}

TEST(HomeOffice, NoAssetTextWithoutBusinessNameOrCopyNumber) {
  ReturnBuilder r;
  r.Form("FASSR").Text("TYP     ", "M").Text("DES     ", "Office").Text("DL8     ", "0").Text(
      "DTPS    ", "never");
  r.Form("FEMPHOME").Text("BUS     ", "Office");  // no CNO: not even "0" matches
  r.Form("FEMPHOME").Number("CNO     ", 0);       // no BUS
  EXPECT_EQ(Converted(r), Seq({{Begin(103), Str("X", 342, 1), End(),
                                Begin(103), Str("X", 342, 2), End()},
                               Junction()}));
}

}  // namespace
}  // namespace lx::test
