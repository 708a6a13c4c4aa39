#include "review_worklist.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "conversion_summary.h"
#include "convert/mapping.h"
#include "page_cross_references.h"
#include "report_reading.h"
#include "review_header.h"
#include "review_html.h"
#include "value_unit.h"

namespace lx::cli::review_page {
namespace {

using nlohmann::json;

// Keys of a value that are read from the others, added to the format later:
// the hash leaves them out, so that ticks made before they were added count.
constexpr const char* kDerivedValueKeys[] = {"divisor", "amount", "textMissing"};

// A short, stable hash of the sources: ticks are kept for a return whose
// values are the same, whenever its review was made.
std::string SourcesHash(const json& report) {
  json sources = Member(report, "sources");
  if (sources.is_array()) {
    for (json& source : sources) {
      if (!source.is_object()) continue;
      const auto values = source.find("values");
      if (values == source.end() || !values->is_array()) continue;
      for (json& value : *values)
        if (value.is_object())
          for (const char* key : kDerivedValueKeys) value.erase(key);
    }
  }
  const std::string text = sources.dump(-1, ' ', false, json::error_handler_t::replace);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// A divisor the report gives that the converters use; none for null or any
// other number.
std::optional<uint32_t> KnownDivisor(const json& divisor) {
  const std::optional<int64_t> number = Integer(divisor);
  for (const uint32_t known : kDivisors)
    if (number == known) return known;
  return std::nullopt;
}

// What to retype for one value: the text it names, else the amount in its
// line's unit, else the number stored with its reading in cents.
void WriteWhatToEnter(ReviewPage& page, const json& value) {
  const json& named = Member(value, "namedText");
  const json& read = Member(value, "text");
  const json& text = named.is_string() ? named : read;
  if (text.is_string()) {
    page.Raw("<span class=\"text\">");
    page.Text(Shown(text));
    page.Raw("</span>");
    return;
  }
  const std::optional<int64_t> stored = Integer(Member(value, "value"));
  if (!stored) {
    page.Text(Shown(Member(value, "value")));
    return;
  }
  // A converter reads the field: the amount in the unit of its line.
  if (const std::optional<uint32_t> divisor = KnownDivisor(Member(value, "divisor"))) {
    page.Raw("<span class=\"number\">");
    page.Text(AmountShown(*stored, *divisor));
    page.Raw("</span>");
    if (*divisor != 1) {
      page.Raw(" ");
      page.Small("(stored " + std::to_string(*stored) + ")");
    }
    return;
  }
  if (IsTrue(Member(value, "textMissing"))) {
    page.Raw("<span class=\"number\">");
    page.Text(std::to_string(*stored));
    page.Raw("</span>: the number, or a text that could not be read");
    return;
  }
  if (*stored == 1) {
    page.Raw("ticked ");
    page.Small("stored 1");
    return;
  }
  page.Raw("<span class=\"number\">");
  page.Text(WithSeparators(*stored));
  page.Raw("</span>");
  // No converter tells the unit: many amounts are kept in cents.
  if (*stored >= 10 || *stored <= -10) {
    page.Raw(" as stored <span class=\"cents\">\u2014 ");
    page.Text(AmountShown(*stored, 100));
    page.Raw(" if the return kept cents: check the client's document</span>");
  }
}

// The copy, for a field with more than one value in its form: which of them
// this one is.
std::string CopyWhereMany(const json& values, size_t v) {
  const json& name = Member(values[v], "name");
  const json& field = Member(values[v], "field");
  size_t same = 0;
  for (const json& other : values)
    if (Member(other, "name") == name && Member(other, "field") == field) ++same;
  return same > 1 ? Shown(Member(values[v], "copy")) : "";
}

void WriteWorkRows(ReviewPage& page, const json& source, size_t s, const std::vector<size_t>& rows) {
  const json& values = Items(source, "values");
  // A column with nothing in it is left out.
  bool copies = false;
  for (const size_t v : rows) copies = copies || !CopyWhereMany(values, v).empty();
  page.Raw("<table class=\"work\">\n<thead><tr><th scope=\"col\">Done</th><th scope=\"col\">Field</th>"
           "<th scope=\"col\">Enter</th>");
  if (copies) page.Raw("<th scope=\"col\">Copy</th>");
  page.Raw("</tr></thead>\n<tbody>\n");
  for (const size_t v : rows) {
    const std::string id = ValueId(s, v);
    page.OpenRow(ValueKey(source, values[v]), "st-notRead", "w" + id, id);
    page.OpenCell("Done", "tick");
    page.Raw("<input type=\"checkbox\" id=\"tick-");
    page.Raw(id);
    page.Raw("\" data-tick=\"");
    page.AttributeValue(Shown(Member(source, "index")) + ":" + Shown(Member(values[v], "entry")));
    page.Raw("\"></td>");
    page.OpenCell("Field", "field");
    page.Raw("<label for=\"tick-");
    page.Raw(id);
    page.Raw("\">");
    WriteField(page, values[v]);
    page.Raw("</label></td>");
    page.OpenCell("Enter");
    WriteWhatToEnter(page, values[v]);
    page.Raw("</td>");
    if (copies) page.Cell("Copy", CopyWhereMany(values, v), "num");
    page.Raw("</tr>\n");
  }
  page.Raw("</tbody>\n</table>\n");
}

void WriteNothingToEnter(ReviewPage& page, const json& report, const Counts& counts) {
  if (counts.nothingToEnter == 0) return;
  page.Raw("<details id=\"nothing-to-enter\" data-group>\n<summary>Nothing to enter: ");
  page.Text(Plural(counts.nothingToEnter, "value", "values"));
  page.Raw(" not carried that hold 0 or are marked ");
  page.Text(kUnusedField);
  page.Raw("</summary>\n<table>\n<thead><tr><th scope=\"col\">Form</th><th scope=\"col\">Field</th>"
           "<th scope=\"col\">Stored</th></tr></thead>\n<tbody>\n");
  const json& sources = Items(report, "sources");
  for (size_t s = 0; s < sources.size(); ++s) {
    const json& values = Items(sources[s], "values");
    for (size_t v = 0; v < values.size(); ++v) {
      if (!IsNotCarried(values[v]) || !NothingToEnter(values[v])) continue;
      const std::string id = ValueId(s, v);
      page.OpenRow(ValueKey(sources[s], values[v]), "st-notRead", "n" + id, id);
      page.OpenCell("Form");
      WriteFormName(page, sources[s]);
      page.Raw("</td>");
      page.OpenCell("Field");
      WriteField(page, values[v]);
      page.Raw("</td>");
      page.Cell("Stored", Shown(Member(values[v], "value")), "num");
      page.Raw("</tr>\n");
    }
  }
  page.Raw("</tbody>\n</table>\n</details>\n");
}

// Whether the report gives anything but success (a missing code included).
bool Failed(const json& report) {
  const std::optional<int64_t> code = Integer(Member(Member(report, "result"), "code"));
  return !code || *code != 0;
}

void WriteRetypeCount(ReviewPage& page, const Counts& counts) {
  page.Text(NotCarriedWords(static_cast<int64_t>(counts.toRetype + counts.nothingToEnter),
                            static_cast<int64_t>(counts.nothingToEnter)));
  page.Raw(" <span class=\"left-all\">(<span id=\"left\">");
  page.Text(std::to_string(counts.toRetype));
  page.Raw("</span> left to retype)</span>");
}

// What the worklist opens with, true in every state of the conversion.
void WriteWorklistLead(ReviewPage& page, const json& report, const Counts& counts) {
  page.Raw("<p id=\"worklist-lead\">");
  if (Failed(report) && FindCause(Member(Member(report, "result"), "cause")) != nullptr) {
    page.Raw("Nothing of this return was converted, so there is nothing to retype yet: do what is said "
             "above, then convert it again.");
  } else if (Failed(report)) {
    page.Raw("The conversion failed, so nothing of this return was carried into the host's return. Look "
             "for an undamaged copy of the return and convert that.");
    if (counts.values == 0) page.Raw(" The return's values could not be read, so none is listed here.");
    else page.Raw(" Listed here are the values that no converter read before it failed.");
  } else if (counts.values == 0) {
    page.Raw("The return holds no values to carry.");
  } else if (counts.toRetype == 0) {
    page.Raw("Every value with something to enter was carried or looked at: nothing to retype.");
  } else {
    // The script shows the first sentence and hides the second.
    page.Raw("Enter these values by hand in the host's return, then tick each one off. "
             "<span id=\"ticks-kept\" hidden>The ticks are kept in this browser for this return.</span>"
             "<span id=\"ticks-need-script\">Ticks are kept only with script, which is off for this page: "
             "tick off the printed list instead.</span>");
  }
  page.Raw("</p>\n");
}

}  // namespace

void WriteWorklist(ReviewPage& page, const json& report, const Counts& counts) {
  const json& file = Member(report, "file");
  page.Raw("<main>\n");
  page.Raw(kWorklistPath);
  page.AttributeValue(Shown(Member(file, "path")));
  page.Raw("\" data-size=\"");
  page.AttributeValue(Shown(Member(file, "size")));
  page.Raw("\" data-sources=\"");
  page.Raw(SourcesHash(report));
  page.Raw("\">\n");
  // After a failure the worklist is not all there is to enter: that is said first.
  if (Failed(report)) {
    const bool ran = FindCause(Member(Member(report, "result"), "cause")) == nullptr;
    page.Raw(ran ? "<h2>Nothing was carried</h2>\n" : "<h2>Nothing was converted</h2>\n");
    WriteWorklistLead(page, report, counts);
    // A conversion that did not run has nothing to count.
    page.Raw(ran ? "<p class=\"headline\">" : "<p class=\"headline\" hidden>");
    WriteRetypeCount(page, counts);
    page.Raw("</p>\n");
  } else {
    page.Raw("<h2>");
    WriteRetypeCount(page, counts);
    page.Raw("</h2>\n");
    WriteWorklistLead(page, report, counts);
  }
  page.Raw("<p class=\"tools\"><input type=\"checkbox\" id=\"print-all\"> <label for=\"print-all\">"
           "Print the details too, not only this list</label>"
           " <button type=\"button\" id=\"clear-ticks\" hidden>Clear ticks</button>"
           " <span id=\"clear-ask\" role=\"group\" aria-labelledby=\"clear-question\" hidden>"
           "<span id=\"clear-question\">Clear every tick of this return?</span>"
           " <button type=\"button\" id=\"clear-yes\">Clear them</button>"
           " <button type=\"button\" id=\"clear-no\">Keep them</button></span>"
           " <span id=\"clear-done\" role=\"status\" hidden><span id=\"clear-said\">Ticks cleared.</span>"
           " <button type=\"button\" id=\"clear-undo\">Undo</button></span></p>\n");
  const json& sources = Items(report, "sources");
  for (size_t s = 0; s < sources.size(); ++s) {
    const json& values = Items(sources[s], "values");
    std::vector<size_t> rows;
    for (size_t v = 0; v < values.size(); ++v)
      if (IsNotCarried(values[v]) && !NothingToEnter(values[v])) rows.push_back(v);
    if (rows.empty()) continue;
    page.Raw("<section class=\"form\" data-group data-work>\n<h3>");
    WriteFormName(page, sources[s]);
    page.Raw(" <span class=\"note\">(<span class=\"left\">");
    page.Text(std::to_string(rows.size()));
    page.Raw("</span> of ");
    page.Text(Plural(rows.size(), "value", "values"));
    page.Raw(" left)</span></h3>\n");
    WriteWorkRows(page, sources[s], s, rows);
    page.Raw("</section>\n");
  }
  WriteNothingToEnter(page, report, counts);
  page.Raw("</section>\n");
}

}  // namespace lx::cli::review_page
