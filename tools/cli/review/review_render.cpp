/*
 * Renders the HTML page, or JSON indented by one space with invalid UTF-8 replaced rather than
 * thrown on.
 */
#include "review_render.h"

#include "review_html.h"

namespace lx::cli {

std::string RenderReport(const nlohmann::json& report, ReportFormat format) {
  if (format == ReportFormat::kHtml) return RenderReviewHtml(report);
  return report.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace lx::cli
