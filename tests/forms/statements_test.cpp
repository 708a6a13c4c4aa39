// Interest, discount, dividend and government payment statements and the
// seller-financed mortgage payers.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(Statements, InterestLine1OnlyWithoutNonzeroINTEOrINTM) {
  struct Case {
    std::optional<int32_t> inte, intm;
    bool line1;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {0, 0, true},
      {500, std::nullopt, false},
      {std::nullopt, 7, false},
      {0, -3, false},
  };
  for (const Case& c : cases) {
    // The value -99 only labels an unset field in the trace; it never enters the return.
    SCOPED_TRACE(testing::Message() << "INTE " << c.inte.value_or(-99) << " INTM "
                                    << c.intm.value_or(-99));
    ReturnBuilder r;
    FormBuilder& f = r.Form("F1099I");
    f.Text("PNA1    ", "First Bank").Number("L1      ", 250).Number("TAX     ", 1999);
    if (c.inte) f.Number("INTE    ", *c.inte);
    if (c.intm) f.Number("INTM    ", *c.intm);
    Calls calls = {Begin(166), Str("First Bank", 211, 1)};
    if (c.line1) calls.insert(calls.end(), {Num(2.5, 201, 1), Str("X", 195, 1)});
    calls.push_back(Num(19.99, 198, 1));
    if (c.inte) calls.push_back(Str("X", 219, 1));
    calls.push_back(End());
    EXPECT_EQ(Converted(r), Seq({calls, Junction()}));
  }
}

TEST(Statements, InterestAndDiscountStatementsNumberSeparately) {
  ReturnBuilder r;
  // The discount statement is added first but written after both interest statements, and its
  // copies start again at 1 although the form number is the same, 166. Its amount is divided by
  // 100, so 1050 becomes 10.5.
  r.Form("F1099O").Text("PNA1    ", "Treasury").Number("B1      ", 1050).Number("TBXU    ", 1);
  r.Form("F1099I").Number("OWNS    ", 1).Number("L2      ", 10);
  r.Form("F1099I").Number("OWNJ    ", 1).Number("INTM    ", 4);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(166), Str("X", 200, 1), Str("X", 195, 1), Num(0.1, 194, 1), End(),
                  Begin(166), Str("X", 199, 2), End(),
                  Begin(166, 1), Str("X", 196, 1), Str("Treasury", 211, 1), Num(10.5, 206, 1),
                  Str("X", 213, 1), End()},
                 Junction()}));
}

TEST(Statements, DividendOwnerLine) {
  struct Case {
    std::optional<int32_t> owner;
    int32_t line;
  };
  const Case cases[] = {{1, 165}, {2, 163}, {3, 164}, {0, 164}, {std::nullopt, 164}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "OWN " << c.owner.value_or(-99));
    ReturnBuilder r;
    FormBuilder& f = r.Form("F1099D");
    f.Number("QDIV    ", 12345);
    if (c.owner) f.Number("OWN     ", *c.owner);
    EXPECT_EQ(Converted(r),
              Seq({{Begin(164), Str("X", c.line, 1), Num(123.45, 177, 1), End()}, Junction()}));
  }
}

TEST(Statements, GovernmentPaymentsGetTheKeptStateRefund) {
  for (const bool refund : {false, true}) {
    SCOPED_TRACE(refund ? "with a refund" : "without a refund");
    ReturnBuilder r;
    if (refund) r.Form("SREFTXBP").Number("REFNET  ", 350);
    r.Form("F1099G").Text("PNAME   ", "State").Number("L1      ", 1200).Number("STWHD   ", 40);
    r.Form("F1099G").Number("L7      ", 9);
    Calls first = {Begin(165), Str("State", 181, 1), Num(1200, 188, 1)};
    Calls second = {Begin(165)};
    if (refund) {
      first.push_back(Num(350, 186, 1));
      second.push_back(Num(350, 186, 2));
    }
    first.insert(first.end(), {Num(40, 183, 1), End()});
    second.insert(second.end(), {Num(9, 178, 2), End()});
    EXPECT_EQ(Converted(r), Seq({Junction(), first, second}));
  }
}

// Payers at copies 1 to 5: copy 2 holds only a zero amount, copy 3 a name of
// 1001 characters (dropped) beside a second name, copy 4 a name of 1000.
ReturnBuilder MortgagePayers() {
  ReturnBuilder r;
  // The name is joined from NAM and NAM1 and the address from ADDR1 and CITY1, with a space only
  // between two parts that are present: "Ann Lee", but plain "Bob" and "Dover".
  r.Form("FSCHBTIN")
      .Text("NAM     ", "Ann", 1)
      .Text("NAM1    ", "Lee", 1)
      .Text("ADDR1   ", "1 Main St", 1)
      .Text("CITY1   ", "Springfield", 1)
      .Text("TIN1    ", "123-45-6789", 1)
      .Number("AMT1    ", 250, 1)
      .Number("AMT1    ", 0, 2)
      .Text("NAM     ", std::string(1001, 'a'), 3)
      .Text("NAM1    ", "Bob", 3)
      .Number("AMT1    ", 5000, 3)
      .Text("NAM     ", std::string(1000, 'b'), 4)
      .Text("CITY1   ", "Dover", 5);
  return r;
}

Calls Payer(const std::string& name, const std::string& address, const std::string& tin,
            double amount, int32_t copy) {
  // Every line is written for a payer, with an empty text or 0 for what is missing, unlike the
  // statement forms above, which leave such lines out.
  return {Begin(166),
          Str("X", 216, copy),
          Str(name, 217, copy),
          Str(address, 214, copy),
          Str(tin, 218, copy),
          Num(amount, 215, copy),
          End()};
}

TEST(Statements, MortgagePayersWriteOneFormEachWithConsecutiveCopies) {
  // Source copies 1, 3, 4 and 5 become copies 1 to 4, because the zero amount at copy 2 does not
  // make a payer. Amounts are divided by 100: 250 becomes 2.5.
  EXPECT_EQ(Converted(MortgagePayers()),
            Seq({Payer("Ann Lee", "1 Main St Springfield", "123-45-6789", 2.5, 1),
                 Payer("Bob", "", "", 50, 2), Payer(std::string(1000, 'b'), "", "", 0, 3),
                 Payer("", "Dover", "", 0, 4), Junction()}));
}

TEST(Statements, AFailedMortgagePayerIsPassedOver) {
  // The refused payer uses up no copy number, so Bob becomes copy 1 in both runs. The remaining
  // payers are still written, unlike the numbered worksheets, where a failure ends the row.
  const Calls rest = Seq({Payer("Bob", "", "", 50, 1), Payer(std::string(1000, 'b'), "", "", 0, 2),
                          Payer("", "Dover", "", 0, 3), Junction()});
  {
    const ConversionRun run = RunSchedule(MortgagePayers(), {{"lxBeginForm", 1}});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.calls, Seq({{Refused(Begin(166))}, rest}));
  }
  {
    const ConversionRun run = RunSchedule(MortgagePayers(), {{"lxWriteStr", 2}});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.calls, Seq({{Begin(166), Str("X", 216, 1), Refused(Str("Ann Lee", 217, 1))},
                              rest}));
  }
}

}  // namespace
}  // namespace lx::test
