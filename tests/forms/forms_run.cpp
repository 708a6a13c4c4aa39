/*
 * Runs a built return through the conversion and treats the recorded host calls as plain lists of
 * strings to join or cut.
 */
#include "forms_run.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace lx::test {

Calls Converted(const ReturnBuilder& built) {
  const ConversionRun run = RunSchedule(built);
  EXPECT_EQ(run.result, 1) << "the conversion failed";
  return run.calls;
}

Calls Junction() { return {Begin(152), End()}; }

Calls Seq(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Calls FormCalls(const Calls& calls, const std::string& begin, int nth) {
  auto first = calls.begin();
  // Only calls equal to `begin` are counted, so nth = 2 stops at the second one.
  for (int seen = 0; first != calls.end(); ++first) {
    if (*first == begin && ++seen == nth) break;
  }
  if (first == calls.end()) return {};
  const auto last = std::find(first, calls.end(), End());
  // A form that was never ended runs on to the last call.
  return Calls(first, last == calls.end() ? last : last + 1);
}

}  // namespace lx::test
