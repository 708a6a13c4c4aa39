// The form schedule run in-process over test returns: selection kinds, the two
// parts around the junction, trace texts, and whole host call sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/schedule.h"
#include "convert/schedule_lines.h"
#include "forms/form_schedule.h"
#include "support/conversion_run.h"
#include "support/recording_host.h"
#include "support/return_builder.h"

namespace lx::test {
namespace {

// Splits the expected dumps: forms listed before this text were selected in the first part, forms
// after it in the second.
constexpr char kJunctionDump[] = "Dumping form:FSCHA13";
// Last trace text of a run whatever its result: the tests below find it after a body that cannot
// be parsed and after runs that end with 0.
constexpr char kScheduleDone[] = "**** Necessary forms processed ****";

TEST(FormSchedule, AReturnWithoutScheduledFormsWritesOnlyTheJunctionForm) {
  ReturnBuilder built;
  // No row takes this code, so its number and text leave neither a dump nor a host call.
  built.Form("FNOTSCHD").Number("L1      ", 5).Text("L2      ", "text");
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, Junction());
  EXPECT_EQ(run.dumps, (Lines{kJunctionDump}));
  // Stops the test here on an empty trace, because back() on an empty vector is undefined.
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), kScheduleDone);
}

TEST(FormSchedule, ABodyThatCannotBeParsedStillRunsTheJunction) {
  ReturnBuilder built;
  built.Form("FW2").Text("EIN     ", "12-3456789");
  std::vector<uint8_t> body = built.Body();
  // One body is the first half of a valid one, the other is sixteen zero bytes. Neither changes
  // the result from 1, and the wage statement in the halved body must not be visited in part.
  const std::vector<std::vector<uint8_t>> broken = {
      std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(body.size() / 2)),
      std::vector<uint8_t>(16, 0),
  };
  for (const std::vector<uint8_t>& bytes : broken) {
    const ConversionRun run = RunScheduleOverBody(bytes, built.flags());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.calls, Junction());
    EXPECT_EQ(run.dumps, (Lines{kJunctionDump}));
    EXPECT_EQ(run.trace.back(), kScheduleDone);
  }
}

// Three wage statements, a gambling statement (row 13) and a select-only row
// of the second part (row 66).
ReturnBuilder ThreeWageStatements() {
  // The failure tests count host calls over this return, so its contents fix their ordinals: three
  // ends for FW2, one for FW2G and one for the junction make five lxEndForm calls. F6198C adds a
  // dump but no call. Adding or removing a form here shifts those numbers.
  ReturnBuilder built;
  built.Form("FW2").Text("EIN     ", "11-1111111");
  built.Form("FW2").Text("EIN     ", "22-2222222");
  built.Form("FW2").Text("EIN     ", "33-3333333");
  built.Form("FW2G").Text("PNAM    ", "Casino");
  built.Form("F6198C").Number("L1      ", 1);
  return built;
}

TEST(FormSchedule, RepeatedFormsCountTheirTargetCopies) {
  const ConversionRun run = RunSchedule(ThreeWageStatements());
  EXPECT_EQ(run.result, 1);
  // The last argument of Str is the target copy. It runs 1, 2, 3 over the wage statements and
  // starts again at 1 for the gambling statement, which goes to another target form.
  EXPECT_EQ(run.calls, Concat({{Begin(52), Str("11-1111111", 464, 1), End()},
                               {Begin(52), Str("22-2222222", 464, 2), End()},
                               {Begin(52), Str("33-3333333", 464, 3), End()},
                               {Begin(54), Str("Casino", 446, 1), End()},
                               Junction()}));
  EXPECT_EQ(run.dumps, (Lines{"Dumping form:FW2", "Dumping form:FW2", "Dumping form:FW2",
                              "Dumping form:FW2G", kJunctionDump, "Dumping form:F6198C"}));
}

TEST(FormSchedule, AFailureInTheFirstPartSkipsToTheJunctionAndTheSecondPartStillRuns) {
  // The pair names a host function and which of its calls is refused, here the second lxEndForm.
  // Later ends succeed again, so the junction can still close its form.
  const ConversionRun run = RunSchedule(ThreeWageStatements(), {{"lxEndForm", 2}});
  // A refusal in the first part does not reach the result, which stays 1.
  EXPECT_EQ(run.result, 1);
  // The counter stays at 1 after the refused end: no third statement is
  // visited, and rows 13 to 62 are skipped.
  EXPECT_EQ(run.calls, Concat({{Begin(52), Str("11-1111111", 464, 1), End()},
                               {Begin(52), Str("22-2222222", 464, 2), Refused(End())},
                               Junction()}));
  EXPECT_EQ(run.dumps,
            (Lines{"Dumping form:FW2", "Dumping form:FW2", kJunctionDump, "Dumping form:F6198C"}));
}

