// The conversion review as one HTML page, from the JSON report of
// `lximport report` (docs/report.md): what was not carried comes first,
// grouped by source form, then every source form's values with the lines
// they were written to, then every target form's writes with the values they
// came from. The page is self-contained (inline style and script, nothing
// fetched) and reads and prints the same with script off; the script only
// adds the filter box.
//
// Every text of the report comes from the converted file and is treated as
// hostile: it reaches the page escaped, as text, and the page's policy lets
// no script run but its own.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace lx::cli {

// Any JSON value gives a page: a key that is missing or of another type than
// the report's shows as absent or as its JSON text. May throw std::bad_alloc.
std::string RenderReviewHtml(const nlohmann::json& report);

}  // namespace lx::cli
