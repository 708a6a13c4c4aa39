#include "calendar_time.h"

namespace lx::cli {

CalendarTime LocalTimeOf(std::time_t moment) {
  CalendarTime at;
  localtime_s(&at.fields, &moment);
  // The local fields read as if they were UTC, less the moment itself.
  std::tm copy = at.fields;
  at.offsetSeconds = static_cast<long>(_mkgmtime(&copy) - moment);
  return at;
}

CalendarTime UtcTimeOf(std::time_t moment) {
  CalendarTime at;
  gmtime_s(&at.fields, &moment);
  return at;
}

}  // namespace lx::cli
