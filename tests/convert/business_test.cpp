// The business schedule run through the whole schedule: the CEZX pass-over and
// the counter of form 7.
#include <gtest/gtest.h>

#include <optional>

#include "convert/schedule_lines.h"
#include "support/conversion_run.h"
#include "support/return_builder.h"

namespace lx::test {
namespace {

// An absent CEZX and a stored 0 both let the schedule convert; 1 and -5 show that either sign
// passes it over.
TEST(BusinessSchedule, IsPassedOverOnlyForANonzeroCezx) {
  const struct {
    std::optional<int32_t> cezx;
    bool converted;
  } cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {-5, false}};
  for (const auto& c : cases) {
    ReturnBuilder built;
    // A reference into the builder, so the CEZX added below lands in the same form.
    FormBuilder& schedule = built.Form("FSCHC")
                                .Text("A       ", "Bakery")
                                .Number("L33B    ", 1)
                                .Number("L41     ", 1500)
                                .Number("CFOASUS ", -20);
    // Left out for nullopt, so that a missing entry is tried apart from a stored 0.
    if (c.cezx) schedule.Number("CEZX    ", *c.cezx);
    const ConversionRun run = RunSchedule(built);
    EXPECT_EQ(run.result, 1);
    const Lines form7 = {Begin(7), Str("Bakery", 543, 1), Str("X", 552, 1), Num(1500, 565, 1),
                         Num(-20, 567, 1), End()};
    // A passed-over schedule leaves not even a Begin or End, only the junction's calls; 12345 in a
    // failure message means CEZX was absent.
    EXPECT_EQ(run.calls, Concat({c.converted ? form7 : Lines{}, Junction()}))
        << c.cezx.value_or(12345);
  }
}

// The second and third forms get copies 1 and 2, so the counter moves only for converted
// schedules.
TEST(BusinessSchedule, APassedOverScheduleTakesNoCopyNumber) {
  ReturnBuilder built;
  built.Form("FSCHC").Number("CEZX    ", 1).Text("A       ", "Short");
  built.Form("FSCHC").Text("A       ", "Full");
  built.Form("FSCHC").Text("A       ", "Second");
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.calls, Concat({{Begin(7), Str("Full", 543, 1), End()},
                               {Begin(7), Str("Second", 543, 2), End()},
                               Junction()}));
  // Three FSCHC lines for two converted forms: the passed-over one is dumped too.
  EXPECT_EQ(run.dumps, (Lines{"Dumping form:FSCHC", "Dumping form:FSCHC", "Dumping form:FSCHC",
                              "Dumping form:FSCHA13"}));
}

}  // namespace
}  // namespace lx::test
