// The statuses of a return's values, counted from the conversion that writes
// the output: what a batch's results line carries as the return's totals when
// no review is written. The value statuses alone, without the review's
// detail: one byte per entry and, for the lookups not yet carried into a
// write, only which entries they were.
#pragma once

#include "value_statuses.h"

namespace lx::cli {

class ValueCounter final : public ValueStatuses {};

}  // namespace lx::cli
