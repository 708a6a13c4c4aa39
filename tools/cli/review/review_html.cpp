/*
 * Builds the review page from the report and later recognises a page so built. Counts and cross
 * references are taken from the report first; the head, header, worklist and details are then
 * appended in that order to one writer, whose text is handed out at the end. Recognition needs no
 * JSON: it compares the page's start and searches for the return's path as an escaped attribute.
 */
#include "review_html.h"

#include "html_text.h"
#include "page_cross_references.h"
#include "page_writer.h"
#include "report_reading.h"
#include "review_details.h"
#include "review_header.h"
#include "review_page_assets.h"
#include "review_page_writer.h"
#include "review_worklist.h"

namespace lx::cli {

using nlohmann::json;

std::string RenderReviewHtml(const json& report) {
  using namespace review_page;
  // The header and the worklist are given this same count, so the totals at the top and the work
  // listed below cannot come from two different reckonings.
  const Counts counts = CountValues(report);
  const CrossReferences refs = IndexReport(report);
  ReviewPage page;
  WriteHead(page, report);
  WriteHeader(page, report, counts);
  WriteWorklist(page, report, counts);
  WriteDetails(page, report, refs);
  // The script comes last because it runs as soon as the browser reaches it and looks up the
  // filter box, the worklist and the buttons by id at once; placed earlier, it would find null for
  // elements not yet parsed.
  EndPage(page, kReviewScript);
  return page.Take();
}

bool IsReviewPageOf(std::string_view page, std::string_view returnPath) {
  // A file that merely quotes the attribute somewhere in its text is turned away here, as is a
  // text shorter than the start itself.
  if (!page.starts_with(review_page::ReviewPageStart())) return false;
  std::string attribute(review_page::kWorklistPath);
  AppendHtmlAttribute(attribute, returnPath);
  // The closing quote makes the match cover the whole path: without it, a page of /a/2005.ret2
  // would also match the return /a/2005.ret. The path is escaped before the search, so a name with
  // an ampersand is compared in its escaped form. A beginning cut off before this attribute gives
  // false.
  attribute += '"';
  return page.find(attribute) != std::string_view::npos;
}

}  // namespace lx::cli
