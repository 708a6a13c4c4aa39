// Additional taxes and other forms: taxpayer and spouse copies of one target
// form, numbered instances and forms converted by their first instance only.
#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(OtherTaxes, BothAdditionalTaxFormsWriteTheirOwnLines) {
  const char* const fields[] = {"TOTXSC  ", "RTOTXSC ", "ETOTXSC ", "MTOTXSC ",
                                "L4      ", "EDTAX   ", "XSCTAX  ", "RXSCTAX ",
                                "EXSCTAX ", "MXSCTAX ", "HXSCTAX ", "HTOTXSC "};
  ReturnBuilder r;
  // Both references are used after both forms exist, so a later r.Form call must leave earlier
  // references valid. The spouse form is created first, yet the taxpayer form is expected first.
  FormBuilder& spouse = r.Form("F5329S");
  FormBuilder& taxpayer = r.Form("F5329T");
  int value = 1;
  for (const char* field : fields) {
    taxpayer.Number(field, value);
    // The offset of 100 tells the two forms apart: TOTXSC is 1 for the taxpayer and 101 for the
    // spouse. Each spouse line is the taxpayer line minus 12, as 296 and 284 for TOTXSC.
    spouse.Number(field, 100 + value);
    ++value;
  }
  r.Form("F5329T").Number("TOTXSC  ", 999);  // a second instance is not converted
  EXPECT_EQ(Converted(r),
            Seq({Junction(),
                 {Begin(40), Num(1, 296, 1), Num(2, 288, 1), Num(3, 285, 1), Num(4, 287, 1),
                  Num(5, 289, 1), Num(6, 290, 1), Num(7, 295, 1), Num(8, 294, 1), Num(9, 291, 1),
                  Num(10, 293, 1), Num(11, 292, 1), Num(12, 286, 1), End()},
                 {Begin(40), Num(101, 284, 2), Num(102, 276, 2), Num(103, 273, 2),
                  Num(104, 275, 2), Num(105, 277, 2), Num(106, 278, 2), Num(107, 283, 2),
                  Num(108, 282, 2), Num(109, 279, 2), Num(110, 281, 2), Num(111, 280, 2),
                  Num(112, 274, 2), End()}}));
}

TEST(OtherTaxes, SpouseOnlyHouseholdScheduleIsCopy2Alone) {
  ReturnBuilder r;
  r.Form("FSCHHS").Text("EIN     ", "33-3333333").Number("L1      ", 2500);
  EXPECT_EQ(Converted(r),
            Seq({Junction(), {Begin(133), Str("33-3333333", 580, 2), Num(2500, 581, 2), End()}}));
}

TEST(OtherTaxes, NumberedAndSingleForms) {
  ReturnBuilder r;
  // These amounts are texts and pass through as they are, without scaling. The instances are
  // numbered in the order added, so the one with L2 and L3 becomes copy 4.
  for (const char* amount : {"10", "20", "30"}) r.Form("FNONCASH").Text("L1      ", amount);
  r.Form("FNONCASH").Text("L2      ", "car").Text("L3      ", "2005");
  r.Form("F8814").Text("AA      ", "Kid").Text("B       ", "123");
  r.Form("F8814").Text("AC      ", "Kid2").Text("AD      ", "4");
  // A474 and L14XN are flags and become X, whereas L25 and L19 keep their text.
  r.Form("FTDFP1").Number("A474    ", 1).Text("L25     ", "a").Number("L14XN   ", 1).Text(
      "L19     ", "z");
  r.Form("F25553S").Number("L44     ", 44).Number("L46     ", 46);
  r.Form("F25553T").Number("L46     ", 6);
  r.Form("FSCHHT").Text("EIN     ", "44-4").Number("L1      ", 1);
  r.Form("FSSINCW").Number("SSTP    ", 1).Number("SSSP    ", 2).Number("RRTP    ", 3).Number(
      "RRSP    ", 4);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(111), Num(6, 265, 1), End(),
                  Begin(111), Num(44, 262, 2), Num(46, 263, 2), End(),
                  Begin(125), Str("X", 609, 1), Str("a", 600, 1), Str("X", 605, 1),
                  Str("z", 604, 1), End(),
                  Begin(49), Str("Kid", 329, 1), Str("123", 333, 1), End(),
                  Begin(49), Str("Kid2", 330, 2), Str("4", 332, 2), End()},
                 Junction(),
                 {Begin(133), Str("44-4", 582, 1), Num(1, 583, 1), End(),
                  Begin(71), Num(1, 599, 1), Num(2, 598, 1), Num(3, 597, 1), Num(4, 596, 1),
                  End(),
                  Begin(208), Str("10", 538, 1), End(),
                  Begin(208), Str("20", 538, 2), End(),
                  Begin(208), Str("30", 538, 3), End(),
                  Begin(208), Str("car", 537, 4), Str("2005", 536, 4), End()}}));
}

}  // namespace
}  // namespace lx::test
