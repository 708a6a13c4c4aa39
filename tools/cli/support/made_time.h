// When a report or a page was made, as RFC 3339 local time with its offset.
// Under SOURCE_DATE_EPOCH, that moment in UTC, so that what is made at
// different times, or in different time zones, compares byte for byte.
#pragma once

#include <string>

namespace lx::cli {

std::string MadeNow();

}  // namespace lx::cli
