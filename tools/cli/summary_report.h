// The summary `lximport convert` prints after a conversion.
#pragma once

#include <cstdio>
#include <string>

#include "conversion_summary.h"

namespace lx::cli {

void PrintSummary(std::FILE* out, const std::string& returnPath, const ConversionSummary& summary);

}  // namespace lx::cli
