// Running a test return through the whole conversion and cutting the host
// calls of one target form out of the sequence.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/conversion_run.h"
#include "support/recording_host.h"
#include "support/return_builder.h"

namespace lx::test {

using Calls = std::vector<std::string>;

// The host calls of a conversion of the return; adds a failure unless the
// conversion succeeds.
Calls Converted(const ReturnBuilder& built);

// The carryover form that the junction step writes in every conversion, here
// without a carryover worksheet: it sits between the two parts of the schedule.
Calls Junction();

// The parts one after the other.
Calls Seq(std::initializer_list<Calls> parts);

// The calls of the nth form begun by the call `begin`, through its lxEndForm;
// empty when there is no such form.
Calls FormCalls(const Calls& calls, const std::string& begin, int nth = 1);

}  // namespace lx::test
