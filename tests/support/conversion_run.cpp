/*
 * Runs one conversion against a recording host and trace, then gathers what both captured into a
 * ConversionRun.
 */
#include "support/conversion_run.h"

#include "convert/schedule.h"
#include "forms/form_schedule.h"
#include "returnfile/memory_reader.h"
#include "support/recording_trace.h"

namespace lx::test {

ConversionRun RunSchedule(const ReturnBuilder& built, const std::vector<Refusal>& refusals) {
  return RunScheduleOverBody(built.Body(), built.flags(), refusals);
}

ConversionRun RunScheduleOverBody(const std::vector<uint8_t>& body, DataFlags flags,
                                  const std::vector<Refusal>& refusals) {
  RecordingHost host;
  // Set before the run, because the host is called while RunConversion works.
  host.Refuse(refusals);
  RecordingTrace trace;
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  ConversionRun run;
  // A failing result does not return early, so the calls and trace up to that point still reach
  // the test.
  run.result = RunConversion(reader, flags, host.functions(), FormSchedule(), trace);
  run.calls = host.Lines();
  run.trace = trace.lines();
  run.dumps = trace.Starting("Dumping form");
  return run;
}

}  // namespace lx::test
