// The review page's details, for checking a conversion and for support:
// every value of the return with what became of it, and every line written
// with the values it came from, linked both ways.
#pragma once

#include <nlohmann/json.hpp>

#include "page_cross_references.h"
#include "review_page_writer.h"

namespace lx::cli::review_page {

// The details, and the end of the page's main part.
void WriteDetails(ReviewPage& page, const nlohmann::json& report, const CrossReferences& refs);

}  // namespace lx::cli::review_page
