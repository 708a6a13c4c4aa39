// Vehicles: child form 126 under each parent, the computed mark line and the
// two vehicles of the employee-expense worksheet.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(Vehicles, BusinessVehicleMarkWhenL26MatchesL24) {
  struct Case {
    std::optional<int32_t> l24, l26;
    bool mark;
  };
  const Case cases[] = {
      {900, 900, true},
      {900, 850, false},
      {900, std::nullopt, false},
      {std::nullopt, std::nullopt, false},
      // A stored -1 reads as no value, so it cannot stand in for a missing L24.
      {std::nullopt, -1, false},
      {-1, -1, false},
  };
  for (const Case& c : cases) {
    // The -99 stands for a missing number in the failure text; no case uses it as a value, so it
    // cannot be mixed up with the -1 rows.
    SCOPED_TRACE(testing::Message() << "L24 " << c.l24.value_or(-99) << " L26 "
                                    << c.l26.value_or(-99));
    ReturnBuilder r;
    FormBuilder& v = r.Form("FAUTOCW");
    v.Text("DESC1   ", "Van")
        .Text("DTPS    ", "2005-02-01")
        .Number("COST    ", 20000)
        .Text("DES     ", "Shop")
        .Number("SR1L    ", 1)
        .Number("DISP    ", 1);
    // A missing number is left out of the form altogether, not written as 0 or -1, so the rows
    // with nullopt and those with -1 test different input.
    if (c.l24) v.Number("L24     ", *c.l24);
    if (c.l26) v.Number("L26     ", *c.l26);
    // The one "Shop" text is expected on two lines, 371 and 384, and the line numbers do not rise,
    // so keep the calls in the order the conversion makes them.
    Calls vehicle = {BeginChild(126, 7, 0), Str("Van", 369, 1),  Str("2005-02-01", 367, 1),
                     Num(20000, 366, 1),    Str("Shop", 371, 1), Str("Shop", 384, 1),
                     Str("X", 368, 1)};
    if (c.mark) vehicle.push_back(Str("X", 370, 1));
    // The X on 387 comes after the computed mark, which is why it stands in a group of its own
    // behind the vehicle's calls.
    EXPECT_EQ(Converted(r), Seq({vehicle, {Str("X", 387, 1), End()}, Junction()}));
  }
}

// The expected order is by parent, 15, 16, then 75, not the order in which the forms are added.
// FAUTOEX and FAUTOE share parent 15 and its counter, so Truck is copy 2, while parents 16 and 75
// start again at 1. All four children carry the 4 given as HCOPYNUM.
TEST(Vehicles, EachParentHasItsOwnBlockAndCounter) {
  ReturnBuilder r;
  r.Form("F4835").Number("HCOPYNUM", 4);
  r.Form("FAUTORW").Text("DESC1   ", "Tractor").Text("DES     ", "Farm").Number(
      "L24     ", 5).Number("L26     ", 5);
  r.Form("FAUTOEX").Text("DESC1   ", "Car").Text("DES     ", "Rental");
  r.Form("FAUTOE").Text("DESC1   ", "Truck");
  // A cost alone, with no description, is enough for a child form.
  r.Form("FAUTOFW").Number("COST    ", 7);
  EXPECT_EQ(Converted(r),
            Seq({{BeginChild(126, 15, 4), Str("Car", 375, 1), Str("Rental", 377, 1), End(),
                  BeginChild(126, 15, 4), Str("Truck", 375, 2), End(),
                  BeginChild(126, 16, 4), Num(7, 378, 1), End(),
                  BeginChild(126, 75, 4), Str("Tractor", 363, 1), Str("Farm", 365, 1),
                  Str("X", 364, 1), End(),
                  Begin(75), End()},
                 Junction()}));
}

