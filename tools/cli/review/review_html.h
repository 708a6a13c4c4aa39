// The conversion review as one HTML page, from the JSON report of
// `lximport report` (docs/report.md), written for the preparer who finishes
// the return: whose return it is and whether it was converted, then the
// worklist of values not carried, by source form, as they are to be
// retyped, with a box to tick off each; then, as details, every source
// form's values with the lines they were written to and every target form's
// writes with the values they came from. The page is self-contained (inline
// style and script, nothing fetched) and reads and prints with script off;
// the script adds the filter box and keeps the ticks. Printing gives the
// worklist alone unless the page's "print the details too" box is ticked.
//
// Every text of the report comes from the converted file and is treated as
// hostile: it reaches the page escaped, as text, and the page's policy lets
// no script run but its own.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lx::cli {

// Whether a value that was not carried has nothing to retype: a field named
// NOTUSED, or a stored 0 that names no text.
bool NothingToEnter(const nlohmann::json& value);

// Any JSON value gives a page: a key that is missing or of another type than
// the report's shows as absent or as its JSON text. May throw std::bad_alloc.
std::string RenderReviewHtml(const nlohmann::json& report);

// Whether the page is a review page this tool wrote of the return at that
// path (as the report names it): what may be replaced by a new review of the
// same return. The text may be the page's beginning alone, up to past the
// worklist's first tag.
bool IsReviewPageOf(std::string_view page, std::string_view returnPath);

}  // namespace lx::cli
