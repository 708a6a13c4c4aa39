// A review report's document in the format its path names: the JSON report
// as it stands, or the page made from it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "review_report.h"

namespace lx::cli {

// Throws std::bad_alloc when memory runs out.
std::string RenderReport(const nlohmann::json& report, ReportFormat format);

}  // namespace lx::cli
