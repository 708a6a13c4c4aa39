/*
 * Turns a report into JSON text, indented by one space per level and ended by a newline.
 */
#include "review_render.h"

namespace lx::cli {

bool RenderReport(const nlohmann::json& report, ReportFormat format, std::string& document,
                  std::string& error) {
  if (format == ReportFormat::kJson) {
    // With the replace handler, a string that is not valid UTF-8 yields U+FFFD instead of making
    // dump throw.
    document = report.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return true;
  }
  error = "this build cannot write the HTML report yet";
  return false;
}

}  // namespace lx::cli
