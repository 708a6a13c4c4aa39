// The review page's worklist: the values not carried, by source form, as
// they are to be retyped, each with a box to tick it off; the ticks are kept
// by the page's script for a return with the same values.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "report_reading.h"
#include "review_page_writer.h"

namespace lx::cli::review_page {

// How the worklist's element begins: the return's path follows, as an
// attribute, and names the return the page reviews.
inline constexpr std::string_view kWorklistPath = "<section id=\"worklist\" data-path=\"";

// Opens the page's main part with the worklist.
void WriteWorklist(ReviewPage& page, const nlohmann::json& report, const Counts& counts);

}  // namespace lx::cli::review_page
