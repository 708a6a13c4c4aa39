#include "review_html.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion_summary.h"
#include "convert/mapping.h"
#include "convert/schedule.h"
#include "form_titles.h"
#include "forms/form_schedule.h"
#include "html_text.h"
#include "review_page_assets.h"
#include "schedule_stop.h"
#include "value_unit.h"

namespace lx::cli {
namespace {

using nlohmann::json;

constexpr char kReportFormat[] = "lximport-report/1";

// How every review page begins: IsReviewPageOf knows the tool's own pages by it.
constexpr std::string_view kReviewPageStart =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"generator\" content=\"lximport report\">\n";
constexpr std::string_view kWorklistPath = "<section id=\"worklist\" data-path=\"";

// ---- Reading the report without trusting its shape ------------------------

const json& Member(const json& object, const char* key) {
  static const json kAbsent;
  if (!object.is_object()) return kAbsent;
  const auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

const json& Items(const json& object, const char* key) {
  static const json kNone = json::array();
  const json& items = Member(object, key);
  return items.is_array() ? items : kNone;
}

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
      if (std::isnan(number)) return "NaN";
      if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      return std::string(buffer, result.ptr);
    }
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::null:
    case json::value_t::discarded: return "";
    default: return value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

bool IsTrue(const json& value) { return value.is_boolean() && value.get<bool>(); }

bool IsString(const json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// ---- What the statuses mean --------------------------------------------------

struct StatusRow {
  const char* status;
  const char* rowClass;
  const char* words;    // what the page calls it
  const char* meaning;  // the totals' explanation
};

constexpr std::array<StatusRow, 4> kStatuses = {{
    {"notRead", "st-notRead", "not carried", "no converter read them"},
    {"written", "st-written", "written", "carried into the host's return"},
    {"consulted", "st-consulted", "looked at, not written", "read, but no line carries them"},
    {"selection", "st-selection", "used only to number forms", "read only to number child forms"},
}};

// The worklist is made of the values of this status.
constexpr size_t kNotRead = 0;
static_assert(std::string_view(kStatuses[kNotRead].status) == "notRead");

// The row of a status the report names; nullptr for any other text, which
// then gets no class of its own.
const StatusRow* FindStatus(const json& status) {
  if (!status.is_string()) return nullptr;
  for (const StatusRow& row : kStatuses)
    if (status.get_ref<const std::string&>() == row.status) return &row;
  return nullptr;
}

bool IsNotCarried(const json& value) { return FindStatus(Member(value, "status")) == &kStatuses[kNotRead]; }

}  // namespace

bool NothingToEnter(const json& value) {
  const json& name = Member(value, "name");
  return NothingToEnter(name.is_string() ? std::optional<std::string>(name.get<std::string>()) : std::nullopt,
                        Integer(Member(value, "value")), Member(value, "namedText").is_string());
}

namespace {

// ---- The cross references between values and writes ------------------------

using EntryKey = std::pair<int64_t, int64_t>;  // source index, entry

struct ValueRef {
  std::string id;
  std::string label;  // "FW2 #1 WAGES"
  std::string code;
  std::string name;
};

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
  std::map<EntryKey, ValueRef> values;
  std::map<int64_t, size_t> targetPositions;
  std::vector<std::string> targetLabels;
  std::map<LineKey, std::vector<WriteRef>> writes;
};

std::string SourceLabel(const json& source) {
  std::string label = Shown(Member(source, "code"));
  const json& instance = Member(source, "instance");
  if (!instance.is_null()) label += " #" + Shown(instance);
  return label;
}

std::string TargetLabel(const json& target) { return "host form " + Shown(Member(target, "form")); }

// How a target form was begun, for support.
std::string TargetDetail(const json& target) {
  const json& parent = Member(target, "parent");
  if (parent.is_object())
    return "under form " + Shown(Member(parent, "form")) + " copy " + Shown(Member(parent, "copy"));
  return "arg " + Shown(Member(target, "arg"));
}

std::string ValueId(size_t source, size_t value) {
  return "s" + std::to_string(source) + "-v" + std::to_string(value);
}

std::string WriteId(size_t target, size_t write) {
  return "t" + std::to_string(target) + "-w" + std::to_string(write);
}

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
      ref.label += name.is_null() ? " field " + Shown(Member(values[v], "field")) : " " + ref.name;
      refs.values.emplace(EntryKey{*index, *entry}, std::move(ref));
    }
  }
  const json& targets = Items(report, "targets");
  for (size_t t = 0; t < targets.size(); ++t) {
    refs.targetLabels.push_back(TargetLabel(targets[t]));
    if (const std::optional<int64_t> index = Integer(Member(targets[t], "index")))
      refs.targetPositions.emplace(*index, t);
    const json& writes = Items(targets[t], "writes");
    for (size_t w = 0; w < writes.size(); ++w) {
      const std::optional<int64_t> line = Integer(Member(writes[w], "line"));
      const std::optional<int64_t> copy = Integer(Member(writes[w], "copy"));
      if (!line || !copy) continue;
      WriteRef ref{WriteId(t, w), IsTrue(Member(writes[w], "otherInstance")), {}};
      for (const json& from : Items(writes[w], "sources")) {
        const std::optional<int64_t> source = Integer(Member(from, "source"));
        const std::optional<int64_t> entry = Integer(Member(from, "entry"));
        if (source && entry) ref.sources.emplace_back(*source, *entry);
      }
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
  return &found->second.front();
}

// ---- Writing the page --------------------------------------------------------

class Page {
 public:
  void Raw(std::string_view markup) { out_ += markup; }
  void Text(std::string_view text) { AppendHtmlText(out_, text); }
  void Attribute(std::string_view text) { AppendHtmlAttribute(out_, text); }
  void CssString(std::string_view text) { AppendCssString(out_, text); }

  // A cell with the label that small screens show beside its content.
  void OpenCell(const char* label, const char* cellClass = nullptr) {
    out_ += "<td data-label=\"";
    out_ += label;
    out_ += "\"";
    if (cellClass) {
      out_ += " class=\"";
      out_ += cellClass;
      out_ += "\"";
    }
    out_ += ">";
  }

  void Cell(const char* label, const std::string& text, const char* cellClass = nullptr) {
    OpenCell(label, cellClass);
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

  void Small(const std::string& text) {
    out_ += "<small class=\"code\">";
    Text(text);
    out_ += "</small>";
  }

  // A row the filter box can hide: key holds the words it is found by;
  // value names the value it shows, so that the count is of values.
  void OpenRow(const std::string& key, const std::string& rowClass, const std::string& id = {},
               const std::string& value = {}) {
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
    if (!value.empty()) {
      out_ += " data-value=\"";
      Attribute(value);
      out_ += "\"";
    }
    out_ += " data-key=\"";
    Attribute(key);
    out_ += "\">";
  }

  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

struct Counts {
  size_t values = 0;
  std::array<size_t, kStatuses.size()> byStatus{};
  size_t toRetype = 0;
  size_t nothingToEnter = 0;
};

Counts CountValues(const json& report) {
  Counts counts;
  for (const json& source : Items(report, "sources")) {
    for (const json& value : Items(source, "values")) {
      ++counts.values;
      if (const StatusRow* status = FindStatus(Member(value, "status")))
        ++counts.byStatus[static_cast<size_t>(status - kStatuses.data())];
      if (!IsNotCarried(value)) continue;
      ++(NothingToEnter(value) ? counts.nothingToEnter : counts.toRetype);
    }
  }
  return counts;
}

std::string StatusClass(const json& value) {
  const StatusRow* status = FindStatus(Member(value, "status"));
  return status ? status->rowClass : "";
}

// The words a row is found by: its form's code and title, the field, the
// status both as the page says it and as the report does.
std::string ValueKey(const json& source, const json& value) {
  const std::string code = Shown(Member(source, "code"));
  std::string key = code;
  if (const FormTitle* title = FindFormTitle(code)) key += " " + std::string(title->title);
  key += " " + Shown(Member(value, "name")) + " " + Shown(Member(value, "status"));
  if (const StatusRow* status = FindStatus(Member(value, "status"))) key += std::string(" ") + status->words;
  return key;
}

// The form as a preparer knows it: its title and instance, the code small
// beside it; a code without a title stands alone.
void WriteFormName(Page& page, const json& source) {
  const std::string code = Shown(Member(source, "code"));
  const FormTitle* title = FindFormTitle(code);
  const json& instance = Member(source, "instance");
  if (title != nullptr && !title->title.empty()) {
    page.Raw("<span class=\"title\">");
    page.Text(title->title);
    if (!instance.is_null()) page.Text(" #" + Shown(instance));
    page.Raw("</span> ");
    page.Small(code);
  } else {
    page.Raw("<span class=\"title\">");
    page.Text(code.empty() ? "(a form without a code)" : code);
    if (!instance.is_null()) page.Text(" #" + Shown(instance));
    page.Raw("</span>");
  }
}

// "2026-04-01T09:30:00+02:00" as "2026-04-01 09:30 (+02:00)"; anything else
// as it stands.
std::string MadeShown(const json& made) {
  const std::string text = Shown(made);
  if (text.size() < 25 || text[10] != 'T') return text;
  return text.substr(0, 10) + " " + text.substr(11, 5) + " (UTC" + text.substr(19) + ")";
}

struct Identity {
  std::string name;     // empty: the return names nobody
  std::string spouse;
  std::string idLast4;
  std::string file;
  std::string made;
};

Identity IdentityOf(const json& report) {
  const json& taxpayer = Member(report, "taxpayer");
  return {Shown(Member(taxpayer, "name")), Shown(Member(taxpayer, "spouse")),
          Shown(Member(taxpayer, "idLast4")), Shown(Member(Member(report, "file"), "path")),
          MadeShown(Member(report, "made"))};
}

// Whose return and which file, as the tab and every printed page name it:
// among many open reviews, the client is what a preparer looks for.
std::string WhoseFile(const Identity& identity) {
  std::string whose = identity.name.empty() ? "Return of an unnamed filer" : identity.name;
  if (!identity.spouse.empty()) whose += " and " + identity.spouse;
  return whose + " - " + identity.file;
}

// The identity on every printed page, from the page's own margin boxes.
void WritePrintedHeader(Page& page, const Identity& identity) {
  std::string running = WhoseFile(identity);
  if (!identity.made.empty()) running += " - reviewed " + identity.made;
  page.Raw("\n@page { margin: 16mm 12mm 14mm;\n  @top-left { content: ");
  page.CssString(running);
  page.Raw("; font: 8pt system-ui, sans-serif; color: #333; }\n"
           "  @bottom-right { content: \"Page \" counter(page) \" of \" counter(pages); "
           "font: 8pt system-ui, sans-serif; color: #333; } }\n");
}

void WriteHead(Page& page, const Identity& identity) {
  page.Raw(kReviewPageStart);
  // Nothing is fetched, no form is sent, and no script runs but the page's own.
  page.Raw("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src '");
  page.Raw(kReviewScriptHash);
  page.Raw("'; base-uri 'none'; form-action 'none'\">\n");
  page.Raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  page.Text(WhoseFile(identity) + " - conversion review");
  page.Raw("</title>\n<style>");
  page.Raw(kReviewStyle);
  WritePrintedHeader(page, identity);
  page.Raw("</style>\n</head>\n<body>\n");
}

void WriteIdentity(Page& page, const json& report, const Identity& identity) {
  const json& file = Member(report, "file");
  page.Raw("<header>\n<p class=\"kicker\">Conversion review</p>\n<h1 id=\"taxpayer\">");
  if (identity.name.empty()) {
    const json& cause = Member(Member(report, "result"), "cause");
    if (IsString(cause, "noPassword") || IsString(cause, "wrongPassword")) page.Raw("A protected return");
    else if (Items(report, "sources").empty()) page.Raw("A return whose forms could not be read");
    else page.Raw("A return that names no taxpayer");
  } else {
    page.Text(identity.name);
    if (!identity.spouse.empty()) {
      page.Raw(" <span class=\"spouse\">and ");
      page.Text(identity.spouse);
      page.Raw("</span>");
    }
  }
  page.Raw("</h1>\n<dl id=\"identity\">\n");
  if (!identity.idLast4.empty()) {
    page.Raw("<div><dt>Taxpayer's ID</dt><dd>ending ");
    page.Text(identity.idLast4);
    page.Raw("</dd></div>\n");
  }
  page.Raw("<div><dt>File</dt><dd id=\"file\">");
  page.Text(identity.file);
  page.Raw(" <span class=\"note\">(");
  page.Text(Shown(Member(file, "size")));
  page.Raw(" bytes, ");
  page.Raw(IsTrue(Member(file, "protected")) ? "protected" : "not protected");
  page.Raw(")</span></dd></div>\n<div><dt>Reviewed</dt><dd id=\"made\">");
  page.Text(identity.made.empty() ? "at a time the report does not give" : identity.made);
  page.Raw("</dd></div>\n<div><dt>Made by</dt><dd id=\"version\">");
  const json& tool = Member(report, "tool");
  page.Text(tool.is_object() ? Shown(Member(tool, "name")) + " " + Shown(Member(tool, "version"))
                             : std::string("lximport"));
  page.Raw("; conversion library ");
  page.Text(Shown(Member(report, "version")));
  page.Raw("</dd></div>\n</dl>\n");

  const json& format = Member(report, "format");
  if (!IsString(format, kReportFormat)) {
    page.Raw("<p id=\"format\" class=\"warn\">This page reads reports of the format ");
    page.Raw(kReportFormat);
    page.Raw("; this report gives the format as ");
    page.Text(format.is_null() ? "nothing" : Shown(format));
    page.Raw(": what follows may be incomplete.</p>\n");
  }
}

// A form's code as a preparer reads it: its title, the code small beside it.
void WriteCodeNamed(Page& page, const std::string& code) {
  const FormTitle* title = FindFormTitle(code);
  if (title != nullptr) {
    page.Text(title->title);
    page.Raw(" ");
    page.Small(code);
  } else {
    page.Text(code);
  }
}

// Where the first part stopped, in words: row 1 reads the return's data and
// has no form of its own. The row itself is for the details' small print.
void WriteStoppedWhere(Page& page, const json& stopped) {
  const std::optional<int64_t> row = Integer(Member(stopped, "row"));
  const json& code = Member(stopped, "code");
  if (row == 1 || code.is_null()) {
    page.Raw("while reading the return's data");
    return;
  }
  page.Raw("at ");
  WriteCodeNamed(page, Shown(code));
}

struct SkippedForms {
  std::vector<std::string> codes;  // each once, in the order of the return
  size_t forms = 0;                // the return's forms of those codes
};

// The return's forms that the skipped rows would have taken.
SkippedForms SkippedFormsOf(const json& report) {
  const std::span<const ScheduleRow> rows = FormSchedule();
  std::vector<const ScheduleRow*> skipped;
  for (const json& row : Items(Member(report, "schedule"), "skipped")) {
    const std::optional<int64_t> number = Integer(row);
    if (number && *number >= 1 && static_cast<size_t>(*number) <= rows.size())
      skipped.push_back(&rows[static_cast<size_t>(*number - 1)]);
  }
  SkippedForms found;
  std::set<std::string> seen;
  for (const json& source : Items(report, "sources")) {
    const std::string code = Shown(Member(source, "code"));
    const bool taken = std::any_of(skipped.begin(), skipped.end(),
                                   [&](const ScheduleRow* row) { return RowTakes(*row, code); });
    if (!taken) continue;
    ++found.forms;
    if (seen.insert(code).second) found.codes.push_back(code);
  }
  return found;
}

void WriteSkippedForms(Page& page, const SkippedForms& skipped) {
  page.Raw("<li id=\"skipped\">");
  if (skipped.codes.empty()) {
    page.Raw("None of the return's forms was among the forms it skipped.");
  } else {
    page.Text(Plural(skipped.forms, "form was", "forms were"));
    page.Raw(" skipped, so not carried: ");
    for (size_t i = 0; i < skipped.codes.size(); ++i) {
      if (i > 0) page.Raw(", ");
      WriteCodeNamed(page, skipped.codes[i]);
    }
    page.Raw(". Their values are in this list.");
  }
  page.Raw("</li>\n");
}

// The damage the library met, as the report names it: each entry's message.
void WriteDamage(Page& page, const json& result) {
  for (const json& damage : Items(result, "damage")) {
    page.Raw("<li class=\"damage\">");
    page.Text(Shown(Member(damage, "message")));
    page.Raw("</li>\n");
  }
}

// A partial conversion opens on what is missing from the list and what to do.
void WriteMissing(Page& page, const json& report) {
  const json& result = Member(report, "result");
  const json& stopped = Member(Member(report, "schedule"), "stoppedAt");
  const size_t forms = Items(report, "sources").size();
  const bool unread = stopped.is_object() && Integer(Member(stopped, "row")) == 1;
  page.Raw("<h2 id=\"missing-title\">What is missing</h2>\n<ul id=\"missing\">\n");
  if (unread) {
    page.Raw("<li id=\"unread\">");
    if (forms == 0) {
      page.Raw("None of the return's forms could be read: nothing of it is in this list.");
    } else {
      page.Text("The forms after the " + Ordinal(static_cast<int32_t>(forms)) +
                " could not be read: their values are not in this list.");
    }
    page.Raw("</li>\n");
  } else if (stopped.is_object()) {
    page.Raw("<li id=\"stopped\">The conversion of ");
    WriteCodeNamed(page, Shown(Member(stopped, "code")));
    page.Raw(" failed, so that form may be incomplete in the host's return.</li>\n");
  }
  if (stopped.is_object()) WriteSkippedForms(page, SkippedFormsOf(report));
  WriteDamage(page, result);
  page.Raw("</ul>\n<h2 id=\"steps-title\">What to do</h2>\n<ol id=\"steps\">\n"
           "<li>Look for an undamaged copy of the return (a backup, or the copy the client's program "
           "saved) and convert that instead: it may carry everything.</li>\n"
           "<li>Without one, enter by hand the values this list gives, ticking each off.</li>\n");
  if (unread || !Items(result, "damage").empty()) {
    page.Raw("<li>Then enter the forms named above whose values could not be read, from the client's "
             "documents: this list cannot show them.</li>\n");
  }
  page.Raw("</ol>\n");
}

// Why a conversion did not run, and what to do, by the cause the report gives.
struct CauseWords {
  std::string_view cause;
  const char* what;  // after "Nothing was converted: "
  const char* todo;
};

constexpr CauseWords kCauses[] = {
    {"noPassword", "give the return's password",
     "The return is protected. Convert it again with its password (--password-file, --password-stdin or at "
     "the prompt); this page then lists what is left to enter."},
    {"wrongPassword", "the password is wrong, or the file is damaged where the password is checked",
     "Check the password with the client and convert again. If the right password is refused, the file "
     "is damaged: look for an undamaged copy of the return (a backup, or the copy the client's program "
     "saved)."},
    {"passwordNotNeeded", "a password was given, but the return is not protected",
     "Convert it again without a password."},
    {"notReturn", "the file is not a saved return",
     "Check that it is the client's saved 2005 return; `lximport inspect` shows what the file holds."},
    {"damagedHeader", "the return's header is damaged",
     "Look for an undamaged copy of the return (a backup, or the copy the client's program saved); "
     "`lximport inspect` shows where the file ends."},
    {"notTaxYear", "the file is not a tax-year-2005 return, or its beginning is damaged",
     "Check that the return is of tax year 2005; if it is, look for an undamaged copy of it."},
    {"unreadable", "the file could not be opened or read",
     "Check the path and that the file can be read, then convert again."},
    {"outputRefused", "the host's form-writing library refused to open the output",
     "Check that the output's folder exists and can be written to, then convert again: the return "
     "itself was not at fault."},
    {"hostLibrary", "the host's form-writing library could not be used",
     "Check that the host library given is the host's complete form-writing library, then convert "
     "again: the return itself was not at fault."},
};

const CauseWords* FindCause(const json& cause) {
  if (!cause.is_string()) return nullptr;
  for (const CauseWords& row : kCauses)
    if (cause.get_ref<const std::string&>() == row.cause) return &row;
  return nullptr;
}

// What the return's format itself left out, one item each: no damage, so the
// conversion is not one in part for it (the damage is in what is missing).
void WriteInformation(Page& page, const json& result) {
  const json& information = Items(result, "information");
  if (information.empty()) return;
  page.Raw("<div id=\"information\"><p>Left out by the return's format itself, not damage:</p>\n<ul>\n");
  for (const json& item : information) {
    page.Raw("<li>");
    page.Text(Shown(Member(item, "message")));
    page.Raw("</li>\n");
  }
  page.Raw("</ul></div>\n");
}

// The headline: whether the return was converted, in part, or not at all.
void WriteOutcome(Page& page, const json& report) {
  const json& result = Member(report, "result");
  const json& code = Member(result, "code");
  const std::optional<int64_t> number = Integer(code);
  const json& schedule = Member(report, "schedule");
  const json& stopped = Member(schedule, "stoppedAt");
  const bool failed = !number || *number != 0;
  // Reports without the partial key tell it by where the schedule stopped.
  const json& partialKey = Member(result, "partial");
  // Damage the library met makes a conversion one in part too.
  const bool partial = !failed && ((partialKey.is_boolean() ? partialKey.get<bool>() : stopped.is_object()) ||
                                   !Items(result, "damage").empty());
  const CauseWords* cause = failed ? FindCause(Member(result, "cause")) : nullptr;

  page.Raw("<div id=\"result\" class=\"");
  page.Raw(failed ? "failed\">" : partial ? "warn\">" : "done\">");
  page.Raw("<p class=\"headline\">");
  if (!number) {
    page.Raw("The report gives no result code: nothing can be said to have been carried.");
  } else if (cause != nullptr) {
    page.Raw("Nothing was converted: ");
    page.Raw(cause->what);
    page.Raw(".");
  } else if (failed) {
    page.Raw("The conversion failed: ");
    page.Text(Shown(Member(result, "message")));
    page.Raw(". Nothing was carried into the host's return.");
  } else if (partial && !stopped.is_object()) {
    page.Raw("Converted in part: the return is damaged, and what is listed below was not carried; the "
             "rest of the conversion ran to its end.");
  } else if (partial) {
    page.Raw("Converted in part: the conversion stopped ");
    WriteStoppedWhere(page, stopped);
    page.Raw(". What is listed below was not carried; the rest of the conversion ran to its end.");
  } else {
    page.Raw("The conversion succeeded: ");
    page.Text(Shown(Member(result, "message")));
    page.Raw(".");
  }
  page.Raw("</p>\n");
  if (cause != nullptr) {
    page.Raw("<p id=\"what-to-do\"><strong>What to do:</strong> ");
    page.Raw(cause->todo);
    page.Raw("</p>\n");
  } else if (partial) {
    WriteMissing(page, report);
  } else if (failed) {
    // A conversion that ran and failed: where, in words.
    if (stopped.is_object()) {
      page.Raw("<p id=\"stopped\">The first part stopped ");
      WriteStoppedWhere(page, stopped);
      page.Raw(": ");
      page.Text(Shown(Member(stopped, "why")));
      page.Raw(".</p>\n<ul>\n");
      WriteSkippedForms(page, SkippedFormsOf(report));
      page.Raw("</ul>\n");
    }
    const json& failedAt = Member(schedule, "failedAt");
    if (failedAt.is_object()) {
      page.Raw("<p id=\"failed-at\">The conversion ended at ");
      WriteCodeNamed(page, Shown(Member(failedAt, "code")));
      page.Raw(", whose converter failed; nothing after it ran.</p>\n");
    }
  }
  if (!failed) {
    WriteInformation(page, result);
    page.Raw("<p id=\"unseen\" class=\"support\">What no tool can see: a byte changed inside a value "
             "gives another value with no sign at all, as the return's format has no checksum. Check "
             "amounts that look wrong against the client's documents.</p>\n");
  }
  page.Raw("</div>\n");
}

// The codes and rows behind the headline, for support.
void WriteResultDetail(Page& page, const json& report) {
  const json& result = Member(report, "result");
  const json& schedule = Member(report, "schedule");
  std::string detail = "Result " + Shown(Member(result, "code")) + " " + Shown(Member(result, "hex"));
  if (const json& cause = Member(result, "cause"); cause.is_string()) detail += " (" + Shown(cause) + ")";
  const json& stopped = Member(schedule, "stoppedAt");
  if (stopped.is_object()) {
    detail += "; the schedule's first part stopped at row " + Shown(Member(stopped, "row"));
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

// The counts are made from the values the page lists, so that they always
// agree with its rows; a report whose own totals say otherwise is told.
void WriteTotals(Page& page, const json& report, const Counts& counts) {
  page.Raw("<ul class=\"totals\" id=\"totals\">\n<li><span class=\"count\" data-total=\"values\">");
  page.Text(std::to_string(counts.values));
  page.Raw("</span> values in the return</li>\n");
  for (size_t i = 0; i < kStatuses.size(); ++i) {
    page.Raw("<li><span class=\"count\" data-total=\"");
    page.Raw(kStatuses[i].status);
    page.Raw("\">");
    page.Text(std::to_string(counts.byStatus[i]));
    page.Raw("</span> ");
    page.Raw(kStatuses[i].words);
    page.Raw(" <span class=\"note\">(");
    page.Raw(kStatuses[i].meaning);
    page.Raw(")</span></li>\n");
  }
  page.Raw("</ul>\n");

  const json& totals = Member(report, "totals");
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

void WriteFilterBox(Page& page) {
  page.Raw("<div id=\"filter-bar\" hidden>\n<label for=\"filter\">Filter</label>\n"
           "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
           "placeholder=\"form, field or status\">\n"
           "<output id=\"shown\" for=\"filter\" aria-live=\"polite\"><span id=\"shown-values\"></span>"
           "<span id=\"shown-lines\" class=\"lines\"></span></output>\n</div>\n");
}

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
void WriteWhatToEnter(Page& page, const json& value) {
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

std::string FieldShown(const json& value) {
  const json& name = Member(value, "name");
  return name.is_null() ? "field " + Shown(Member(value, "field")) : Shown(name);
}

// The line of the form a field named for it stands for: "L37" is line 37,
// "L6C" line 6c; empty for any other name.
std::string LineOf(std::string_view name) {
  if (name.size() < 2 || name[0] != 'L') return {};
  size_t digits = 1;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 1 || name[1] == '0') return {};
  std::string line = "line " + std::string(name.substr(1, digits - 1));
  if (digits == name.size()) return line;
  const char letter = name[digits];
  if (digits + 1 != name.size() || letter < 'A' || letter > 'Z') return {};
  return line + static_cast<char>(letter - 'A' + 'a');
}

// The field by its name, with the form's line beside a name that gives one.
void WriteField(Page& page, const json& value) {
  const std::string name = FieldShown(value);
  page.Text(name);
  const json& stored = Member(value, "name");
  const std::string line = stored.is_string() ? LineOf(stored.get_ref<const std::string&>()) : std::string();
  if (line.empty()) return;
  page.Raw(" <span class=\"line\">");
  page.Text(line);
  page.Raw("</span>");
}

void WriteWorkRows(Page& page, const json& source, size_t s, const std::vector<size_t>& rows) {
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
    page.Attribute(Shown(Member(source, "index")) + ":" + Shown(Member(values[v], "entry")));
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

void WriteNothingToEnter(Page& page, const json& report, const Counts& counts) {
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

void WriteRetypeCount(Page& page, const Counts& counts) {
  page.Text(NotCarriedWords(static_cast<int64_t>(counts.toRetype + counts.nothingToEnter),
                            static_cast<int64_t>(counts.nothingToEnter)));
  page.Raw(" <span class=\"left-all\">(<span id=\"left\">");
  page.Text(std::to_string(counts.toRetype));
  page.Raw("</span> left to retype)</span>");
}

// What the worklist opens with, true in every state of the conversion.
void WriteWorklistLead(Page& page, const json& report, const Counts& counts) {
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

void WriteWorklist(Page& page, const json& report, const Counts& counts) {
  const json& file = Member(report, "file");
  page.Raw("<main>\n");
  page.Raw(kWorklistPath);
  page.Attribute(Shown(Member(file, "path")));
  page.Raw("\" data-size=\"");
  page.Attribute(Shown(Member(file, "size")));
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

void WriteValueTargets(Page& page, const CrossReferences& refs, const EntryKey& self, const json& value) {
  page.OpenCell("Written to");
  bool first = true;
  for (const json& target : Items(value, "targets")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::string where = " line " + Shown(Member(target, "line")) + " copy " + Shown(Member(target, "copy"));
    const std::optional<int64_t> index = Integer(Member(target, "target"));
    const auto position = index ? refs.targetPositions.find(*index) : refs.targetPositions.end();
    if (position == refs.targetPositions.end()) {
      page.Text("target " + Shown(Member(target, "target")) + where + " (not in the report)");
      continue;
    }
    const std::string label = refs.targetLabels[position->second] + where;
    const std::optional<int64_t> line = Integer(Member(target, "line"));
    const std::optional<int64_t> copy = Integer(Member(target, "copy"));
    const WriteRef* write = line && copy ? FindWrite(refs, position->second, *line, *copy, self) : nullptr;
    page.Link(write ? write->id : "t" + std::to_string(position->second), label);
    if (write && write->otherInstance) page.Raw(" <span class=\"badge other\">other instance</span>");
  }
  page.Raw("</td>");
}

void WriteStatusCell(Page& page, const json& value) {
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

void WriteSources(Page& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"sources\">\n<h3 class=\"part\">Every value of the return and where it went</h3>\n");
  const json& sources = Items(report, "sources");
  if (sources.empty()) page.Raw("<p>The report lists no source forms.</p>\n");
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
    if (values.empty()) {
      page.Raw("<p>No values in use.</p>\n</section>\n");
      continue;
    }
    // Columns with nothing in them are left out.
    bool texts = false, written = false;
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

void WriteWriteSources(Page& page, const CrossReferences& refs, const json& write, std::string& key) {
  page.OpenCell("From");
  bool first = true;
  for (const json& from : Items(write, "sources")) {
    if (!first) page.Raw("<br>");
    first = false;
    const std::optional<int64_t> source = Integer(Member(from, "source"));
    const std::optional<int64_t> entry = Integer(Member(from, "entry"));
    const auto found = source && entry ? refs.values.find(EntryKey{*source, *entry}) : refs.values.end();
    if (found == refs.values.end()) {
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
  page.Raw("<section id=\"targets\">\n<h3 class=\"part\">Every line written to the host's return and "
           "the values it came from</h3>\n");
  const json& targets = Items(report, "targets");
  if (targets.empty()) page.Raw("<p>No host form was begun.</p>\n");
  for (size_t t = 0; t < targets.size(); ++t) {
    const json& target = targets[t];
    const json& writes = Items(target, "writes");
    page.Raw("<section data-group id=\"t" + std::to_string(t) + "\">\n<h4>");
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
      Page cells;
      cells.Cell("Line", Shown(Member(write, "line")), "num");
      cells.Cell("Copy", Shown(Member(write, "copy")), "num");
      const json& text = Member(write, "text");
      if (text.is_null()) {
        cells.Cell("Written", Shown(Member(write, "number")), "num");
      } else {
        cells.OpenCell("Written");
        cells.Raw("<span class=\"text\">");
        cells.Text(Shown(text));
        cells.Raw("</span></td>");
      }
      std::string key = refs.targetLabels[t] + " written";
      if (from) WriteWriteSources(cells, refs, write, key);
      if (notes) cells.OpenCell("Notes");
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
      page.OpenRow(key, other ? "other-instance" : "", WriteId(t, w));
      page.Raw(cells.Take());
      page.Raw("</tr>\n");
    }
    page.Raw("</tbody>\n</table>\n</section>\n");
  }
  page.Raw("</section>\n");
}

void WriteDetails(Page& page, const json& report, const CrossReferences& refs) {
  page.Raw("<section id=\"details\">\n<h2>Details</h2>\n<p class=\"note\">For checking the conversion "
           "and for support: every value with what became of it (written, looked at, not written, used "
           "only to number forms, or not carried), and every line written. The small print gives the "
           "return's own codes.</p>\n");
  WriteResultDetail(page, report);
  WriteSources(page, report, refs);
  WriteTargets(page, report, refs);
  page.Raw("</section>\n</main>\n");
}

}  // namespace

std::string RenderReviewHtml(const json& report) {
  const Counts counts = CountValues(report);
  const CrossReferences refs = IndexReport(report);
  const Identity identity = IdentityOf(report);
  Page page;
  WriteHead(page, identity);
  WriteIdentity(page, report, identity);
  WriteOutcome(page, report);
  WriteTotals(page, report, counts);
  WriteFilterBox(page);
  WriteWorklist(page, report, counts);
  WriteDetails(page, report, refs);
  page.Raw("<script>");
  page.Raw(kReviewScript);
  page.Raw("</script>\n</body>\n</html>\n");
  return page.Take();
}

bool IsReviewPageOf(std::string_view page, std::string_view returnPath) {
  if (!page.starts_with(kReviewPageStart)) return false;
  std::string attribute(kWorklistPath);
  AppendHtmlAttribute(attribute, returnPath);
  attribute += '"';
  return page.find(attribute) != std::string_view::npos;
}

}  // namespace lx::cli