TEST(FormSchedule, AFailureAtOrAfterTheJunctionEndsTheScheduleWithZero) {
  // The junction's own end refused.
  ConversionRun run = RunSchedule(ThreeWageStatements(), {{"lxEndForm", 5}});
  EXPECT_EQ(run.result, 0);
  // The junction being the last dump shows that F6198C, selected in the second part, was not
  // reached.
  EXPECT_EQ(run.dumps.back(), kJunctionDump);
  EXPECT_EQ(run.trace.back(), kScheduleDone);

  // A converter of the second part (row 64) fails: the select-only row 66
  // after it is not reached.
  ReturnBuilder built;
  built.Form("F5329T").Number("L1      ", 1);
  built.Form("F6198C").Number("L1      ", 1);
  // The junction makes the first lxBeginForm call, so the second is the one for F5329T.
  run = RunSchedule(built, {{"lxBeginForm", 2}});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.calls, Concat({Junction(), {Refused(Begin(40))}}));
  // F5329T is still dumped, as a form is traced before its converter calls the host.
  EXPECT_EQ(run.dumps, (Lines{kJunctionDump, "Dumping form:F5329T"}));
  EXPECT_EQ(run.trace.back(), kScheduleDone);
}

TEST(FormSchedule, PrefixRowsVisitLongerCodesAndExactRowsDoNot) {
  ReturnBuilder built;
  built.Form("FW2X").Text("EIN     ", "99-9999999");
  built.Form("FASSE").Text("DESC    ", "Truck");
  built.Form("FASSEZ").Text("DESC    ", "Trailer");
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  // FASSEZ is traced under the row's code, not its own, hence the same text twice. FW2X leaves no
  // dump because the FW2 row is exact.
  EXPECT_EQ(run.dumps, (Lines{"Dumping form:FASSE", "Dumping form:FASSE", kJunctionDump}));
  // Both assets are written as children (line 21 holds the description).
  int assets = 0;
  for (const std::string& call : run.calls) {
    if (call.starts_with("lxBeginChildForm(")) ++assets;
  }
  EXPECT_EQ(assets, 2);
  // The trailer is copy 2: both codes share one count because one row took them.
  EXPECT_NE(std::find(run.calls.begin(), run.calls.end(), Str("Trailer", 21, 2)), run.calls.end());
}

// The rule the tool's review reads to know which row took a form: the same as
// the visits above, and no code for the load row.
TEST(FormSchedule, RowTakesItsOwnCodeAndAPrefixRowLongerOnes) {
  const std::span<const ScheduleRow> rows = FormSchedule();
  // Gives the schedule's own row. The code must be in the schedule, since the search result is
  // dereferenced directly.
  const auto row = [&](std::string_view code) -> const ScheduleRow& {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const ScheduleRow& r) { return r.code == code; });
  };
  struct Case {
    const ScheduleRow& row;
    std::string_view code;
    bool taken;
  };
  // FASSE is a prefix row and FSCHA an exact one, so only the first takes a longer code; a shorter
  // code is refused by both kinds. The last two cases ask the load row, which refuses even an
  // empty code.
  const Case cases[] = {
      {row("FW2"), "FW2", true},        {row("FW2"), "FW2X", false},
      {row("FW2"), "FW", false},        {row("FASSE"), "FASSE", true},
      {row("FASSE"), "FASSEZ", true},   {row("FASSE"), "FASS", false},
      {row("FSCHA13"), "FSCHA13", true}, {row("FSCHA"), "FSCHA13", false},
      {rows.front(), "", false},        {rows.front(), "F1040", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowTakes(c.row, c.code), c.taken) << c.row.code << " / " << c.code;
  }
}

// The second instances carry 90 and 999, which must appear in no call.
TEST(FormSchedule, FirstRowsReadOnlyTheFirstInstance) {
  ReturnBuilder built;
  built.Form("SREFTXBP").Number("REFNET  ", 70);
  built.Form("SREFTXBP").Number("REFNET  ", 90);
  built.Form("F4255").Number("L13     ", 250);
  built.Form("F4255").Number("L13     ", 999);
  built.Form("F1040").Number("L7      ", 100);
  built.Form("F1099G").Number("UNUSED  ", 1);
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  // Worksheet values are kept until a later form writes them. F4255 is selected before F1040, yet
  // its 250 follows the F1040 lines, and the 70 from SREFTXBP crosses the junction to be written
  // when F1099G is visited.
  EXPECT_EQ(run.calls,
            Concat({{Begin(1), Num(100, 155, 1), Num(0, 114, 1), End()},
                    {Begin(57), Num(250, 526, 1), End()},
                    Junction(),
                    {Begin(165), Num(70, 186, 1), End()}}));
  EXPECT_EQ(run.dumps, (Lines{"Dumping form: SREFTXBP (StateAndLocalIncomeTaxReunds)",
                              "Dumping form: F4255 (Recapture of Investment Credit Wks)",
                              "Dumping form:F1040", kJunctionDump, "Dumping form:F1099G"}));
}

