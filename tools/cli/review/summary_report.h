// The summary `lximport convert` and `lximport report` print after a
// conversion: one line of value counts, and with details the per-form table
// before it.
#pragma once

#include <cstdio>
#include <string>

#include "conversion_summary.h"

namespace lx::cli {

void PrintSummary(std::FILE* out, const std::string& returnPath, const ConversionSummary& summary,
                  bool details);

}  // namespace lx::cli