// With MTH1 set, either number alone earns the mark, even when MTH2 is set too. With neither
// method, L24 must be there and L25 must not exceed it: 100 and 101 fail, and a missing L25
// passes. With MTH2 alone there is no mark, even for 100 and 50.
TEST(Vehicles, EmployeeVehicleMarkByMethod) {
  struct Case {
    bool method1, method2;
    std::optional<int32_t> l24, l25;
    bool mark;
  };
  const Case cases[] = {
      {true, false, std::nullopt, 300, true},
      {true, true, 100, std::nullopt, true},
      {true, false, std::nullopt, std::nullopt, false},
      {false, false, 100, 100, true},
      {false, false, 100, 101, false},
      {false, false, 100, std::nullopt, true},
      {false, false, -5, -7, true},  // compared as signed numbers
      {false, false, std::nullopt, 100, false},
      {false, true, 100, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MTH1 " << c.method1 << " MTH2 " << c.method2 << " L24 "
                                    << c.l24.value_or(-99) << " L25 " << c.l25.value_or(-99));
    ReturnBuilder r;
    FormBuilder& v = r.Form("FAUTO2W");
    v.Text("DESC1   ", "Sedan");
    if (c.method1) v.Number("MTH1    ", 1, 1);
    if (c.method2) v.Number("MTH2    ", 1, 1);
    if (c.l24) v.Number("L24     ", *c.l24, 1);
    if (c.l25) v.Number("L25     ", *c.l25, 1);
    Calls vehicle = {BeginChild(126, 19, 0), Str("Sedan", 357, 1)};
    if (c.mark) vehicle.push_back(Str("X", 358, 1));
    vehicle.push_back(End());
    EXPECT_EQ(Converted(r), Seq({vehicle, Junction()}));
  }
}

// Vehicle v's own fields sit at copy v; the vehicle texts and "DES     "
// at copy 0. The second worksheet's vehicles follow as copies 3 and 4.
TEST(Vehicles, EmployeeWorksheetWritesItsSecondVehicle) {
  ReturnBuilder r;
  r.Form("F2106").Number("HCOPYNUM", 1);
  FormBuilder& first = r.Form("FAUTO2W");
  // Both vehicles have L24 = 100 and no L25, but the second also has MTH2, so only Sedan gets the
  // X on 358. The single "Sales" text is expected for both vehicles.
  first.Text("DESC1   ", "Sedan")
      .Text("DESC2   ", "Pickup")
      .Text("DES     ", "Sales")
      .Number("COST    ", 15000, 1)
      .Number("COST    ", 22000, 2)
      .Text("DTPS    ", "2004-06-01", 2)
      .Number("SR1L    ", 1, 1)
      .Number("DISP    ", 1, 2)
      .Number("MTH2    ", 1, 2)
      .Number("L24     ", 100, 2)
      .Number("L24     ", 100, 1);
  r.Form("FAUTO2W").Text("DESC1   ", "Bus").Text("DESC2   ", "Cab");
  // With no DESC2 this worksheet yields one child, copy 5, and no empty sixth.
  r.Form("FAUTO2W").Text("DESC1   ", "Moped");
  EXPECT_EQ(Converted(r),
            Seq({{BeginChild(126, 19, 1), Str("Sedan", 357, 1), Num(15000, 354, 1),
                  Str("Sales", 359, 1), Str("X", 356, 1), Str("X", 358, 1), End(),
                  BeginChild(126, 19, 1), Str("Pickup", 357, 2), Str("2004-06-01", 355, 2),
                  Num(22000, 354, 2), Str("Sales", 359, 2), Str("X", 387, 2), End(),
                  BeginChild(126, 19, 1), Str("Bus", 357, 3), End(),
                  BeginChild(126, 19, 1), Str("Cab", 357, 4), End(),
                  BeginChild(126, 19, 1), Str("Moped", 357, 5), End(),
                  Begin(19), End()},
                 Junction()}));
}

// The second lxBeginChildForm call is refused. Sedan's form must already be complete with its End,
// nothing may be written or ended for Pickup after the refusal, and the run still goes on to
// Junction.
TEST(Vehicles, FirstVehicleStaysCountedWhenTheSecondFails) {
  ReturnBuilder r;
  r.Form("FAUTO2W").Text("DESC1   ", "Sedan").Text("DESC2   ", "Pickup");
  const ConversionRun run = RunSchedule(r, {{"lxBeginChildForm", 2}});
  EXPECT_EQ(run.calls, Seq({{BeginChild(126, 19, 0), Str("Sedan", 357, 1), End(),
                             Refused(BeginChild(126, 19, 0))},
                            Junction()}));
}

}  // namespace
}  // namespace lx::test
