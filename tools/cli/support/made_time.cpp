#include "made_time.h"

#include <cstdlib>
#include <ctime>

namespace lx::cli {

std::string MadeNow() {
  std::time_t now = std::time(nullptr);
  std::tm at{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long fixed = epoch != nullptr ? std::strtoll(epoch, &end, 10) : 0;
  if (epoch != nullptr && *epoch != '\0' && *end == '\0') {
    now = static_cast<std::time_t>(fixed);
    gmtime_r(&now, &at);
  } else {
    localtime_r(&now, &at);
  }
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &at);
  // strftime's offset is +hhmm; RFC 3339 wants +hh:mm.
  std::string made(text);
  if (made.size() >= 5) made.insert(made.size() - 2, ":");
  return made;
}

}  // namespace lx::cli
