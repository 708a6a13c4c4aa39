// Rental, farm, K-1, employee expense and farm rental forms.
#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(Schedules, RentalPropertyKindGoesToTheMarkedKindOnly) {
  struct Case {
    bool royalty, rental;
    Calls kind;
  };
  // The kind text is written only when exactly one flag is set: ROYX alone sends it to 437, RENX
  // alone to 438. With both or neither there is no call for it.
  const Case cases[] = {
      {true, false, {Str("Patent", 437, 1)}},
      {false, true, {Str("Patent", 438, 1)}},
      {true, true, {}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ROYX " << c.royalty << " RENX " << c.rental);
    ReturnBuilder r;
    FormBuilder& f = r.Form("FSCHE1WS");
    f.Text("L1B     ", "Patent");
    if (c.royalty) f.Number("ROYX    ", 1);
    if (c.rental) f.Number("RENX    ", 1);
    const Calls marks = {Str(c.royalty ? "X" : " ", 587, 1), Str(c.rental ? "X" : " ", 586, 1),
                         Str(" ", 584, 1)};
    EXPECT_EQ(Converted(r), Seq({{Begin(15)}, c.kind,
                                 {marks[0], marks[1], marks[2], End()}, Junction()}));
  }
}

TEST(Schedules, RentalWorksheetsAreNumberedAndScaled) {
  ReturnBuilder r;
  // OPCT is divided by 1000000, so 1000000 becomes 1 and 500000 becomes 0.5. The carryover amounts
  // are not scaled, and -40 keeps its sign.
  r.Form("FSCHE1WS").Number("OPCT    ", 1000000).Number("APX     ", 1).Number("CFOSUSP ", -40);
  r.Form("FSCHE1WS").Number("OPCT    ", 500000).Number("CFOASUS ", 12);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(15), Str(" ", 587, 1), Num(1, 585, 1), Str(" ", 586, 1), Str("X", 584, 1),
                  Num(-40, 440, 1), End(),
                  Begin(15), Str(" ", 587, 2), Num(0.5, 585, 2), Str(" ", 586, 2), Str(" ", 584, 2),
                  Num(12, 439, 2), End()},
                 Junction()}));
}

// Partnership and S-corporation worksheets share form 51 but not its numbering.
TEST(Schedules, PartnershipAndSCorporationBothStartAtCopy1) {
  ReturnBuilder r;
  r.Form("FK1SW").Text("SNAM    ", "Acme Inc").Text("SID     ", "12-3456789").Number(
      "OWNS    ", 1).Number("TSLAPA  ", 300);
  r.Form("FK1PW").Text("PNAM    ", "Smith LP").Number("FRGX    ", 1).Number("TSLAPAA ", 25);
  r.Form("FK1PW").Number("PTPX    ", 1);
  r.Form("FK1EW").Text("ENAM    ", "Trust").Number("SUSP    ", 8).Number("L2BX    ", 1);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(51), Str("Smith LP", 512, 1), Str("X", 514, 1), Str(" ", 513, 1),
                  Num(25, 521, 1), End(),
                  Begin(51), Str("X", 513, 2), End(),
                  Begin(51), Str("Acme Inc", 517, 1), Str("12-3456789", 516, 1), Str("X", 518, 1),
                  Num(300, 522, 1), End(),
                  Begin(89), Str("Trust", 506, 1), Num(8, 520, 1), Str("X", 507, 1), End()},
                 Junction()}));
}

TEST(Schedules, FarmEmployeeExpenseAndFarmRentalForms) {
  ReturnBuilder r;
  r.Form("F4835").Text("EIN     ", "98-7654321").Number("AN      ", 1).Number("CFOASUS ", 3);
  r.Form("FSCHF").Text("A       ", "Corn").Number("C2      ", 1).Number("L49     ", -900);
  r.Form("F2106").Text("OCC     ", "Nurse").Number("FBOX    ", 1);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(16), Str("Corn", 594, 1), Str("X", 588, 1), Num(-900, 577, 1), End(),
                  Begin(19), Str("Nurse", 238, 1), Str("X", 239, 1), End(),
                  Begin(75), Str("98-7654321", 268, 1), Str("X", 269, 1), Num(3, 271, 1), End()},
                 Junction()}));
}

TEST(Schedules, AFailedInstanceIsNotCountedAndEndsTheRow) {
  ReturnBuilder r;  // a field of no row, so that the check-or-blank rows write " "
  for (int i = 0; i < 3; ++i) r.Form("FSCHE1WS").Number("NOTE    ", i);
  // The second lxEndForm belongs to the second worksheet, which has written all its lines by then.
  // The third worksheet is never begun, but form 152 still follows, and its own lxEndForm is
  // accepted because only the second one is refused.
  const ConversionRun run = RunSchedule(r, {{"lxEndForm", 2}});
  EXPECT_EQ(run.result, 1);
  const Calls blank2 = {Begin(15), Str(" ", 587, 2), Str(" ", 586, 2), Str(" ", 584, 2),
                        Refused(End())};
  EXPECT_EQ(run.calls, Seq({{Begin(15), Str(" ", 587, 1), Str(" ", 586, 1), Str(" ", 584, 1), End()},
                            blank2, Junction()}));
}

}  // namespace
}  // namespace lx::test
