/*
 * Fills CalendarTime through the reentrant C library conversions; for UTC the offset keeps its
 * default of 0.
 */
#include "calendar_time.h"

namespace lx::cli {

CalendarTime LocalTimeOf(std::time_t moment) {
  CalendarTime at;
  localtime_r(&moment, &at.fields);
  at.offsetSeconds = at.fields.tm_gmtoff;
  return at;
}

CalendarTime UtcTimeOf(std::time_t moment) {
  CalendarTime at;
  gmtime_r(&moment, &at.fields);
  return at;
}

}  // namespace lx::cli
