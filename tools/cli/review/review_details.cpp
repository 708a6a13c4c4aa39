/*
 * Writes the closing part of the page as three blocks in order: the result's codes, a section per
 * source form and a section per target form. The two sets of tables link to each other: a value's
 * cell finds its writes through targetPositions and FindWrite, and a write's cell finds its values
 * through refs.values. Element ids come from positions in the report's arrays, so the loops here
 * must count as the cross references do. Raw gets only markup and the page's own words; text from
 * the report goes through the other writing calls.
 */
#include "review_details.h"

#include <optional>
#include <string>

#include "report_reading.h"

namespace lx::cli::review_page {
namespace {

using nlohmann::json;

// The codes and rows behind the headline, for support.
void WriteResultDetail(ReviewPage& page, const json& report) {
  const json& result = Member(report, "result");
  const json& schedule = Member(report, "schedule");
  std::string detail = "Result " + Shown(Member(result, "code")) + " " + Shown(Member(result, "hex"));
  if (const json& cause = Member(result, "cause"); cause.is_string()) detail += " (" + Shown(cause) + ")";
  const json& stopped = Member(schedule, "stoppedAt");
  if (stopped.is_object()) {
    detail += "; the schedule's first part stopped at row " + Shown(Member(stopped, "row"));
    // The ends of the list are shown as they stand, so 12, 13, 14 reads as "rows 12 to 14" and a
    // single 12 as "rows 12 to 12".
    const json& skipped = Items(schedule, "skipped");
    if (!skipped.empty())
      detail += ", rows " + Shown(skipped.front()) + " to " + Shown(skipped.back()) + " skipped";
  }
  const json& failedAt = Member(schedule, "failedAt");
  if (failedAt.is_object()) detail += "; it ended at row " + Shown(Member(failedAt, "row"));
  page.Raw("<p class=\"support\" id=\"result-detail\">");
  page.Small(detail);
  page.Raw("</p>\n");
}

// Puts all of a value's targets in one cell, separated by line breaks. The self key lets FindWrite
// prefer the write that lists this very value when several share a line and copy.
void WriteValueTargets(ReviewPage& page, const CrossReferences& refs, const EntryKey& self, const json& value) {
  page.OpenCell("Written to");
  bool first = true;
  for (const json& target : Items(value, "targets")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::string where = " line " + Shown(Member(target, "line")) + " copy " + Shown(Member(target, "copy"));
    const std::optional<int64_t> index = Integer(Member(target, "target"));
    // The report's own target index need not be the target's place in the array, so it is
    // translated first. A missing or unknown index ends at end() and is written as plain text, as
    // there is nothing to link to.
    const auto position = index ? refs.targetPositions.find(*index) : refs.targetPositions.end();
    if (position == refs.targetPositions.end()) {
      page.Text("target " + Shown(Member(target, "target")) + where + " (not in the report)");
      continue;
    }
    const std::string label = refs.targetLabels[position->second] + where;
    const std::optional<int64_t> line = Integer(Member(target, "line"));
    const std::optional<int64_t> copy = Integer(Member(target, "copy"));
    // Both line and copy must be whole numbers for a lookup. Without a matching write the link
    // goes to the target's section instead, so a target at position 2 is linked as "t2".
    const WriteRef* write = line && copy ? FindWrite(refs, position->second, *line, *copy, self) : nullptr;
    page.LinkTo(write ? write->id : "t" + std::to_string(position->second), label);
    if (write && write->otherInstance) page.Raw(" <span class=\"badge other\">other instance</span>");
  }
  page.Raw("</td>");
}

// For notRead the cell holds "not carried" and then the report's word in small print; for written
// the two are the same, so the word stands once. An unknown status shows just the report's word.
void WriteStatusCell(ReviewPage& page, const json& value) {
  page.OpenCell("Status", "status");
  const StatusRow* status = FindStatus(Member(value, "status"));
  if (status != nullptr) page.Raw(status->words);
  // The report's own word, for support, where the page says it otherwise.
  if (status == nullptr || std::string_view(status->words) != status->status) {
    if (status != nullptr) page.Raw(" ");
    page.Small(Shown(Member(value, "status")));
  }
  page.Raw("</td>");
}

void WriteSources(ReviewPage& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"sources\">\n<h3 class=\"part\">Every value of the return and where it went</h3>\n");
  const json& sources = Items(report, "sources");
  if (sources.empty()) page.Raw("<p>The report lists no source forms.</p>\n");
  // s is the form's place in the array and makes the ids; index is the report's own number for the
  // form and makes the lookup key. The two may differ, so one cannot stand in for the other.
  for (size_t s = 0; s < sources.size(); ++s) {
    const json& source = sources[s];
    const json& values = Items(source, "values");
    const std::optional<int64_t> index = Integer(Member(source, "index"));
    page.Raw("<section data-group id=\"s" + std::to_string(s) + "\">\n<h4>");
    WriteFormName(page, source);
    page.Raw(" <span class=\"note\">(");
    page.Text(Plural(values.size(), "value", "values"));
    page.Raw(")</span> ");
    page.Small("form " + Shown(Member(source, "index")) + " of the file, taken: " + Shown(Member(source, "taken")));
    page.Raw("</h4>\n");
    // This branch closes its section itself, as the continue skips the closing markup at the end
    // of the loop.
    if (values.empty()) {
      page.Raw("<p>No values in use.</p>\n</section>\n");
      continue;
    }
    // Columns with nothing in them are left out.
    bool texts = false, written = false;
    // One value with a text or a target keeps the column for the whole table. Headings and cells
    // test the same flags, which keeps every row aligned with its headings.
    for (const json& value : values) {
      texts = texts || !Member(value, "text").is_null() || !Member(value, "namedText").is_null();
      written = written || !Items(value, "targets").empty();
    }
    page.Raw("<table>\n<thead><tr><th scope=\"col\">Field</th><th scope=\"col\">Copy</th>"
             "<th scope=\"col\">Stored</th>");
    if (texts) page.Raw("<th scope=\"col\">Text</th>");
    page.Raw("<th scope=\"col\">Status</th>");
    if (written) page.Raw("<th scope=\"col\">Written to</th>");
    page.Raw("<th scope=\"col\">For support</th></tr></thead>\n<tbody>\n");
    for (size_t v = 0; v < values.size(); ++v) {
      const json& value = values[v];
      const std::string id = ValueId(s, v);
      page.OpenRow(ValueKey(source, value), StatusClass(value), id, id);
      page.OpenCell("Field");
      WriteField(page, value);
      page.Raw("</td>");
      page.Cell("Copy", Shown(Member(value, "copy")), "num");
      page.Cell("Stored", Shown(Member(value, "value")), "num");
      const json& read = Member(value, "text");
      const json& named = Member(value, "namedText");
      // The value's own text wins, and namedText is used only when that is null. An empty string
      // is not null, so it still wins.
      const json& text = read.is_null() ? named : read;
      if (texts) {
        page.OpenCell("Text");
        if (!text.is_null()) {
          page.Raw("<span class=\"text\">");
          page.Text(Shown(text));
          page.Raw("</span>");
        }
        page.Raw("</td>");
      }
      WriteStatusCell(page, value);
      const std::optional<int64_t> entry = Integer(Member(value, "entry"));
      // -1 stands for an index or entry that is not a whole number. The key only chooses among
      // writes at the same line and copy, so such a value can still get its link.
      if (written) WriteValueTargets(page, refs, EntryKey{index.value_or(-1), entry.value_or(-1)}, value);
      page.OpenCell("For support");
      page.Small("entry " + Shown(Member(value, "entry")) + ", field " + Shown(Member(value, "field")) +
                 ", flags " + Shown(Member(value, "flags")));
      page.Raw("</td></tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  page.Raw("</section>\n");
}

// Besides writing the cell, this appends the code and name of each source it finds to key, so the
// caller can open the row only after this call. Sources that are not found add nothing.
void WriteWriteSources(ReviewPage& page, const CrossReferences& refs, const json& write, std::string& key) {
  page.OpenCell("From");
  bool first = true;
  for (const json& from : Items(write, "sources")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::optional<int64_t> source = Integer(Member(from, "source"));
    const std::optional<int64_t> entry = Integer(Member(from, "entry"));
    // A key needs both numbers; if either is missing the result is end(), the same as for a value
    // the report does not list.
    const auto found = source && entry ? refs.values.find(EntryKey{*source, *entry}) : refs.values.end();
    if (found == refs.values.end()) {
      page.Text("form " + Shown(Member(from, "source")) + " entry " + Shown(Member(from, "entry")) +
                " (not in the report)");
      continue;
    }
    page.LinkTo(found->second.id, found->second.label);
    key += " " + found->second.code + " " + found->second.name;
  }
  page.Raw("</td>");
}

void WriteTargets(ReviewPage& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"targets\">\n<h3 class=\"part\">Every line written to the host's return and "
           "the values it came from</h3>\n");
  const json& targets = Items(report, "targets");
  if (targets.empty()) page.Raw("<p>No host form was begun.</p>\n");
  for (size_t t = 0; t < targets.size(); ++t) {
    const json& target = targets[t];
    const json& writes = Items(target, "writes");
    page.Raw("<section data-group id=\"t" + std::to_string(t) + "\">\n<h4>");
    // The label is taken by position without a bounds check, so refs must have been built from
    // this same report.
    page.Text(refs.targetLabels[t]);
    page.Raw(" <span class=\"note\">(");
    page.Raw(IsTrue(Member(target, "ended")) ? "ended" : "<strong>not ended</strong>");
    page.Raw(", ");
    page.Text(Plural(writes.size(), "line", "lines"));
    page.Raw(")</span> ");
    page.Small(TargetDetail(target));
    page.Raw("</h4>\n");
    if (writes.empty()) {
      page.Raw("<p>No lines written.</p>\n</section>\n");
      continue;
    }
    // Columns with nothing in them are left out.
    bool from = false, notes = false;
    for (const json& write : writes) {
      from = from || !Items(write, "sources").empty();
      notes = notes || IsTrue(Member(write, "otherInstance")) || IsTrue(Member(write, "kept"));
    }
    page.Raw("<table>\n<thead><tr><th scope=\"col\">Line</th><th scope=\"col\">Copy</th>"
             "<th scope=\"col\">Written</th>");
    if (from) page.Raw("<th scope=\"col\">From</th>");
    if (notes) page.Raw("<th scope=\"col\">Notes</th>");
    page.Raw("</tr></thead>\n<tbody>\n");
    for (size_t w = 0; w < writes.size(); ++w) {
      const json& write = writes[w];
      const bool other = IsTrue(Member(write, "otherInstance"));
      const bool kept = IsTrue(Member(write, "kept"));
      // The row's cells are written before its key is known: the key names
      // the forms and fields of its sources.
      ReviewPage cells;
      cells.Cell("Line", Shown(Member(write, "line")), "num");
      cells.Cell("Copy", Shown(Member(write, "copy")), "num");
      // A text takes the place of the number when the write has both.
      const json& text = Member(write, "text");
      if (text.is_null()) {
        cells.Cell("Written", Shown(Member(write, "number")), "num");
      } else {
        cells.OpenCell("Written");
        cells.Raw("<span class=\"text\">");
        cells.Text(Shown(text));
        cells.Raw("</span></td>");
      }
      // For a kept write from one value with code A and name B, the key becomes the target's label
      // followed by " written A B kept".
      std::string key = refs.targetLabels[t] + " written";
      if (from) WriteWriteSources(cells, refs, write, key);
      if (notes) cells.OpenCell("Notes");
      // Either badge makes notes true for the whole table, so its markup always lands inside the
      // cell opened above.
      if (other) {
        cells.Raw("<span class=\"badge other\">other instance</span> from triples an earlier selection "
                  "left in place");
        key += " otherInstance";
      }
      if (kept) {
        cells.Raw(other ? "<br>" : "");
        cells.Raw("<span class=\"badge\">kept</span> through a kept value");
        key += " kept";
      }
      if (notes) cells.Raw("</td>");
      // The row opens only now that the key is complete, and then takes the cells collected so
      // far. The id uses the same two positions the cross references link to.
      page.OpenRow(key, other ? "other-instance" : "", WriteId(t, w));
      page.Raw(cells.Take());
      page.Raw("</tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  page.Raw("</section>\n");
}

}  // namespace

// Also closes the main element, so anything meant for the main part of the page must be written
// before this call.
void WriteDetails(ReviewPage& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"details\">\n<h2>Details</h2>\n<p class=\"note\">For checking the conversion "
           "and for support: every value with what became of it (written, looked at, not written, used "
           "only to number forms, or not carried), and every line written. The small print gives the "
           "return's own codes.</p>\n");
  WriteResultDetail(page, report);
  WriteSources(page, report, refs);
  WriteTargets(page, report, refs);
  page.Raw("</section>\n</main>\n");
}

}  // namespace lx::cli::review_page
