// The filer information worksheet, the main return forms and the dependent
// rows, run through the whole schedule and compared call by call.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "convert/schedule_lines.h"
#include "support/conversion_run.h"
#include "support/return_builder.h"

namespace lx::test {
namespace {

// Form 92 around the lines a case expects; "SIX     " always writes line 410,
// "X" or " ".
Lines FilerForm(Lines lines) {
  // The caller's lines must be in the order the host receives them, since the comparison covers
  // the sequence as well as the content.
  return Concat({{Begin(92)}, lines, {End()}});
}

TEST(FilerInformation, WritesTheHeaderAndSetsIsBoxOnlyForANonzeroValue) {
  const struct {
    std::optional<int32_t> isBox;
    bool marked;
  } cases[] = {{std::nullopt, false}, {0, false}, {7, true}, {-1, false}};
  // -1 cannot be told from a missing value.
  for (const auto& c : cases) {
    ReturnBuilder built;
    FormBuilder& filer = built.Form("FINFOWKS")
                             .Text("TFN     ", "Ann")
                             .Text("ZIP     ", "123456789")
                             .Number("FS2     ", 1)
                             .Number("DXS     ", 0);
    // Leaving the field out is a case of its own, separate from storing 0.
    if (c.isBox) filer.Number("ISBOX   ", *c.isBox);
    built.Form("F1040").Number("L7      ", 100);
    const ConversionRun run = RunSchedule(built);
    EXPECT_EQ(run.result, 1);
    Lines main = {Begin(1), Num(100, 155, 1)};
    if (c.marked) main.push_back(Str("X", 156, 1));
    main.insert(main.end(), {Num(0, 114, 1), End(), Begin(57), End()});
    EXPECT_EQ(run.calls,
              Concat({FilerForm({Str("Ann", 427, 1), Str("12345-6789", 434, 1), Str("X", 403, 1),
                                 Str(" ", 410, 1), Str("X", 422, 1)}),
                      main, Junction()}))
        << (c.isBox ? *c.isBox : 12345);
  }
}

// The two texts are stored on FEFHDSUM but written on form 92, after the worksheet's own rows, so
// the summary has to be read before the filer form is written.
TEST(FilerInformation, WritesThePinTextsKeptByTheFilingSummaryAfterItsRows) {
  ReturnBuilder both;
  both.Form("FEFHDSUM").Text("PTPIN   ", "11111").Text("STPIN   ", "22222");
  both.Form("FINFOWKS").Number("SIX     ", 1);
  EXPECT_EQ(RunSchedule(both).calls,
            Concat({FilerForm({Str("X", 410, 1), Str("11111", 435, 1), Str("22222", 436, 1)}),
                    Junction()}));

  // 1000 characters are kept; 1001 are not.
  const std::string longest(1000, '7');
  ReturnBuilder limits;
  limits.Form("FEFHDSUM").Text("PTPIN   ", longest).Text("STPIN   ", longest + "7");
  limits.Form("FINFOWKS").Number("SIX     ", 1);
  EXPECT_EQ(RunSchedule(limits).calls,
            Concat({FilerForm({Str("X", 410, 1), Str(longest, 435, 1)}), Junction()}));

  ReturnBuilder none;
  none.Form("FEFHDSUM").Number("OTHER   ", 1);
  none.Form("FINFOWKS").Number("SIX     ", 1);
  EXPECT_EQ(RunSchedule(none).calls, Concat({FilerForm({Str("X", 410, 1)}), Junction()}));
}

// F1040 with the given fields: its form 1 and form 57 calls.
ConversionRun RunMainReturn(const std::function<void(FormBuilder&)>& fill) {
  ReturnBuilder built;
  // The extra number gives the form a field even when the callback adds none, as in the second run
  // of the next test.
  FormBuilder& main = built.Form("F1040").Number("UNUSED  ", 1);
  fill(main);
  return RunSchedule(built);
}

TEST(MainReturn, AlwaysWritesLine114AndWritesL36Twice) {
  // L7 is added last but expected first: the calls follow the converter's own order, not the order
  // of the fields in the form.
  ConversionRun run = RunMainReturn([](FormBuilder& f) {
    f.Number("L36     ", 500).Number("N35A    ", 1234).Number("L7      ", 100);
  });
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, Concat({{Begin(1), Num(100, 155, 1), Num(500, 125, 1), Num(500, 142, 1),
                                Num(1234, 114, 1), End(), Begin(57), End()},
                               Junction()}));
  run = RunMainReturn([](FormBuilder&) {});
  EXPECT_EQ(run.calls,
            Concat({{Begin(1), Num(0, 114, 1), End(), Begin(57), End()}, Junction()}));
}

TEST(MainReturn, WritesTheKeptWorksheetValuesFirstOnForm57) {
  ReturnBuilder built;
  built.Form("F4255").Number("L13     ", 250);
  built.Form("FEDDED").Number("EDUEXPS ", 20);  // "EDUEXPT " absent
  built.Form("F1040").Number("L13     ", 999).Number("L57A    ", 5).Number("HSATAX  ", 6);
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.calls, Concat({{Begin(1), Num(999, 135, 1), Num(0, 114, 1), End()},
                               {Begin(57), Num(250, 526, 1), Num(20, 524, 1), Num(5, 525, 1),
                                Num(6, 532, 1), End()},
                               Junction()}));
}

