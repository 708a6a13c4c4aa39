/*
 * Turns a parsed JSON report into one HTML string. A few readers (Member, Items, Integer, Shown)
 * make absent or mistyped keys come out as null, an empty array, no number or text, so the writers
 * need no shape checks of their own. RenderReviewHtml first walks the report twice, to count the
 * statuses and to index values and writes by the report's numbers, because the tables link forward
 * as well as back. The Write functions then append to one Page in document order; some close
 * elements that an earlier one opened, so their order is fixed. Element ids come from array
 * positions, which the index and the tables must number alike.
 */
#include "review_html.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "html_text.h"
#include "review_page_assets.h"

namespace lx::cli {
namespace {

using nlohmann::json;

// Compared with the report's own format text in WriteResult. A mismatch only adds a warning; the
// rest of the page is still written.
constexpr char kReportFormat[] = "lximport-report/1";

// ---- Reading the report without trusting its shape ------------------------

const json& Member(const json& object, const char* key) {
  // Static, so the reference stays good after the return. A miss gives null, and null is not an
  // object, so calls can be nested: Member(Member(report, "file"), "path") is null when "file" is
  // missing. A found member is returned by reference into the report, which must outlive it.
  static const json kAbsent;
  if (!object.is_object()) return kAbsent;
  const auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

// A missing key and a value that is not an array both give the empty array, so callers can loop or
// index up to size() without a test.
const json& Items(const json& object, const char* key) {
  static const json kNone = json::array();
  const json& items = Member(object, key);
  return items.is_array() ? items : kNone;
}

// Unsigned is tested first because is_number_integer() is also true for unsigned numbers, and a
// value above the int64_t maximum would change when converted. Such a value gives nullopt, as do a
// string and a float, even 3.0.
std::optional<int64_t> Integer(const json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// A value as a person reads it: a string as itself, a number in its shortest
// exact form (as the reference library writes numbers), nothing for null or
// an absent key, anything else as its JSON text.
std::string Shown(const json& value) {
  switch (value.type()) {
    case json::value_t::string: return value.get_ref<const std::string&>();
    case json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case json::value_t::number_float: {
      const double number = value.get<double>();
      // JSON has no spelling for these, but a json value built in memory can hold them; they are
      // named here before to_chars, which would write "nan" and "inf".
      if (std::isnan(number)) return "NaN";
      if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
      // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
      // so to_chars cannot run out of room and its error code is not looked at.
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      return std::string(buffer, result.ptr);
    }
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::null:
    case json::value_t::discarded: return "";
    // Arrays, objects and binary values. The replace handler puts U+FFFD for bytes that are not
    // UTF-8; the default handler would throw.
    default: return value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// Strict on type: the number 1 and the string "true" count as false, as does an absent key.
bool IsTrue(const json& value) { return value.is_boolean() && value.get<bool>(); }

// ---- What the statuses mean --------------------------------------------------

struct StatusRow {
  // The report's spelling of the status. It is also the key of that status in the report's totals
  // and the data-total mark in the page.
  const char* status;
  const char* rowClass;
  const char* meaning;
};

// The position of a row here is also its index in Counts::byStatus, and the totals list follows
// this order.
constexpr std::array<StatusRow, 4> kStatuses = {{
    {"notRead", "st-notRead", "no converter read it: it was not carried"},
    {"written", "st-written", "a write the host accepted carries it"},
    {"consulted", "st-consulted", "read, but no write carries it"},
    {"selection", "st-selection", "read only to number child forms"},
}};

// The page opens on the values of this status.
constexpr size_t kNotRead = 0;
// Stops the build if the rows are reordered without moving kNotRead, which would make the first
// section list values of another status.
static_assert(std::string_view(kStatuses[kNotRead].status) == "notRead");

// The row of a status the report names; nullptr for any other text, which
// then gets no class of its own.
const StatusRow* FindStatus(const json& status) {
  if (!status.is_string()) return nullptr;
  // The result points into kStatuses itself, not to a copy. CountValues subtracts the array's
  // start from it to get an index, and WriteNotCarried compares it by address.
  for (const StatusRow& row : kStatuses)
    if (status.get_ref<const std::string&>() == row.status) return &row;
  return nullptr;
}

// ---- The cross references between values and writes ------------------------

using EntryKey = std::pair<int64_t, int64_t>;  // source index, entry

// What a target's row needs to link back to a value: the id and label make the link, while code
// and name go into the row's filter key.
struct ValueRef {
  std::string id;
  std::string label;  // "FW2 #1 WAGES"
  std::string code;
  std::string name;
};

// One write as seen from a value's row. The sources let FindWrite tell apart several writes at the
// same line and copy.
struct WriteRef {
  std::string id;
  bool otherInstance = false;
  std::vector<EntryKey> sources;
};

using LineKey = std::tuple<size_t, int64_t, int64_t>;  // target position, line, copy

// Element ids are made from positions in the report, never from its texts,
// so they are unique and safe whatever the report holds; the report's own
// indices only find the positions.
struct CrossReferences {
  // Keyed by the report's own source index and entry, which is how a write names its sources.
  std::map<EntryKey, ValueRef> values;
  // From a target's index in the report to its position in the targets array, from which the ids
  // are made.
  std::map<int64_t, size_t> targetPositions;
  // One label for each target, by position, including targets without a usable index; WriteTargets
  // reads it without a bounds check.
  std::vector<std::string> targetLabels;
  std::map<LineKey, std::vector<WriteRef>> writes;
};

// Code "FW2" with instance 1 gives "FW2 #1"; with a null or absent instance the label is the code
// alone.
std::string SourceLabel(const json& source) {
  std::string label = Shown(Member(source, "code"));
  const json& instance = Member(source, "instance");
  if (!instance.is_null()) label += " #" + Shown(instance);
  return label;
}

// Form 12 with a parent of form 3, copy 2 gives "form 12 under form 3 copy 2"; without a parent
// object and with arg 0 it gives "form 12 arg 0".
std::string TargetLabel(const json& target) {
  std::string label = "form " + Shown(Member(target, "form"));
  const json& parent = Member(target, "parent");
  if (parent.is_object()) {
    label += " under form " + Shown(Member(parent, "form")) + " copy " + Shown(Member(parent, "copy"));
  } else {
    label += " arg " + Shown(Member(target, "arg"));
  }
  return label;
}

// The fourth value of the first source is "s0-v3". WriteSources puts the id on the value's row;
// the not-carried table and the target tables link to it.
std::string ValueId(size_t source, size_t value) {
  return "s" + std::to_string(source) + "-v" + std::to_string(value);
}

std::string WriteId(size_t target, size_t write) {
  return "t" + std::to_string(target) + "-w" + std::to_string(write);
}

// Both halves must count positions as WriteSources and WriteTargets do. An item without usable
// numbers is skipped in the index but still takes up its position, so the ids of those after it
// stay right.
CrossReferences IndexReport(const json& report) {
  CrossReferences refs;
  const json& sources = Items(report, "sources");
  for (size_t s = 0; s < sources.size(); ++s) {
    const std::optional<int64_t> index = Integer(Member(sources[s], "index"));
    if (!index) continue;
    const std::string form = SourceLabel(sources[s]);
    const json& values = Items(sources[s], "values");
    for (size_t v = 0; v < values.size(); ++v) {
      const std::optional<int64_t> entry = Integer(Member(values[v], "entry"));
      if (!entry) continue;
      const json& name = Member(values[v], "name");
      ValueRef ref{ValueId(s, v), form, Shown(Member(sources[s], "code")), Shown(name)};
      // The label continues with the field name, or with the field number when there is no name:
      // "FW2 #1 WAGES" or "FW2 #1 field 7". An empty name is not null and so takes the first form.
      ref.label += name.is_null() ? " field " + Shown(Member(values[v], "field")) : " " + ref.name;
      // emplace keeps the first value when a source index and entry occur twice, so links go to
      // the earlier row.
      refs.values.emplace(EntryKey{*index, *entry}, std::move(ref));
    }
  }
  const json& targets = Items(report, "targets");
  for (size_t t = 0; t < targets.size(); ++t) {
    // Pushed before the index is looked at, so that the labels keep step with the positions even
    // when the target has no integer index.
    refs.targetLabels.push_back(TargetLabel(targets[t]));
    if (const std::optional<int64_t> index = Integer(Member(targets[t], "index")))
      refs.targetPositions.emplace(*index, t);
    const json& writes = Items(targets[t], "writes");
    for (size_t w = 0; w < writes.size(); ++w) {
      const std::optional<int64_t> line = Integer(Member(writes[w], "line"));
      const std::optional<int64_t> copy = Integer(Member(writes[w], "copy"));
      // Without both numbers no value can point at this write. It still gets its row in
      // WriteTargets.
      if (!line || !copy) continue;
      WriteRef ref{WriteId(t, w), IsTrue(Member(writes[w], "otherInstance")), {}};
      for (const json& from : Items(writes[w], "sources")) {
        const std::optional<int64_t> source = Integer(Member(from, "source"));
        const std::optional<int64_t> entry = Integer(Member(from, "entry"));
        if (source && entry) ref.sources.emplace_back(*source, *entry);
      }
      // The same line and copy may be written more than once; the writes stay in report order,
      // which FindWrite's fallback relies on.
      refs.writes[LineKey{t, *line, *copy}].push_back(std::move(ref));
    }
  }
  return refs;
}

// The write a value's target names: the one at that line and copy that lists
// the value among its sources, else the first at that line and copy.
const WriteRef* FindWrite(const CrossReferences& refs, size_t target, int64_t line, int64_t copy,
                          const EntryKey& value) {
  const auto found = refs.writes.find(LineKey{target, line, copy});
  if (found == refs.writes.end()) return nullptr;
  for (const WriteRef& write : found->second)
    for (const EntryKey& source : write.sources)
      if (source == value) return &write;
  // The list has at least one element, since IndexReport creates it only to push a write into it.
  // The pointer is into refs, so it lasts as long as refs is left unchanged.
  return &found->second.front();
}

// ---- Writing the page --------------------------------------------------------

class Page {
 public:
  // Adds its argument unescaped, so it is given only literals, constants, ids made from numbers,
  // and cells another Page has already escaped. Report text goes through Text or Attribute.
  void Raw(std::string_view markup) { out_ += markup; }
  void Text(std::string_view text) { AppendHtmlText(out_, text); }
  void Attribute(std::string_view text) { AppendHtmlAttribute(out_, text); }

  // The text is escaped but cellClass is not; callers pass literals.
  void Cell(const std::string& text, const char* cellClass = nullptr) {
    out_ += cellClass ? std::string("<td class=\"") + cellClass + "\">" : "<td>";
    Text(text);
    out_ += "</td>";
  }

  void Link(const std::string& id, const std::string& text) {
    out_ += "<a href=\"#";
    Attribute(id);
    out_ += "\">";
    Text(text);
    out_ += "</a>";
  }

  // A row the filter box can hide: key holds the words it is found by.
  void OpenRow(const std::string& key, const std::string& rowClass, const std::string& id = {}) {
    // Writes just the opening tag. The caller adds the cells and the closing tag. An empty id or
    // class leaves that attribute out.
    out_ += "<tr";
    if (!id.empty()) {
      out_ += " id=\"";
      Attribute(id);
      out_ += "\"";
    }
    if (!rowClass.empty()) {
      out_ += " class=\"";
      Attribute(rowClass);
      out_ += "\"";
    }
    // The script picks its rows by this attribute and shows a row when each word in the box occurs
    // somewhere in the lowercased key, so a row without it could not be filtered or counted.
    out_ += " data-key=\"";
    Attribute(key);
    out_ += "\">";
  }

  // Moves the text out, so it is the last call made on a Page.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// A value whose status is unknown is counted in values but in no byStatus slot, so the slots can
// add up to less: three values with "written", "notRead" and "other" give 3, 1 and 1.
struct Counts {
  size_t values = 0;
  std::array<size_t, kStatuses.size()> byStatus{};
};

Counts CountValues(const json& report) {
  Counts counts;
  for (const json& source : Items(report, "sources")) {
    for (const json& value : Items(source, "values")) {
      ++counts.values;
      if (const StatusRow* status = FindStatus(Member(value, "status")))
        ++counts.byStatus[static_cast<size_t>(status - kStatuses.data())];
    }
  }
  return counts;
}

// An unknown status gives the empty string, for which OpenRow writes no class.
std::string StatusClass(const json& value) {
  const StatusRow* status = FindStatus(Member(value, "status"));
  return status ? status->rowClass : "";
}

// Gives a key such as "FW2 WAGES notRead", which typing "wages notread" finds, since the script
// ignores case and word order.
std::string ValueKey(const json& source, const json& value) {
  return Shown(Member(source, "code")) + " " + Shown(Member(value, "name")) + " " +
         Shown(Member(value, "status"));
}

void WriteHead(Page& page, const json& report) {
  page.Raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  // Nothing is fetched, no form is sent, and no script runs but the page's own.
  page.Raw("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src '");
  // The hash must match the exact bytes between the script tags, which is why RenderReviewHtml
  // writes kReviewScript there with nothing added around it.
  page.Raw(kReviewScriptHash);
  page.Raw("'; base-uri 'none'; form-action 'none'\">\n");
  page.Raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  page.Text("Conversion review: " + Shown(Member(Member(report, "file"), "path")));
  page.Raw("</title>\n<style>");
  page.Raw(kReviewStyle);
  page.Raw("</style>\n</head>\n<body>\n");
}

// Opens the page's header element, which WriteTotals closes after adding the counts.
void WriteResult(Page& page, const json& report) {
  const json& file = Member(report, "file");
  page.Raw("<header>\n<h1>Conversion review</h1>\n<p id=\"file\">Return <strong>");
  page.Text(Shown(Member(file, "path")));
  page.Raw("</strong>, ");
  page.Text(Shown(Member(file, "size")));
  page.Raw(" bytes, ");
  page.Raw(IsTrue(Member(file, "protected")) ? "protected" : "not protected");
  page.Raw(".</p>\n<p id=\"version\">Saved by ");
  page.Text(Shown(Member(report, "version")));
  page.Raw("</p>\n");

  const json& format = Member(report, "format");
  // The type test has to come first: get_ref throws on a json value that is not a string.
  if (!(format.is_string() && format.get_ref<const std::string&>() == kReportFormat)) {
    page.Raw("<p id=\"format\" class=\"warn\">This page reads reports of the format ");
    page.Raw(kReportFormat);
    page.Raw("; this report gives the format as ");
    page.Text(format.is_null() ? "nothing" : Shown(format));
    page.Raw(": what follows may be incomplete.</p>\n");
  }

  const json& result = Member(report, "result");
  const json& code = Member(result, "code");
  const std::optional<int64_t> number = Integer(code);
  // A missing or non-integer code is treated as a failure, and only an integer 0 as success. Each
  // branch opens the paragraph that the lines below fill and close.
  page.Raw(!number      ? "<p id=\"result\" class=\"failed\">The report gives no result code: "
           : *number != 0 ? "<p id=\"result\" class=\"failed\">The conversion failed: "
                          : "<p id=\"result\">The conversion succeeded: ");
  page.Text(Shown(Member(result, "message")));
  page.Raw(" (result ");
  page.Text(Shown(code));
  page.Raw(", ");
  page.Text(Shown(Member(result, "hex")));
  page.Raw(").</p>\n");

  const json& schedule = Member(report, "schedule");
  const json& stopped = Member(schedule, "stoppedAt");
  if (stopped.is_object()) {
    page.Raw("<p id=\"stopped\" class=\"warn\">The first part of the conversion ended early at row ");
    page.Text(Shown(Member(stopped, "row")));
    page.Raw(" (");
    page.Text(Shown(Member(stopped, "code")));
    page.Raw("): ");
    page.Text(Shown(Member(stopped, "why")));
    page.Raw(". Rows skipped: ");
    std::string skipped;
    // Joins the row numbers, so that 4 and 7 become "4, 7"; an empty or absent list stays empty
    // and is shown as "none".
    for (const json& row : Items(schedule, "skipped")) skipped += (skipped.empty() ? "" : ", ") + Shown(row);
    page.Text(skipped.empty() ? "none" : skipped);
    page.Raw(".</p>\n");
  }
  const json& failedAt = Member(schedule, "failedAt");
  if (failedAt.is_object()) {
    page.Raw("<p id=\"failed-at\" class=\"failed\">The conversion ended at row ");
    page.Text(Shown(Member(failedAt, "row")));
    page.Raw(" (");
    page.Text(Shown(Member(failedAt, "code")));
    page.Raw("), whose converter failed; no later row ran.</p>\n");
  }
}

// The counts are made from the values the page lists, so that they always
// agree with its rows; a report whose own totals say otherwise is told.
void WriteTotals(Page& page, const json& report, const Counts& counts) {
  page.Raw("<ul class=\"totals\" id=\"totals\">\n<li><span class=\"count\" data-total=\"values\">");
  page.Text(std::to_string(counts.values));
  page.Raw("</span> values</li>\n");
  for (size_t i = 0; i < kStatuses.size(); ++i) {
    page.Raw("<li><span class=\"count\" data-total=\"");
    page.Raw(kStatuses[i].status);
    page.Raw("\">");
    page.Text(std::to_string(counts.byStatus[i]));
    page.Raw("</span> <span class=\"status\">");
    page.Raw(kStatuses[i].status);
    page.Raw("</span>: ");
    page.Raw(kStatuses[i].meaning);
    page.Raw("</li>\n");
  }
  page.Raw("</ul>\n");

  const json& totals = Member(report, "totals");
  // Optionals are compared, so a total that is missing or not an integer is nullopt and differs
  // from every count, even 0. A report without totals therefore gets the warning, with nothing
  // after the colon.
  bool agree = Integer(Member(totals, "values")) == std::optional<int64_t>(counts.values);
  for (size_t i = 0; i < kStatuses.size(); ++i)
    agree = agree && Integer(Member(totals, kStatuses[i].status)) == std::optional<int64_t>(counts.byStatus[i]);
  if (!agree) {
    page.Raw("<p id=\"totals-differ\" class=\"warn\">The report's own totals differ from the values it "
             "lists: ");
    page.Text(Shown(totals));
    page.Raw("</p>\n");
  }
  page.Raw("</header>\n");
}

// The bar starts hidden and the script reveals it, so with script off no dead box appears. The
// script finds it by the ids filter-bar, filter and shown, which must match.
void WriteFilterBox(Page& page) {
  page.Raw("<div id=\"filter-bar\" hidden>\n<label for=\"filter\">Filter rows by form code, field name "
           "or status:</label>\n<input id=\"filter\" type=\"search\" autocomplete=\"off\" "
           "spellcheck=\"false\">\n<output id=\"shown\" for=\"filter\"></output>\n</div>\n");
}

// These six headings must stay in step with the six cells of WriteValueCells. Both value tables
// use them, and WriteSources adds three more columns after them.
constexpr char kValueHeadings[] =
    "<th>entry</th><th>field</th><th>name</th><th>copy</th><th>value</th><th>flags</th>";

// The entry links to its row among all the values when entryLink is given.
void WriteValueCells(Page& page, const json& value, const std::string& entryLink = {}) {
  if (entryLink.empty()) {
    page.Cell(Shown(Member(value, "entry")), "num");
  } else {
    page.Raw("<td class=\"num\">");
    page.Link(entryLink, Shown(Member(value, "entry")));
    page.Raw("</td>");
  }
  page.Cell(Shown(Member(value, "field")), "num");
  page.Cell(Shown(Member(value, "name")));
  page.Cell(Shown(Member(value, "copy")), "num");
  page.Cell(Shown(Member(value, "value")), "num");
  page.Cell(Shown(Member(value, "flags")), "num");
}

// Opens the main element, which WriteTargets closes.
void WriteNotCarried(Page& page, const json& report, const Counts& counts) {
  const size_t notRead = counts.byStatus[kNotRead];
  page.Raw("<main>\n<section id=\"not-carried\">\n<h2>Not carried: ");
  page.Text(std::to_string(notRead));
  page.Raw(notRead == 1 ? " value" : " values");
  page.Raw(" no converter read</h2>\n");
  if (notRead == 0) page.Raw("<p>Every value of the return was read.</p>\n");
  const json& sources = Items(report, "sources");
  for (size_t s = 0; s < sources.size(); ++s) {
    const json& values = Items(sources[s], "values");
    // The unread positions are gathered before anything is written, so a source with none gets no
    // section. Positions rather than values are kept because ValueId needs the place in the full
    // array.
    std::vector<size_t> unread;
    for (size_t v = 0; v < values.size(); ++v)
      if (FindStatus(Member(values[v], "status")) == &kStatuses[kNotRead]) unread.push_back(v);
    if (unread.empty()) continue;
    // data-group lets the script hide the whole section, heading included, when the filter leaves
    // none of its rows.
    page.Raw("<section data-group>\n<h3>");
    page.Text(SourceLabel(sources[s]));
    page.Raw(" <span class=\"note\">(taken: ");
    page.Text(Shown(Member(sources[s], "taken")));
    page.Raw(", ");
    page.Text(std::to_string(unread.size()));
    page.Raw(" not read)</span></h3>\n<table>\n<thead><tr>");
    page.Raw(kValueHeadings);
    page.Raw("</tr></thead>\n<tbody>\n");
    for (const size_t v : unread) {
      // No id is given here: the same value's row in WriteSources carries it, and a second element
      // with that id would catch the links meant for that row.
      page.OpenRow(ValueKey(sources[s], values[v]), "st-notRead");
      WriteValueCells(page, values[v], ValueId(s, v));
      page.Raw("</tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  page.Raw("</section>\n");
}

// Writes one cell with a line for each target of the value. The self key is what lets FindWrite
// prefer the write that lists this very value.
void WriteValueTargets(Page& page, const CrossReferences& refs, const EntryKey& self, const json& value) {
  page.Raw("<td>");
  bool first = true;
  for (const json& target : Items(value, "targets")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::string where = " line " + Shown(Member(target, "line")) + " copy " + Shown(Member(target, "copy"));
    const std::optional<int64_t> index = Integer(Member(target, "target"));
    const auto position = index ? refs.targetPositions.find(*index) : refs.targetPositions.end();
    // Covers both a target number that is not an integer and one that IndexReport did not find.
    // The place is then shown as plain text, since there is nothing to link to.
    if (position == refs.targetPositions.end()) {
      page.Text("target " + Shown(Member(target, "target")) + where + " (not in the report)");
      continue;
    }
    const std::string label = refs.targetLabels[position->second] + where;
    const std::optional<int64_t> line = Integer(Member(target, "line"));
    const std::optional<int64_t> copy = Integer(Member(target, "copy"));
    const WriteRef* write = line && copy ? FindWrite(refs, position->second, *line, *copy, self) : nullptr;
    // When no write matches, the link goes to the target's section instead, for example "t2"
    // rather than "t2-w5".
    page.Link(write ? write->id : "t" + std::to_string(position->second), label);
    if (write && write->otherInstance) page.Raw(" <span class=\"badge other\">other instance</span>");
  }
  page.Raw("</td>");
}

void WriteSources(Page& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"sources\">\n<h2>Source forms and where their values went</h2>\n");
  const json& sources = Items(report, "sources");
  if (sources.empty()) page.Raw("<p>The report lists no source forms.</p>\n");
  for (size_t s = 0; s < sources.size(); ++s) {
    const json& source = sources[s];
    const json& values = Items(source, "values");
    const std::optional<int64_t> index = Integer(Member(source, "index"));
    // Sections use "s" and the position, the first half of the ids of their rows. A source without
    // values still gets its section, but no table.
    page.Raw("<section data-group id=\"s" + std::to_string(s) + "\">\n<h3>");
    page.Text(SourceLabel(source));
    page.Raw(" <span class=\"note\">(form ");
    page.Text(Shown(Member(source, "index")));
    page.Raw(" of the file, taken: ");
    page.Text(Shown(Member(source, "taken")));
    page.Raw(", ");
    page.Text(std::to_string(values.size()));
    page.Raw(values.size() == 1 ? " value)" : " values)");
    page.Raw("</span></h3>\n");
    if (values.empty()) {
      page.Raw("<p>No values in use.</p>\n</section>\n");
      continue;
    }
    page.Raw("<table>\n<thead><tr>");
    page.Raw(kValueHeadings);
    page.Raw("<th>text read</th><th>status</th><th>written to</th></tr></thead>\n<tbody>\n");
    for (size_t v = 0; v < values.size(); ++v) {
      const json& value = values[v];
      page.OpenRow(ValueKey(source, value), StatusClass(value), ValueId(s, v));
      WriteValueCells(page, value);
      const json& text = Member(value, "text");
      // Null means an empty cell. An empty string still gets the span, around which the style
      // draws quotation marks, so the two look different.
      if (text.is_null()) {
        page.Raw("<td></td>");
      } else {
        page.Raw("<td><span class=\"text\">");
        page.Text(Shown(text));
        page.Raw("</span></td>");
      }
      page.Cell(Shown(Member(value, "status")), "status");
      const std::optional<int64_t> entry = Integer(Member(value, "entry"));
      // A missing index or entry becomes -1, which matches just a write listing -1 as well;
      // otherwise FindWrite falls back to the first write at that line and copy.
      WriteValueTargets(page, refs, EntryKey{index.value_or(-1), entry.value_or(-1)}, value);
      page.Raw("</tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  page.Raw("</section>\n");
}

// Besides writing the cell, appends the form code and field name of each source it finds to key,
// so that filtering by a field also finds the lines it went to.
void WriteWriteSources(Page& page, const CrossReferences& refs, const json& write, std::string& key) {
  page.Raw("<td>");
  bool first = true;
  for (const json& from : Items(write, "sources")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::optional<int64_t> source = Integer(Member(from, "source"));
    const std::optional<int64_t> entry = Integer(Member(from, "entry"));
    const auto found = source && entry ? refs.values.find(EntryKey{*source, *entry}) : refs.values.end();
    if (found == refs.values.end()) {
      // Nothing is added to key here, because the code and name of such a source are not known.
      page.Text("form " + Shown(Member(from, "source")) + " entry " + Shown(Member(from, "entry")) +
                " (not in the report)");
      continue;
    }
    page.Link(found->second.id, found->second.label);
    key += " " + found->second.code + " " + found->second.name;
  }
  page.Raw("</td>");
}

void WriteTargets(Page& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"targets\">\n<h2>Target forms and the values each line came from</h2>\n");
  const json& targets = Items(report, "targets");
  if (targets.empty()) page.Raw("<p>No target form was begun.</p>\n");
  for (size_t t = 0; t < targets.size(); ++t) {
    const json& target = targets[t];
    const json& writes = Items(target, "writes");
    page.Raw("<section data-group id=\"t" + std::to_string(t) + "\">\n<h3>");
    // The label made by IndexReport from this same report; the position t must mean the same
    // target in both.
    page.Text(refs.targetLabels[t]);
    page.Raw(" <span class=\"note\">(");
    page.Raw(IsTrue(Member(target, "ended")) ? "ended" : "<strong>not ended</strong>");
    page.Raw(", ");
    page.Text(std::to_string(writes.size()));
    page.Raw(writes.size() == 1 ? " write)" : " writes)");
    page.Raw("</span></h3>\n");
    if (writes.empty()) {
      page.Raw("<p>No lines written.</p>\n</section>\n");
      continue;
    }
    page.Raw("<table>\n<thead><tr><th>line</th><th>copy</th><th>written</th><th>from</th><th>notes</th>"
             "</tr></thead>\n<tbody>\n");
    for (size_t w = 0; w < writes.size(); ++w) {
      const json& write = writes[w];
      const bool other = IsTrue(Member(write, "otherInstance"));
      const bool kept = IsTrue(Member(write, "kept"));
      // The row's cells are written before its key is known: the key names
      // the forms and fields of its sources.
      Page cells;
      cells.Cell(Shown(Member(write, "line")), "num");
      cells.Cell(Shown(Member(write, "copy")), "num");
      const json& text = Member(write, "text");
      // A write shows its text if it has one, otherwise its number; an empty text counts as having
      // one.
      if (text.is_null()) {
        cells.Cell(Shown(Member(write, "number")), "num");
      } else {
        cells.Raw("<td><span class=\"text\">");
        cells.Text(Shown(text));
        cells.Raw("</span></td>");
      }
      // The word "written" is added so that filtering by that status shows the writes along with
      // the values.
      std::string key = refs.targetLabels[t] + " written";
      WriteWriteSources(cells, refs, write, key);
      cells.Raw("<td>");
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
      cells.Raw("</td>");
      page.OpenRow(key, other ? "other-instance" : "", WriteId(t, w));
      // Raw is right here because the cells were escaped when they were added to their own Page;
      // escaping them again would show the tags as text.
      page.Raw(cells.Take());
      page.Raw("</tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  // Closes this section and the main element that WriteNotCarried opened.
  page.Raw("</section>\n</main>\n");
}

}  // namespace

// The counts and the index are made before any writing: the totals come ahead of the values they
// count, and the source tables link to target rows further down the page.
std::string RenderReviewHtml(const json& report) {
  const Counts counts = CountValues(report);
  const CrossReferences refs = IndexReport(report);
  Page page;
  WriteHead(page, report);
  WriteResult(page, report);
  WriteTotals(page, report, counts);
  WriteFilterBox(page);
  WriteNotCarried(page, report, counts);
  WriteSources(page, report, refs);
  WriteTargets(page, report, refs);
  // Placed after all the rows because the script looks up its elements as soon as it runs; in the
  // head it would find none of them.
  page.Raw("<script>");
  page.Raw(kReviewScript);
  page.Raw("</script>\n</body>\n</html>\n");
  return page.Take();
}

}  // namespace lx::cli
