// A review report's document in the format its path names: the JSON report
// as it stands, or the page made from it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "review_report.h"

namespace lx::cli {

// False with the reason when the document cannot be made.
bool RenderReport(const nlohmann::json& report, ReportFormat format, std::string& document,
                  std::string& error);

}  // namespace lx::cli
