// One line on what stopped a return file from being read, and the exit
// status that goes with it, for the commands that read one (inspect, unpack):
// the status a conversion of the same file gives for the same cause.
#pragma once

#include <string>

#include "exit_status.h"
#include "opened_return.h"

namespace lx::cli {

struct ReturnProblem {
  ExitStatus status = ExitStatus::kOk;
  std::string line;  // empty when the return was read to its end
};

ReturnProblem ProblemOf(const OpenedReturn& opened, bool passwordGiven);

}  // namespace lx::cli
