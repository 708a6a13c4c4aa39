/*
 * Writes the top of the review page: the document's head, then whose return it is, how the
 * conversion ended, the totals and the filter box. WriteHead and WriteHeader derive the same
 * Identity from the report, so the tab, the printed margins and the heading name the same client
 * and file. WriteOutcome settles once whether the conversion failed, was partial or succeeded, and
 * that choice decides which explanation, list of missing forms and advice follow. WriteIdentity
 * opens the header element and WriteTotals closes it, so their order must stay.
 */
#include "review_header.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "review_page_assets.h"
#include "schedule_stop.h"

namespace lx::cli::review_page {
namespace {

using nlohmann::json;

// Compared as a whole, so a different number after the slash also brings up the warning in
// WriteIdentity.
constexpr char kReportFormat[] = "lximport-report/1";

// What the review's generator mark says.
constexpr std::string_view kReviewGenerator = "lximport report";

// "2026-04-01T09:30:00+02:00" as "2026-04-01 09:30 (+02:00)"; anything else
// as it stands.
std::string MadeShown(const json& made) {
  const std::string text = Shown(made);
  // A full time with seconds and a numeric offset has 25 characters. One that ends in Z after the
  // seconds has 20 and is left as it stands.
  if (text.size() < 25 || text[10] != 'T') return text;
  // For the time above, the pieces are 2026-04-01, then 09:30 from character 11, then the offset
  // +02:00 from character 19; the seconds are dropped.
  return text.substr(0, 10) + " " + text.substr(11, 5) + " (UTC" + text.substr(19) + ")";
}

// The fields are display text made by Shown, so whatever the report lacks is an empty string, and
// the writers test for that and not for null.
struct Identity {
  std::string name;     // empty: the return names nobody
  std::string spouse;
  std::string idLast4;
  std::string file;
  std::string made;
};

// The initializers follow the order of Identity's fields. All of them are strings, so a swapped
// pair would still compile and show the wrong text.
Identity IdentityOf(const json& report) {
  const json& taxpayer = Member(report, "taxpayer");
  return {Shown(Member(taxpayer, "name")), Shown(Member(taxpayer, "spouse")),
          Shown(Member(taxpayer, "idLast4")), Shown(Member(Member(report, "file"), "path")),
          MadeShown(Member(report, "made"))};
}

// Whose return and which file, as the tab and every printed page name it:
// among many open reviews, the client is what a preparer looks for.
std::string WhoseFile(const Identity& identity) {
  // With name A, spouse B and file C this gives "A and B - C".
  std::string whose = identity.name.empty() ? "Return of an unnamed filer" : identity.name;
  if (!identity.spouse.empty()) whose += " and " + identity.spouse;
  return whose + " - " + identity.file;
}

// The identity on every printed page, from the page's own margin boxes.
void WritePrintedHeader(ReviewPage& page, const Identity& identity) {
  std::string running = WhoseFile(identity);
  if (!identity.made.empty()) running += " - reviewed " + identity.made;
  page.Raw("\n@page { margin: 16mm 12mm 14mm;\n  @top-left { content: ");
  // The text sits inside a style rule and not in HTML, so it is written as a CSS string; a plain
  // quote in a name would otherwise end the rule's content early.
  page.CssString(running);
  page.Raw("; font: 8pt system-ui, sans-serif; color: #333; }\n"
           "  @bottom-right { content: \"Page \" counter(page) \" of \" counter(pages); "
           "font: 8pt system-ui, sans-serif; color: #333; } }\n");
}

void WriteIdentity(ReviewPage& page, const json& report, const Identity& identity) {
  const json& file = Member(report, "file");
  page.Raw("<header>\n<p class=\"kicker\">Conversion review</p>\n<h1 id=\"taxpayer\">");
  // Without a name, the heading says why as nearly as the report tells. The password causes are
  // tested first because a return that was not opened may list no forms either, and would then be
  // called unreadable.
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
  // Without a tool object the program's plain name stands in. With one, an absent name or version
  // merely leaves its place empty.
  page.Text(tool.is_object() ? Shown(Member(tool, "name")) + " " + Shown(Member(tool, "version"))
                             : std::string("lximport"));
  page.Raw("; conversion library ");
  page.Text(Shown(Member(report, "version")));
  page.Raw("</dd></div>\n</dl>\n");

  const json& format = Member(report, "format");
  // Another format, or none, only adds this warning: the rest of the page is still written from
  // whatever members can be read.
  if (!IsString(format, kReportFormat)) {
    page.Raw("<p id=\"format\" class=\"warn\">This page reads reports of the format ");
    page.Raw(kReportFormat);
    page.Raw("; this report gives the format as ");
    page.Text(format.is_null() ? "nothing" : Shown(format));
    page.Raw(": what follows may be incomplete.</p>\n");
  }
}

// Where the first part stopped, in words: row 1 reads the return's data and
// has no form of its own. The row itself is for the details' small print.
void WriteStoppedWhere(ReviewPage& page, const json& stopped) {
  const std::optional<int64_t> row = Integer(Member(stopped, "row"));
  const json& code = Member(stopped, "code");
  // An absent row is not equal to 1, so the code then decides. A null code also gets the wording
  // about reading the data, as there is no form to name.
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

// The return's forms that the skipped rows would have taken, as the report
// lists them.
SkippedForms SkippedFormsOf(const json& report) {
  // The indices are gathered in a set first, which drops duplicates and entries that are not whole
  // numbers and leaves one lookup per source form.
  std::set<int64_t> skipped;
  for (const json& index : Items(Member(report, "schedule"), "skippedForms"))
    if (const std::optional<int64_t> number = Integer(index)) skipped.insert(*number);
  SkippedForms found;
  std::set<std::string> seen;
  for (const json& source : Items(report, "sources")) {
    const std::optional<int64_t> index = Integer(Member(source, "index"));
    if (!index || !skipped.contains(*index)) continue;
    const std::string code = Shown(Member(source, "code"));
    ++found.forms;
    // insert tells whether the code is new, so skipped forms with the codes A, B, A give a count
    // of 3 and the codes A, B.
    if (seen.insert(code).second) found.codes.push_back(code);
  }
  return found;
}

// Writes one list item, so the caller must have a list open. The number counts forms while the
// names are of codes, so "3 forms were" may be followed by only two names.
void WriteSkippedForms(ReviewPage& page, const SkippedForms& skipped) {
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
void WriteDamage(ReviewPage& page, const json& result) {
  for (const json& damage : Items(result, "damage")) {
    page.Raw("<li class=\"damage\">");
    page.Text(Shown(Member(damage, "message")));
    page.Raw("</li>\n");
  }
}

// A partial conversion opens on what is missing from the list and what to do.
void WriteMissing(ReviewPage& page, const json& report) {
  const json& result = Member(report, "result");
  const json& stopped = Member(Member(report, "schedule"), "stoppedAt");
  const size_t forms = Items(report, "sources").size();
  // A stop at row 1 means that reading the return broke off, so the report lists only the forms
  // read before that. A stop at a later row means that one form's conversion failed.
  const bool unread = stopped.is_object() && Integer(Member(stopped, "row")) == 1;
  page.Raw("<h2 id=\"missing-title\">What is missing</h2>\n<ul id=\"missing\">\n");
  if (unread) {
    page.Raw("<li id=\"unread\">");
    // The missing forms are those after the last one listed: with three source forms the text
    // points to the third, and with none it says that nothing could be read.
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
  // When the schedule did not stop, neither item above nor this one is written, and the list holds
  // only the damage messages.
  if (stopped.is_object()) WriteSkippedForms(page, SkippedFormsOf(report));
  WriteDamage(page, result);
  page.Raw("</ul>\n<h2 id=\"steps-title\">What to do</h2>\n<ol id=\"steps\">\n"
           "<li>Look for an undamaged copy of the return (a backup, or the copy the client's program "
           "saved) and convert that instead: it may carry everything.</li>\n"
           "<li>Without one, enter by hand the values this list gives, ticking each off.</li>\n");
  // This step is for values that never reached the report. After a stop at a later row, with no
  // damage, the skipped forms' values are in the list and the steps above are enough.
  if (unread || !Items(result, "damage").empty()) {
    page.Raw("<li>Then enter the forms named above whose values could not be read, from the client's "
             "documents: this list cannot show them.</li>\n");
  }
  page.Raw("</ol>\n");
}

// The first text of a row must equal the report's cause exactly. The second completes "Nothing was
// converted: " and gets its full stop there, so it starts small and has no end mark; the third is
// made of whole sentences. The last two are written with Raw, so a character with a meaning in
// HTML would have to be given as an entity.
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

}  // namespace

// The row belongs to a constant table, so the pointer stays valid for the whole run. Null means
// that no cause was given or that it is not in the table; a failure with a result code is then
// described by the result's own message.
const CauseWords* FindCause(const json& cause) {
  if (!cause.is_string()) return nullptr;
  for (const CauseWords& row : kCauses)
    if (cause.get_ref<const std::string&>() == row.cause) return &row;
  return nullptr;
}

namespace {

// What the return's format itself left out, one item each: no damage, so the
// conversion is not one in part for it (the damage is in what is missing).
void WriteInformation(ReviewPage& page, const json& result) {
  const json& information = Items(result, "information");
  // Returns before any markup is written, so the introduction does not stand over an empty list.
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
void WriteOutcome(ReviewPage& page, const json& report) {
  // With code 0, a boolean partial key outranks the stopping point, but damage outranks both:
  // partial false with one damage entry is still partial, while partial false without damage is a
  // success even if stoppedAt is present.
  const json& result = Member(report, "result");
  const json& code = Member(result, "code");
  const std::optional<int64_t> number = Integer(code);
  const json& schedule = Member(report, "schedule");
  const json& stopped = Member(schedule, "stoppedAt");
  // Only a code of exactly 0 is not a failure. A missing code, or one that is not a whole number,
  // counts as failed, so the page does not claim a conversion the report does not confirm.
  const bool failed = !number || *number != 0;
  // Reports without the partial key tell it by where the schedule stopped.
  const json& partialKey = Member(result, "partial");
  // Damage the library met makes a conversion one in part too.
  const bool partial = !failed && ((partialKey.is_boolean() ? partialKey.get<bool>() : stopped.is_object()) ||
                                   !Items(result, "damage").empty());
  // Looked up for failures alone, so a cause given beside code 0 has no effect on this block.
  const CauseWords* cause = failed ? FindCause(Member(result, "cause")) : nullptr;

  page.Raw("<div id=\"result\" class=\"");
  page.Raw(failed ? "failed\">" : partial ? "warn\">" : "done\">");
  page.Raw("<p class=\"headline\">");
  // The order of these tests matters. A missing code also counts as failed, so it must come first,
  // and a known cause must come before the general failure, which would otherwise hide its clearer
  // words.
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
    // There is no stopping point here, so none is named: with nothing to read, WriteStoppedWhere
    // would say that the conversion stopped while reading the data.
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
  // Advice for a known cause is given even when the headline could only say that the result code
  // is missing. It replaces the details of where the conversion stopped.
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
    // Separate from the stop above: a report may give both places, either one or neither, and each
    // has its own paragraph.
    const json& failedAt = Member(schedule, "failedAt");
    if (failedAt.is_object()) {
      page.Raw("<p id=\"failed-at\">The conversion ended at ");
      WriteCodeNamed(page, Shown(Member(failedAt, "code")));
      page.Raw(", whose converter failed; nothing after it ran.</p>\n");
    }
  }
  // Both notes are about a conversion that carried something, so they follow a partial or full
  // success and are left out after a failure.
  if (!failed) {
    WriteInformation(page, result);
    page.Raw("<p id=\"unseen\" class=\"support\">What no tool can see: a byte changed inside a value "
             "gives another value with no sign at all, as the return's format has no checksum. Check "
             "amounts that look wrong against the client's documents.</p>\n");
  }
  page.Raw("</div>\n");
}

// The counts are made from the values the page lists, so that they always
// agree with its rows; a report whose own totals say otherwise is told.
void WriteTotals(ReviewPage& page, const json& report, const Counts& counts) {
  page.Raw("<ul class=\"totals\" id=\"totals\">\n<li><span class=\"count\" data-total=\"values\">");
  page.Text(std::to_string(counts.values));
  page.Raw("</span> values in the return</li>\n");
  // CountValues fills its slots in the order of kStatuses, so one i picks the count, the words and
  // the meaning. Values of an unknown status appear only in the first figure.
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
  // An absent total, or one that is not a whole number, is an empty optional and equals no count,
  // so it is reported as a difference. With 12 values listed, the number 12 agrees, while 11 or
  // the string "12" does not.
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

// The bar carries the hidden attribute, so it appears only once a script removes that; where
// scripts do not run, the reader sees no box that does nothing.
void WriteFilterBox(ReviewPage& page) {
  page.Raw("<div id=\"filter-bar\" hidden>\n<label for=\"filter\">Filter</label>\n"
           "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
           "placeholder=\"form, field or status\">\n"
           "<output id=\"shown\" for=\"filter\" aria-live=\"polite\"><span id=\"shown-values\"></span>"
           "<span id=\"shown-lines\" class=\"lines\"></span></output>\n</div>\n");
}

}  // namespace

// Uses the same generator constant as WriteHead, so the start given here and the head of a written
// page cannot come to differ in their mark.
std::string ReviewPageStart() { return PageStart(kReviewGenerator); }

// The page's head: whose return the tab and every printed page name, the
// policy that lets only the page's own script run, and the style.
void WriteHead(ReviewPage& page, const json& report) {
  const Identity identity = IdentityOf(report);
  const std::string title = WhoseFile(identity) + " - conversion review";
  BeginPage(page, {.generator = kReviewGenerator, .title = title, .style = kReviewStyle,
                   .scriptHash = kReviewScriptHash});
  // These rules are bare CSS that continues the style begun by BeginPage, so they must be written
  // before EndHead; any later and they would show as text on the page.
  WritePrintedHeader(page, identity);
  EndHead(page);
}

// The counts must come from this same report, or the totals would not match the rows below. The
// filter box comes last so that it stands outside the header element, which WriteTotals has closed
// by then.
void WriteHeader(ReviewPage& page, const json& report, const Counts& counts) {
  WriteIdentity(page, report, IdentityOf(report));
  WriteOutcome(page, report);
  WriteTotals(page, report, counts);
  WriteFilterBox(page);
}

}  // namespace lx::cli::review_page
