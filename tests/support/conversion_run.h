// Runs a test return through the conversion in-process: RunConversion with
// the real FormSchedule over the body our writer makes, the recording host
// and a recording trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "support/recording_host.h"
#include "support/return_builder.h"

namespace lx::test {

struct ConversionRun {
  int result = 0;                  // RunConversion's result
  std::vector<std::string> calls;  // the host calls, rendered by Render
  std::vector<std::string> trace;  // every trace entry
  std::vector<std::string> dumps;  // only the "Dumping form" texts of the trace
};

ConversionRun RunSchedule(const ReturnBuilder& built, const std::vector<Refusal>& refusals = {});
// The same over any body, e.g. one that cannot be parsed.
ConversionRun RunScheduleOverBody(const std::vector<uint8_t>& body, DataFlags flags,
                                  const std::vector<Refusal>& refusals = {});

}  // namespace lx::test
