// The 90 rows of the form schedule, in their fixed order.
#pragma once

#include <span>

#include "convert/schedule.h"

namespace lx {

std::span<const ScheduleRow> FormSchedule();

}  // namespace lx