TEST(FormSchedule, WorksheetRowsTraceTheirOwnTexts) {
  ReturnBuilder built;
  built.Form("FEFHDSUM").Text("PTPIN   ", "12345");
  built.Form("FEDDED").Number("EDUEXPS ", 300);
  built.Form("FW24").Number("TTCONT  ", 4000);
  built.Form("F8885T").Number("UNUSED  ", 1);
  built.Form("FSSINCW").Number("UNUSED  ", 1);
  const ConversionRun run = RunSchedule(built);
  // The texts are compared exactly, including the space that only some have after the colon.
  // F8885T and FSSINCW are traced under names that differ from their codes.
  EXPECT_EQ(run.dumps, (Lines{"Dumping form:FEFHDSUM (Electronic filling)",
                              "Dumping form: FEDDED (Educator Expenses Wks)",
                              "Dumping form: FW24 (IRA Contribution Wks)", "Dumping form:F8885-T",
                              kJunctionDump, "Dumping form:SocialSecBenef"}));
}

TEST(FormSchedule, AWorksheetReadBeforeAnyTableWasLoadedFailsTheFirstPart) {
  // FW24 without tables is the first form selected: its reads fail, and the
  // wage statement after it (row 12) is skipped with the rest of the part.
  ReturnBuilder built;
  // Bare adds the form without tables, unlike Form. The tables that come with FW2 do not help,
  // because the FW24 row is reached first.
  built.Bare("FW24");
  built.Form("FW2").Text("EIN     ", "11-1111111");
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, Junction());
  EXPECT_EQ(run.dumps, (Lines{"Dumping form: FW24 (IRA Contribution Wks)", kJunctionDump}));
}

TEST(FormSchedule, TheShortBusinessSchedulesTraceABlankTaxpayerFormOnlyForASpouseAlone) {
  const struct {
    bool spouse;
    bool taxpayer;
    Lines dumps;
  } cases[] = {
      {true, false,
       {"Dumping form: Create Blank TAXPAYER FORM if SPOUSE form is present",
        "Dumping form:FSCHCEZS", kJunctionDump}},
      {true, true, {"Dumping form:C-EZ TAXPAYER", "Dumping form:FSCHCEZS", kJunctionDump}},
      {false, true, {"Dumping form:C-EZ TAXPAYER", kJunctionDump}},
      {false, false, {kJunctionDump}},
  };
  for (const auto& c : cases) {
    ReturnBuilder built;
    // Keeps a form in the return for the case with neither spouse nor taxpayer.
    built.Form("FNOTSCHD").Number("L1      ", 1);
    if (c.spouse) built.Form("FSCHCEZS").Number("L1      ", 1);
    if (c.taxpayer) built.Form("FSCHCEZT").Number("L1      ", 1);
    const ConversionRun run = RunSchedule(built);
    EXPECT_EQ(run.result, 1);
    // The blank taxpayer form exists in the trace alone: no combination adds a host call to the
    // junction's.
    EXPECT_EQ(run.calls, Junction()) << c.spouse << c.taxpayer;
    EXPECT_EQ(run.dumps, c.dumps) << c.spouse << c.taxpayer;
  }
}

TEST(FormSchedule, ChildFormsLearnTheirParentsCopyNumber) {
  ReturnBuilder built;
  // The copy number 2 comes from this field, not from counting: this is the only FSCHC and its own
  // text is written as copy 1, yet the child is begun under form 7, copy 2.
  built.Form("FSCHC").Number("HCOPYNUM", 2).Text("A       ", "Shop");
  built.Form("FASSC").Text("DESC    ", "Lathe");
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1);
  // The slice below needs four calls to exist. What follows the child's begin is left unchecked.
  ASSERT_GE(run.calls.size(), 4u);
  EXPECT_EQ(Lines(run.calls.begin(), run.calls.begin() + 4),
            (Lines{Begin(7), Str("Shop", 543, 1), End(), BeginChild(31, 7, 2)}));
}

}  // namespace
}  // namespace lx::test