TEST(MainReturn, RoutesL57HByTheFirstMatchingWordAndLetsL57ETakeLine530) {
  constexpr int32_t kL57H = 40;
  const struct {
    const char* text;  // null: no "L57HT   "
    std::optional<int32_t> l57e;
    Lines form57;
  } cases[] = {
      {"NEW MARKET CREDIT", {}, {Num(kL57H, 528, 1)}},
      {"NMCR", {}, {Num(kL57H, 528, 1)}},
      {"xIECRx", {}, {Num(kL57H, 533, 1)}},
      {"QEVCR", {}, {Num(kL57H, 535, 1)}},
      {"LIHCR", {}, {Num(kL57H, 527, 1)}},
      {"ADT", {}, {Num(kL57H, 530, 1)}},
      {"ECCFR", {}, {Num(kL57H, 529, 1)}},
      {"FMSR", {}, {}},
      {"ADT then FMSR", {}, {}},        // the FMSR row comes before the ADT row
      {"FMSR IECR", {}, {Num(kL57H, 533, 1)}},  // and the IECR row before both
      {"adt", {}, {}},                  // case-sensitive
      {"EDT", {}, {Num(kL57H, 530, 1)}},  // the L57E step, without an L57E value
      {"ADT EDT", {}, {Num(kL57H, 530, 1), Num(kL57H, 530, 1)}},
      {"ADT", 77, {Num(kL57H, 530, 1), Num(77, 530, 1)}},
      {"EDT", 77, {Num(77, 530, 1)}},
      {nullptr, 77, {Num(77, 530, 1)}},
      {nullptr, {}, {}},
  };
  for (const auto& c : cases) {
    const ConversionRun run = RunMainReturn([&](FormBuilder& f) {
      // L57H is present in each case, so an empty form 57 means that no word matched, not that the
      // amount was missing.
      f.Number("L57H    ", kL57H);
      if (c.text != nullptr) f.Text("L57HT   ", c.text);
      if (c.l57e) f.Number("L57E    ", *c.l57e);
    });
    EXPECT_EQ(run.calls, Concat({{Begin(1), Num(0, 114, 1), End(), Begin(57)}, c.form57,
                                 {End()}, Junction()}))
        << (c.text != nullptr ? c.text : "(no text)") << " L57E " << c.l57e.value_or(-1);
  }
}

// The refusal ends the main return before Begin(57), but the junction form still follows and the
// schedule still returns 1.
TEST(MainReturn, ARefusedEndOfForm1LeavesForm57Unbegun) {
  ReturnBuilder built;
  built.Form("F1040").Number("L7      ", 100);
  const ConversionRun run = RunSchedule(built, {{"lxEndForm", 1}});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, Concat({{Begin(1), Num(100, 155, 1), Num(0, 114, 1), Refused(End())},
                               Junction()}));
}

