// The wage, gambling, pension and mortgage interest statements run through the
// whole schedule: counters, the wage statement's state rows, what is carried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/schedule_lines.h"
#include "support/conversion_run.h"
#include "support/return_builder.h"

namespace lx::test {
namespace {

// Amounts are divided by 100, so 12345 becomes 123.45, -5 becomes -0.05 and the code amounts 300
// and 400 become 3 and 4. The repeated rows are independent of each other: an amount is written
// without its letter, and a locality name at copy 2 without one at copy 1.
TEST(WageStatement, WritesItsHeadScaledFromCents) {
  ReturnBuilder built;
  built.Form("FW2")
      .Number("SPBX    ", 1)
      .Text("EIN     ", "12-3456789")
      .Text("CZIP    ", "606011234")
      .Number("WAGES   ", 12345)
      .Number("FEDTAX  ", -5)
      .Number("CODESA  ", 300, 3)  // code 3 without its letter: line 460 stays empty
      .Text("CODESC  ", "D", 4)
      .Number("CODESA  ", 400, 4)
      .Number("OTHERA  ", 100, 0)  // copy 0 of the repeated rows is never read
      .Text("LCLNAME ", "Town", 2);
  EXPECT_EQ(RunSchedule(built).calls,
            Concat({{Begin(52), Str("X", 501, 1), Str("12-3456789", 464, 1),
                     Str("60601-1234", 468, 1), Num(123.45, 455, 1), Num(-0.05, 474, 1),
                     Num(3, 472, 1), Num(4, 473, 1), Str("D", 461, 1), Str("Town", 476, 1),
                     End()},
                    Junction()}));
}

// "S2", "ID2": appended rather than added, which g++ 12 misreads as an
// overlapping copy (-Wrestrict) when optimising.
std::string Tagged(const char* prefix, int32_t copy) {
  std::string text = prefix;
  text += std::to_string(copy);
  return text;
}

// A wage statement with a state row (text, id, tax, wages) at each given copy.
ReturnBuilder StatesAt(std::initializer_list<int32_t> copies) {
  ReturnBuilder built;
  // The unused number gives the statement a field even when the list of copies is empty.
  FormBuilder& w2 = built.Form("FW2").Number("UNUSED  ", 1);
  for (const int32_t c : copies) {
    const auto copy = static_cast<uint16_t>(c);
    w2.Text("STATEST ", Tagged("S", c), copy)
        .Text("STATEID ", Tagged("ID", c), copy)
        .Number("STATETAX", 100 * c, copy)
        .Number("STATEWAG", 1000 * c, copy);
  }
  return built;
}

Lines StateRow(int32_t c, int32_t st, int32_t id, int32_t tax, int32_t wages) {
  // The stored amounts are 100 and 1000 times the copy and are divided by 100 when written, so
  // copy 5 gives 5 and 50. The target copy is 1 for both rows because they belong to the same
  // statement; the line numbers tell them apart.
  return {Str(Tagged("S", c), st, 1), Str(Tagged("ID", c), id, 1),
          Num(c, tax, 1), Num(10 * c, wages, 1)};
}
Lines FirstState(int32_t c) { return StateRow(c, 495, 493, 497, 499); }
Lines SecondState(int32_t c) { return StateRow(c, 496, 494, 498, 500); }

// Copies 1 to 10 are searched in order and the first two with a text fill the two places, so {2,
// 5, 7} uses 2 and 5 and drops 7. Copies 0 and 11 are outside the search.
TEST(WageStatement, WritesTheFirstTwoStateRowsThatCarryAText) {
  const struct {
    std::initializer_list<int32_t> copies;
    Lines states;
  } cases[] = {
      {{2, 5, 7}, Concat({FirstState(2), SecondState(5)})},
      {{1, 10}, Concat({FirstState(1), SecondState(10)})},
      {{10}, FirstState(10)},
      {{11}, {}},
      {{0}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunSchedule(StatesAt(c.copies)).calls,
              Concat({{Begin(52)}, c.states, {End()}, Junction()}))
        << "first copy " << (c.copies.size() != 0 ? *c.copies.begin() : -1);
  }
}

TEST(WageStatement, AStateRowNeedsOneOfItsTextsButNotBoth) {
  ReturnBuilder built;
  built.Form("FW2")
      .Number("STATETAX", 100, 1)  // amounts without a text: no state row
      .Number("STATEWAG", 1000, 1)
      .Text("STATEID ", "ID3", 3)
      .Number("STATEWAG", 3000, 3)
      .Text("STATEST ", "S4", 4);
  EXPECT_EQ(RunSchedule(built).calls,
            Concat({{Begin(52), Str("ID3", 493, 1), Num(30, 499, 1), Str("S4", 496, 1), End()},
                    Junction()}));
}

// The wage statements reach copy 2, yet the gambling and pension statements start at 1 and the
// mortgage statements run from 1 to 2, so the counters are separate. The gambling amount is also
// scaled: 50000 becomes 500.
TEST(PaymentStatements, CountTheirOwnCopiesAndCarryOnlyTheirTables) {
  ReturnBuilder built;
  built.Form("FW2").Text("EIN     ", "11-1111111");
  built.Form("FW2").Text("EIN     ", "22-2222222");
  built.Form("FW2G").Text("PZIP    ", "12345").Number("L1      ", 50000);
  built.Form("F1099R")
      .Text("PNAM1   ", "Fund")
      .Text("PZIP    ", "987654321")
      .Number("L1      ", 1000)  // amounts of the pension statement are not carried
      .Number("L2A     ", 500)
      .Text("L14B    ", "Ohio");
  built.Form("FHOMEINT").Text("L2A     ", "Bank").Number("L1N     ", 1);
  built.Form("FHOMEINT").Number("L1Y     ", 1);
  EXPECT_EQ(RunSchedule(built).calls,
            Concat({{Begin(52), Str("11-1111111", 464, 1), End()},
                    {Begin(52), Str("22-2222222", 464, 2), End()},
                    {Begin(54), Str("12345", 449, 1), Num(500, 443, 1), End()},
                    {Begin(84), Str("Fund", 229, 1), Str("98765-4321", 232, 1),
                     Str("Ohio", 225, 1), End()},
                    {Begin(130), Str("Bank", 157, 1), Str("X", 158, 1), End()},
                    {Begin(130), Str("X", 159, 2), End()},
                    Junction()}));
}

TEST(PaymentStatements, AFailedWriteLeavesTheFormOpenAndTheCounterUnchanged) {
  ReturnBuilder built;
  built.Form("FHOMEINT").Text("L2A     ", "Bank").Number("L1N     ", 1);
  const ConversionRun run = RunSchedule(built, {{"lxWriteStr", 2}});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.calls, Concat({{Begin(130), Str("Bank", 157, 1), Refused(Str("X", 158, 1))},
                               Junction()}));
}

}  // namespace
}  // namespace lx::test
