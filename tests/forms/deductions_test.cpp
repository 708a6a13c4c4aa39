// Itemized deductions, the carryover form of the junction step, capital gains
// with their worksheets, installment sales and the tax computation forms.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(Deductions, CarryoverFormWithoutItsWorksheetHoldsOnlyFCO13Amounts) {
  ReturnBuilder r;
  // One FCO13 is spread over several target forms: L20AB and L20BB each get a form 38 of their
  // own, as copies 1 and 2, L17B and L18B share form 8, and the L33 amounts land in form 152.
  // Those amounts are added as E, A, C but expected as A, C, E, whatever source copy they sit at.
  r.Form("FCO13")
      .Number("L20AB   ", 11)
      .Number("L20BB   ", 22)
      .Number("L17B    ", 33)
      .Number("L18B    ", 44)
      .Number("L33E    ", 300, 2)
      .Number("L33A    ", 100, 1)
      .Number("L33C    ", 200, 4)
      .Number("L33D    ", 400, 0);  // copy 0 is not one of the four
  EXPECT_EQ(Converted(r),
            (Calls{Begin(38), Num(11, 40, 1), End(), Begin(38), Num(22, 41, 2), End(), Begin(8),
                   Num(33, 53, 1), Num(44, 42, 1), End(), Begin(152), Num(100, 50, 1),
                   Num(200, 33, 1), Num(300, 43, 1), End()}));
}

// The lines follow the copy numbers sorted as text: 1 is 54, 10 to 19 are 55 to 64, 2 is 65, 20 to
// 29 are 66 to 75, 3 is 76 and 30 is 77. A formula such as 53 + copy would go wrong from copy 2
// on, so the table has to be spelled out.
TEST(Deductions, CarryoverTextsGoToTheirLines) {
  // Copy c of "L1T     " and its line, in the order the copies are written.
  const std::pair<int, int32_t> lines[] = {
      {1, 54},  {2, 65},  {3, 76},  {4, 78},  {5, 79},  {6, 80},  {7, 81},  {8, 82},
      {9, 83},  {10, 55}, {11, 56}, {12, 57}, {13, 58}, {14, 59}, {15, 60}, {16, 61},
      {17, 62}, {18, 63}, {19, 64}, {20, 66}, {21, 67}, {22, 68}, {23, 69}, {24, 70},
      {25, 71}, {26, 72}, {27, 73}, {28, 74}, {29, 75}, {30, 77}};
  ReturnBuilder r;
  FormBuilder& f = r.Form("FSCHA13");
  // Copies 0 and 31 lie just outside the range 1 to 30, and the expected calls hold nothing for
  // them.
  f.Text("L1T     ", "none", 0).Text("L1T     ", "beyond", 31);
  Calls expected = {Begin(152)};
  for (const auto& [copy, line] : lines) {
    f.Text("L1T     ", "c" + std::to_string(copy), static_cast<uint16_t>(copy));
    expected.push_back(Str("c" + std::to_string(copy), line, 1));
  }
  expected.push_back(End());
  EXPECT_EQ(Converted(r), expected);
}

// After a failure in the first part the junction writes no carryover texts,
// even when the worksheet is there.
TEST(Deductions, JunctionAfterAFailureWritesNoCarryoverTexts) {
  ReturnBuilder r;
  r.Form("F2106").Text("OCC     ", "Clerk");
  r.Form("FSCHA13").Text("L1T     ", "c1", 1);
  // The first lxWriteStr is refused. Form 19 then gets no lxEndForm, but form 152 is still begun
  // and ended and the result stays 1, so it is the call list that shows the effect of the failure.
  const ConversionRun run = RunSchedule(r, {{"lxWriteStr", 1}});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, (Calls{Begin(19), Refused(Str("Clerk", 238, 1)), Begin(152), End()}));
}

struct ScheduleDCase {
  const char* name;
  std::vector<std::pair<const char*, int32_t>> worksheet;  // FWSCHD40 fields
  std::vector<std::pair<const char*, int32_t>> mainReturn;  // F1040 fields
  Calls lines;  // what form 8 holds besides its begin and end
};

