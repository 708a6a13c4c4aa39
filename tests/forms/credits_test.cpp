// Credit forms: the care providers, health coverage of taxpayer and spouse,
// numbered adoption forms and the single-line mappings.
#include <gtest/gtest.h>

#include "forms_run.h"

namespace lx::test {
namespace {

TEST(Credits, CareProvidersAtCopies1To4) {
  ReturnBuilder r;
  FormBuilder& f = r.Form("F2441");
  f.Text("L1A     ", "Copy zero", 0);  // never read
  f.Text("L1A     ", "Kids Inc", 1).Text("L1B     ", "1 Elm", 1).Text("L1B2    ", "Troy", 1);
  f.Text("L1C     ", "11-1111111", 1).Number("L1D     ", 150, 1);
  f.Text("L1B2    ", "Utica", 2).Number("L1D     ", 99999, 3);
  f.Text("L1A     ", "Gran", 4).Text("L1B     ", "9 Oak", 4).Text("L1C     ", "22-2", 4);
  f.Number("L1D     ", 20000, 4);
  // Amounts arrive divided by 100: 150 becomes 1.5 and 99999 becomes 999.99.
  EXPECT_EQ(Converted(r),
            Seq({{Begin(95), Str("Kids Inc", 258, 1), Str("1 Elm", 246, 1), Str("Troy", 247, 1),
                  Str("11-1111111", 254, 1), Num(1.5, 242, 1),
                  Str("Utica", 249, 1),
                  Num(999.99, 244, 1),
                  Str("Gran", 261, 1), Str("9 Oak", 252, 1), Str("22-2", 257, 1),
                  Num(200, 245, 1), End()},
                 Junction()}));
}

TEST(Credits, CreditFormsInScheduleOrder) {
  ReturnBuilder r;
  // The spouse form is added before the taxpayer form, yet F8885T is expected first as copy 1 and
  // F8885S second as copy 2, so neither order nor copy number follows insertion.
  r.Form("F8885S").Number("CREDIT  ", 52);
  r.Form("F8885T").Number("CREDIT  ", 53);
  r.Form("F4136").Number("L9      ", 9);
  r.Form("FWCHTXCR").Number("L13     ", 13);
  r.Form("F8396").Number("L16     ", 16).Number("L18     ", 18).Number("L19     ", 19);
  r.Form("F8396").Number("L16     ", 1);  // only the first instance is converted
  r.Form("F8839").Number("L13K    ", 1).Number("L13T    ", 5);
  // A second F8839 becomes a second form 157 whose lines carry copy 2, unlike the second F8396
  // above.
  r.Form("F8839").Number("L13M    ", 2).Number("L13O    ", 3).Number("L13Q    ", 4);
  r.Form("F8812").Number("L13     ", 8812);
  EXPECT_EQ(Converted(r),
            Seq({{Begin(178), Num(13, 84, 1), End(),
                  Begin(74), Num(9, 266, 1), End(),
                  Begin(207), Num(53, 353, 1), End(),
                  Begin(207), Num(52, 352, 2), End(),
                  Begin(143), Num(16, 325, 1), Num(18, 324, 1), Num(19, 326, 1), End()},
                 Junction(),
                 {Begin(157), Num(1, 347, 1), Num(5, 351, 1), End(),
                  Begin(157), Num(2, 348, 2), Num(3, 349, 2), Num(4, 350, 2), End(),
                  Begin(160), Num(8812, 328, 1), End()}}));
}

}  // namespace
}  // namespace lx::test
