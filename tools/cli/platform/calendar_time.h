// A moment as a calendar shows it: in the machine's time zone, with its
// offset from UTC, or in UTC.
#pragma once

#include <ctime>

namespace lx::cli {

struct CalendarTime {
  std::tm fields{};
  long offsetSeconds = 0;  // east of UTC
};

CalendarTime LocalTimeOf(std::time_t moment);
CalendarTime UtcTimeOf(std::time_t moment);

}  // namespace lx::cli