TEST(Deductions, ScheduleDMarkLine) {
  const ScheduleDCase cases[] = {
      {"no gain on line 15", {{"L15     ", -500}}, {}, {Str("X", 572, 1)}},
      {"rate gain", {{"L15     ", 10}, {"L16     ", 20}, {"L18     ", 300}}, {}, {Str("X", 571, 1)}},
      {"no rate gain",
       {{"L15     ", 10}, {"L16     ", 20}},
       {{"L39     ", 5000}},
       {Str("X", 572, 1)}},
      {"no taxable income",
       {{"L15     ", 10}, {"L16     ", 20}, {"L18     ", 300}},
       {{"L39     ", 0}},
       {Str("X", 572, 1)}},
      {"zero qualified dividends count as none",
       {{"L15     ", -500}, {"L18     ", 300}},
       {{"QUALDIVS", 0}},
       {Str("X", 572, 1)}},
      {"qualified dividends",
       {{"L15     ", -500}, {"L18     ", 300}},
       {{"QUALDIVS", 100}},
       {Str("X", 571, 1)}},
      {"gain on line 19 only",
       {{"L16     ", 0}, {"L19     ", 5}},
       {{"QUALDIVS", 1}},
       {Num(5, 574, 1), Str("X", 571, 1)}},
  };
  for (const ScheduleDCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReturnBuilder r;
    if (!c.mainReturn.empty()) {
      FormBuilder& f = r.Form("F1040");
      for (const auto& [field, value] : c.mainReturn) f.Number(field, value);
    }
    FormBuilder& w = r.Form("FWSCHD40");
    for (const auto& [field, value] : c.worksheet) w.Number(field, value);
    // L20 has no call among the expected lines, so what form 8 holds here comes from the worksheet
    // and the main return.
    r.Form("FSCHD").Number("L20     ", 1);
    EXPECT_EQ(FormCalls(Converted(r), Begin(8)), Seq({{Begin(8)}, c.lines, {End()}}));
  }
}

TEST(Deductions, ScheduleDWritesBothWorksheetsLine575Twice) {
  ReturnBuilder r;
  r.Form("FSCHD").Number("L19     ", 777);
  r.Form("FWCGTAX").Number("L6      ", 6).Number("L7      ", 7).Number("L3BY    ", 0);
  r.Form("FWSCHD40")
      .Number("L14     ", 14)
      .Number("L10     ", 10)
      .Number("L19     ", 19)
      .Number("L23     ", 23);
  EXPECT_EQ(Converted(r),
            Seq({Junction(),
                 {Begin(8), Num(777, 576, 1), Num(6, 568, 1), Num(7, 575, 1), Str("X", 569, 1),
                  Num(14, 575, 1), Num(10, 570, 1), Num(19, 574, 1), Num(23, 573, 1),
                  Str("X", 571, 1), End()}}));
}

TEST(Deductions, InstallmentSalesAreNumberedAndScaled) {
  ReturnBuilder r;
  // L19 is divided by 10000, so 4500 becomes 0.45, while L23 passes through unchanged as -7. L3N
  // is a flag and turns into an X.
  r.Form("F6252").Text("DESCR   ", "Lot 4").Number("L3N     ", 1).Number("L19     ", 4500).Number(
      "L23     ", -7);
  r.Form("F6252").Text("L2A     ", "2001").Number("L21     ", 60);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(42), Str("Lot 4", 316, 1), Str("X", 320, 1), Num(0.45, 317, 1),
                  Num(-7, 319, 1), End(),
                  Begin(42), Str("2001", 314, 2), Num(60, 318, 2), End()},
                 Junction()}));
}

TEST(Deductions, ItemizedDeductionsAndTaxComputationForms) {
  ReturnBuilder r;
  // The values echo their fields, 18 for L18 or 1413 for L14M, so an expected call can be traced
  // back to its source. Form 41 does not follow field order: it starts with L1, L18, L17 and L27.
  r.Form("F6251")
      .Number("L1      ", 1).Number("L2      ", 2).Number("L3      ", 3).Number("L4      ", 4)
      .Number("L5      ", 5).Number("L6      ", 6).Number("L7      ", 7).Number("L13     ", 13)
      .Number("L14B    ", 142).Number("L14M    ", 1413).Number("L17     ", 17)
      .Number("L18     ", 18).Number("L27     ", 27).Number("L28     ", 28);
  r.Form("F2210").Number("L2      ", 2210);
  // ST and IT are flags written as X, ST before the amounts and IT after them.
  r.Form("FSCHA")
      .Number("ST      ", 1).Number("L4      ", 4).Number("L9      ", 9).Number("L14     ", 14)
      .Number("L18     ", 18).Number("L19     ", 19).Number("L26     ", 26)
      .Number("L27     ", 27).Number("L28     ", 28).Number("IT      ", 1);
  r.Form("F8801").Number("L26     ", 8801);
  EXPECT_EQ(Converted(r),
            Seq({Junction(),
                 {Begin(79), Num(8801, 327, 1), End()},
                 {Begin(2), Str("X", 558, 1), Num(4, 556, 1), Num(9, 564, 1), Num(14, 561, 1),
                  Num(18, 560, 1), Num(19, 559, 1), Num(26, 563, 1), Num(27, 557, 1),
                  Num(28, 562, 1), Str("X", 555, 1), End()},
                 {Begin(21), Num(2210, 241, 1), End()},
                 {Begin(41), Num(1, 297, 1), Num(18, 302, 1), Num(17, 306, 1), Num(27, 307, 1),
                  Num(28, 299, 1), Num(13, 298, 1), Num(142, 300, 1), Num(7, 301, 1),
                  Num(2, 303, 1), Num(5, 304, 1), Num(4, 305, 1), Num(1413, 308, 1),
                  Num(3, 310, 1), Num(6, 309, 1), End()}}));
}

}  // namespace
}  // namespace lx::test