TEST(ShortMainReturns, WriteTheirRowsWithN21AAlwaysWritten) {
  ReturnBuilder built;
  built.Form("F1040A").Number("L43     ", 5).Number("L38A    ", 8);
  built.Form("F1040EZ").Number("L10     ", 7).Number("L4      ", 3);
  EXPECT_EQ(RunSchedule(built).calls,
            Concat({{Begin(55), Num(5, 95, 1), Num(0, 97, 1), Num(8, 98, 1), End()},
                    {Begin(87), Num(3, 101, 1), Num(7, 103, 1), End()},
                    Junction()}));
}

// The dependents' pass comes after the filer form of the same worksheet.
Lines WithFilerForm(Lines dependents) {
  return Concat({FilerForm({Str(" ", 410, 1)}), dependents, Junction()});
}

Lines Dependent(int32_t k, Lines texts, const char* care, const char* months,
                const char* notDependent) {
  return Concat({{Begin(113)},
                 texts,
                 {Str(care, 391, k), Str(months, 389, k), Str(notDependent, 397, k), End()}});
}

TEST(Dependents, EachRowIsItsOwnFormWithTheRowsCopyAsTargetCopy) {
  ReturnBuilder built;
  built.Form("FINFOWKS")
      .Text("L6C1A   ", "Bob", 1)
      .Text("L6C1B   ", "B", 1)
      .Number("L6C5    ", 12, 1)
      .Text("NDEP    ", "Yes", 1)
      .Text("CD      ", "Care", 1)
      .Text("CHDOB   ", "01/02/2000", 3)
      .Number("L6C5    ", -3, 4)  // months alone make no row
      .Text("L6C1B   ", "C", 5)   // nor a middle initial alone
      .Text("CHDOB   ", "03/04/2001", 0)  // copy 0 is no row
      .Text("L6C3    ", "Son", 6)
      .Number("L6C5    ", -3, 6)
      .Text("NDEP    ", "yes", 6)
      .Text("L6C4    ", "Y", 20)
      .Text("NDEP    ", "Yes ", 20)
      .Text("CHDOB   ", "05/06/2002", 21);  // rows stop at 20
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls,
            WithFilerForm(Concat({
                Dependent(1, {Str("Bob", 392, 1), Str("B", 394, 1)}, "Care", "12", "X"),
                Dependent(3, {Str("01/02/2000", 390, 3)}, " ", " ", " "),
                Dependent(6, {Str("Son", 396, 6)}, " ", "-3", " "),
                Dependent(20, {Str("Y", 395, 20)}, " ", " ", " "),
            })));
}

TEST(Dependents, AnUnflaggedEntryMakesNoRowAndAFailureStopsTheRows) {
  ReturnBuilder built;
  built.Form("FINFOWKS")
      .Unflagged("CHDOB   ", 0, 1)
      .Text("L6C1A   ", "Ann", 2)
      .Text("L6C1A   ", "Bob", 3)
      .Text("L6C1A   ", "Cid", 4);
  built.Form("FW2").Text("EIN     ", "11-1111111");  // row 12, after the failure
  // The third end belongs to Bob: the filer form's end is the first and Ann's is the second. After
  // the refusal neither Cid nor the wage statement is written, but the junction is, and the result
  // stays 1.
  const ConversionRun run = RunSchedule(built, {{"lxEndForm", 3}});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls,
            Concat({FilerForm({Str(" ", 410, 1)}),
                    Dependent(2, {Str("Ann", 392, 2)}, " ", " ", " "),
                    {Begin(113), Str("Bob", 392, 3), Str(" ", 391, 3), Str(" ", 389, 3),
                     Str(" ", 397, 3), Refused(End())},
                    Junction()}));
}

}  // namespace
}  // namespace lx::test
