// The review page's head and what the page opens on: whose return and which
// file, whether it was converted (and, when not in whole, what is missing and
// what to do), and the totals of its values.
#pragma once

#include <nlohmann/json.hpp>

#include "report_reading.h"
#include "review_page_writer.h"

namespace lx::cli::review_page {

// How every review page begins: the tool knows its own pages by it.
std::string ReviewPageStart();

// The page's head, titled and printed with whose return it is.
void WriteHead(ReviewPage& page, const nlohmann::json& report);

// Whose return, its file, its outcome and its totals.
void WriteHeader(ReviewPage& page, const nlohmann::json& report, const Counts& counts);

// Why a conversion did not run, and what to do, by the cause the report gives.
struct CauseWords {
  std::string_view cause;
  const char* what;  // after "Nothing was converted: "
  const char* todo;
};

// The words for a cause the report gives; nullptr for any other (a
// conversion that ran and failed among them).
const CauseWords* FindCause(const nlohmann::json& cause);

}  // namespace lx::cli::review_page
