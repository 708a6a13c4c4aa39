/*
 * Formats one moment as a timestamp, either the current local time or the one fixed by the
 * environment, in UTC.
 */
#include "made_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "calendar_time.h"

namespace lx::cli {

std::string MadeNow() {
  std::time_t now = std::time(nullptr);
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long fixed = epoch != nullptr ? std::strtoll(epoch, &end, 10) : 0;
  // An empty value or one with trailing characters is ignored and the clock is used. The null test
  // comes first because end stays null when strtoll is not called.
  const bool reproducible = epoch != nullptr && *epoch != '\0' && *end == '\0';
  if (reproducible) now = static_cast<std::time_t>(fixed);
  const CalendarTime at = reproducible ? UtcTimeOf(now) : LocalTimeOf(now);
  // RFC 3339, the offset as +hh:mm (strftime's %z is +hhmm, or a zone's
  // name on Windows).
  const long offset = at.offsetSeconds < 0 ? -at.offsetSeconds : at.offsetSeconds;
  char text[64];
  // The sign is printed apart from the absolute offset: -12600 seconds gives -03:30. tm_year
  // counts from 1900 and tm_mon from 0.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", at.fields.tm_year + 1900,
                at.fields.tm_mon + 1, at.fields.tm_mday, at.fields.tm_hour, at.fields.tm_min, at.fields.tm_sec,
                at.offsetSeconds < 0 ? '-' : '+', static_cast<int>(offset / 3600 % 100),
                static_cast<int>(offset / 60 % 60));
  return text;
}

}  // namespace lx::cli
