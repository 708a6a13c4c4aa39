// The review page as markup: escaping of hostile texts, what any JSON gives,
// and the page policy's hash of the page's script. Rendering the fixtures
// also leaves their pages in the build tree for the browser test
// (tests/browser), which checks how they read and behave.
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "convert/schedule.h"
#include "form_titles.h"
#include "forms/converter_rows.h"
#include "forms/form_schedule.h"
#include "html_text.h"
#include "review_html.h"
#include "review_page_assets.h"
#include "script_hash.h"
#include "value_unit.h"

namespace lx::cli {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

const std::filesystem::path kFixtures = LX_REVIEW_FIXTURES;
const std::filesystem::path kPages = LX_REVIEW_PAGES;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Text(std::string_view utf8) {
  std::string out;
  AppendHtmlText(out, utf8);
  return out;
}

std::string Attribute(std::string_view utf8) {
  std::string out;
  AppendHtmlAttribute(out, utf8);
  return out;
}

TEST(HtmlText, EscapesMarkupAndShowsWhatCannotBeSeen) {
  struct Case {
    std::string_view input;
    std::string text;
    std::string attribute;
  };
  const Case cases[] = {
      {"plain WAGES 1,200.00", "plain WAGES 1,200.00", "plain WAGES 1,200.00"},
      {"<script>&\"'", "&lt;script&gt;&amp;&quot;&#39;", "&lt;script&gt;&amp;&quot;&#39;"},
      {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;",
       "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      // Characters above ASCII stand as they are.
      {"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Controls, a C1 control (U+0085) and a right-to-left override.
      {"a\tb\x01", "a<span class=\"ctl\">U+0009</span>b<span class=\"ctl\">U+0001</span>",
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"\xC2\x85" "x\xE2\x80\xAE", "<span class=\"ctl\">U+0085</span>x<span class=\"ctl\">U+202E</span>",
       "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      // Not UTF-8: a lone continuation byte, an overlong '/', a surrogate and
      // a sequence cut short each become U+FFFD, one per byte.
      {"\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"<\xE2\x82", "&lt;\xEF\xBF\xBD\xEF\xBF\xBD", "&lt;\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string_view("\0<", 2), "<span class=\"ctl\">U+0000</span>&lt;", "\xEF\xBF\xBD&lt;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.input), c.text) << c.input;
    EXPECT_EQ(Attribute(c.input), c.attribute) << c.input;
  }
}

// In a CSS string nothing ends the string, the rule or the style element.
TEST(HtmlText, CssStringsEscapeAllButPlainCharacters) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"Ann B. Cole, 2026-01-01 10:00", "\"Ann B. Cole, 2026-01-01 10:00\""},
      {"\"; } </style>", "\"\\000022\\00003b \\00007d \\00003c\\00002fstyle\\00003e\""},
      {"Z\xC3\xBCrich\\", "\"Z\xC3\xBCrich\\00005c\""},
      {"a\nb\xE2\x80\xAE\x80", "\"a\\00fffdb\\00fffd\\00fffd\""},
  };
  for (const auto& [input, expected] : cases) {
    std::string out;
    AppendCssString(out, input);
    EXPECT_EQ(out, expected) << input;
  }
}

// Every code the schedule or a converter's rows name has a title of its own
// row; a prefix row titles the longer codes, and a form the schedule only
// selects is titled by its form number.
TEST(FormTitles, EveryCodeTheConversionNamesHasATitle) {
  for (const ScheduleRow& row : FormSchedule()) {
    if (row.kind == StepKind::kLoad) continue;
    const FormTitle* title = FindFormTitle(row.code);
    ASSERT_NE(title, nullptr) << row.code;
    EXPECT_EQ(title->code, row.code);
    EXPECT_NE(title->title, "") << row.code;
    EXPECT_EQ(title->prefix, row.kind == StepKind::kEachPrefix) << row.code;
  }
  for (const CodeRows& rows : ConverterRows()) {
    const FormTitle* title = FindFormTitle(rows.code);
    ASSERT_NE(title, nullptr) << rows.code;
    EXPECT_EQ(title->code, rows.code);
    EXPECT_NE(title->title, "") << rows.code;
  }
  EXPECT_EQ(FindFormTitle("FW2")->title, "Wage and tax statement");
  EXPECT_EQ(FindFormTitle("FASSE1")->code, "FASSE");
  EXPECT_EQ(FindFormTitle("FW2X"), nullptr);  // FW2's row takes no longer code
  EXPECT_EQ(FindFormTitle("F2120")->title, "Form 2120");
}

// A field's unit is the divisor of the number rows that read it, for the
// codes a prefix row of the schedule takes too; none where no number row
// reads it (a text, a field no converter writes) or for a code no row takes.
TEST(ValueUnit, DivisorOfTheRowsThatReadTheField) {
  const std::tuple<const char*, const char*, std::optional<uint32_t>> cases[] = {
      {"FW2", "WAGES", 100},       // a table's row
      {"FW2", "STATETAX", 100},    // a row written at each state copy
      {"F1099I", "L1", 100},       // a row the converter writes by hand
      {"FAUTOCW", "COST", 1},      // the vehicles' own writer
      {"FASSE2", "BPER", 100},     // under the prefix row FASSE
      {"F8829", "L1", 1},
      {"FW2", "EIN", std::nullopt},        // a text row
      {"F1099R", "L1", std::nullopt},      // no converter writes it
      {"FW2X", "WAGES", std::nullopt},     // FW2's rows take no longer code
      {"FNOSUCH", "L1", std::nullopt},
  };
  for (const auto& [code, field, divisor] : cases) EXPECT_EQ(DivisorOf(code, field), divisor) << code << " " << field;
}

TEST(ValueUnit, AmountsInTheUnitOfTheirLine) {
  const std::tuple<int64_t, uint32_t, const char*> cases[] = {
      {7245000, 100, "72,450.00"},  {981240, 100, "9,812.40"},  {5, 100, "0.05"},
      {-250, 100, "-2.50"},         {642, 1, "642"},            {1234567, 1, "1,234,567"},
      {1000000, 10000, "100.00"},   {125000, 10000, "12.50"},   {123456, 10000, "12.3456"},
      {1000000, 1000000, "1.00"},   {-2147483648, 1, "-2,147,483,648"},
  };
  for (const auto& [stored, divisor, shown] : cases) EXPECT_EQ(AmountShown(stored, divisor), shown) << stored;
}

// What the worklist asks to enter for a value not carried, by what the
// report knows of its unit and its text.
TEST(ReviewPage, TheWorklistSaysWhatToType) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("name": "WAGES", "value": 7245000, "divisor": 100, "amount": 72450)",
       R"(<span class="number">72,450.00</span> <small class="code">(stored 7245000)</small>)"},
      {R"("name": "COST", "value": 2600, "divisor": 1, "amount": 2600)", R"(<span class="number">2,600</span></td>)"},
      {R"("name": "BPER", "value": 1000000, "divisor": 10000, "amount": 100)",
       R"(<span class="number">100.00</span> <small class="code">(stored 1000000)</small>)"},
      {R"("name": "L1", "value": 684210, "divisor": null, "amount": null)",
       "<span class=\"number\">684,210</span> as stored <span class=\"cents\">\u2014 6,842.10 if the return kept "
       "cents: check the client's document</span>"},
      {R"("name": "L7", "value": 7, "divisor": null)", R"(<span class="number">7</span></td>)"},
      {R"("name": "SPBX", "value": 1, "divisor": null)", R"(ticked <small class="code">stored 1</small>)"},
      {R"("name": "PYREF", "value": 65536, "divisor": null, "textMissing": true)",
       R"(<span class="number">65536</span>: the number, or a text that could not be read)"},
      // A divisor no converter uses is not trusted: the number stays as stored.
      {R"("name": "L1", "value": 684210, "divisor": 7)", "684,210</span> as stored"},
      {R"("name": "EIN", "value": 131072, "namedText": "36-4179255")", R"(<span class="text">36-4179255</span>)"},
  };
  for (const auto& [value, shown] : cases) {
    const json report = json::parse(std::string(R"({"result": {"code": 0}, "sources": [{"index": 0, "code": "FW2",
        "instance": 1, "values": [{"entry": 0, "field": 1, "copy": 0, "flags": 1, "status": "notRead", )") +
                                    value + "}]}]}");
    const std::string page = RenderReviewHtml(report);
    const size_t row = page.find("<td data-label=\"Enter\">");
    ASSERT_NE(row, std::string::npos) << value;
    EXPECT_THAT(page.substr(row, 400), HasSubstr(shown)) << value;
  }
}

// Ticks are kept by a hash of the return's values: the keys read from them
// (the unit, the amount, a missing text) leave it as it was before them.
TEST(ReviewPage, TicksOfAReviewMadeBeforeTheAmountsStillCount) {
  const auto hashOf = [](const json& report) {
    const std::string page = RenderReviewHtml(report);
    const size_t at = page.find("data-sources=\"");
    return page.substr(at, 31);
  };
  json before = json::parse(R"({"sources": [{"index": 0, "code": "FW2", "values": [
      {"entry": 0, "field": 1, "name": "WAGES", "copy": 0, "value": 7245000, "flags": 1, "status": "notRead"}]}]})");
  json after = before;
  after["sources"][0]["values"][0]["divisor"] = 100;
  after["sources"][0]["values"][0]["amount"] = 72450;
  after["sources"][0]["values"][0]["textMissing"] = true;
  EXPECT_EQ(hashOf(after), hashOf(before));
  after["sources"][0]["values"][0]["value"] = 7245001;
  EXPECT_NE(hashOf(after), hashOf(before));
}

// Fields named for a line of the form say which line; no other name does.
TEST(ReviewPage, FieldsNamedForALineSayWhichLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"L37", "L37 <span class=\"line\">line 37</span>"},
      {"L6C", "L6C <span class=\"line\">line 6c</span>"},
      {"L57H", "L57H <span class=\"line\">line 57h</span>"},
      {"L6C1A", "L6C1A</label>"},
      {"PYREF", "PYREF</label>"},
      {"L", "L</label>"},
      {"L0", "L0</label>"},
      {"LA", "LA</label>"},
  };
  for (const auto& [name, shown] : cases) {
    const json report = {{"result", {{"code", 0}}},
                         {"sources", {{{"index", 0}, {"code", "FW2"}, {"instance", 1},
                                       {"values", {{{"entry", 0}, {"field", 1}, {"name", name}, {"copy", 0},
                                                    {"value", 5}, {"status", "notRead"}}}}}}}};
    EXPECT_THAT(RenderReviewHtml(report), HasSubstr(shown)) << name;
  }
}

// A conversion that did not run says why and what to do, by its cause, and
// never asks to retype the whole return; its code goes to the small print.
// A report without a cause (or with one this page does not know) is told
// by its message.
TEST(ReviewPage, AConversionThatDidNotRunSaysWhyAndWhatToDo) {
  const std::tuple<const char*, int, const char*, const char*> cases[] = {
      {"noPassword", 65530, "give the return's password", "Convert it again with its password"},
      {"wrongPassword", 65530, "the password is wrong, or the file is damaged where the password is checked",
       "look for an undamaged copy"},
      {"passwordNotNeeded", 65530, "a password was given, but the return is not protected", "without a password"},
      {"notReturn", 65535, "the file is not a saved return", "lximport inspect"},
      {"damagedHeader", 65535, "the return's header is damaged", "undamaged copy"},
      {"notTaxYear", 65533, "the file is not a tax-year-2005 return, or its beginning is damaged", "tax year 2005"},
      {"unreadable", 65535, "the file could not be opened or read", "Check the path"},
      {"outputRefused", 65534, "the host's form-writing library refused to open the output",
       "the return itself was not at fault"},
      {"hostLibrary", 65532, "the host's form-writing library could not be used", "complete form-writing library"},
  };
  for (const auto& [cause, code, why, todo] : cases) {
    const json report = {{"result", {{"code", code}, {"hex", "0xFFFA"}, {"message", "the words"}, {"cause", cause}}}};
    const std::string page = RenderReviewHtml(report);
    SCOPED_TRACE(cause);
    EXPECT_THAT(page, HasSubstr(std::string("<p class=\"headline\">Nothing was converted: ") + why + ".</p>"));
    EXPECT_THAT(page, HasSubstr(todo));
    const std::string told = page.substr(0, page.find("id=\"details\""));
    const std::string number = std::to_string(code);
    for (const std::string& never : {std::string("whole return"), std::string("by hand"), std::string("the words"), number})
      EXPECT_THAT(told, Not(HasSubstr(never)));
    EXPECT_THAT(page, HasSubstr("Result " + std::to_string(code) + " 0xFFFA (" + cause + ")"));
  }
  const json unknown = {{"result", {{"code", 65533}, {"message", "the words"}, {"cause", "somethingNew"}}}};
  EXPECT_THAT(RenderReviewHtml(unknown), HasSubstr("The conversion failed: the words. Nothing was carried"));
}

// A partial conversion opens on what is missing, counted, and the steps; the
// forms that could not be read, the forms skipped (those the report lists by
// index: a text, or an index no form has, names none) and the damage the
// report names each have their line.
TEST(ReviewPage, APartialConversionOpensOnWhatIsMissing) {
  json cut = json::parse(R"({"result": {"code": 0, "partial": true},
    "schedule": {"stoppedAt": {"row": 1, "code": null, "why": "the return's data could not be parsed"},
                 "skipped": [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13], "skippedForms": [0, 1, "2", 7],
                 "failedAt": null},
    "sources": [{"index": 0, "code": "FW2", "instance": 1, "values": []},
                {"index": 1, "code": "FW2", "instance": 2, "values": []},
                {"index": 2, "code": "FNEVER", "instance": 1, "values": []}]})");
  const std::string page = RenderReviewHtml(cut);
  EXPECT_THAT(page, HasSubstr("Converted in part: the conversion stopped while reading the return's data."));
  EXPECT_THAT(page, HasSubstr("<li id=\"unread\">The forms after the 3rd could not be read: their values are not in "
                              "this list.</li>"));
  EXPECT_THAT(page, HasSubstr("2 forms were skipped, so not carried: Wage and tax statement <small class=\"code\">FW2"
                              "</small>. Their values are in this list."));
  EXPECT_THAT(page, HasSubstr("<li>Look for an undamaged copy of the return"));
  EXPECT_THAT(page, HasSubstr("forms named above whose values could not be read"));
  EXPECT_LT(page.find("id=\"missing\""), page.find("id=\"worklist\""));
  EXPECT_THAT(page.substr(0, page.find("id=\"details\"")), Not(HasSubstr("row 1")));

  // Damage alone: no form is said to be unread, the damage is named.
  json damaged = json::parse(R"({"result": {"code": 0, "partial": false, "damage": [
      {"kind": "expansionFailed", "message": "form F1040EZ #1 lost its field names, so its 4 values were not read"}]},
    "schedule": {"stoppedAt": null, "skipped": [], "failedAt": null}, "sources": []})");
  const std::string damagedPage = RenderReviewHtml(damaged);
  EXPECT_THAT(damagedPage, HasSubstr("Converted in part: the return is damaged"));
  EXPECT_THAT(damagedPage, HasSubstr("<li class=\"damage\">form F1040EZ #1 lost its field names, so its 4 values "
                                     "were not read</li>"));
  EXPECT_THAT(damagedPage, Not(HasSubstr("could not be read: their values")));
  EXPECT_THAT(damagedPage, HasSubstr("forms named above whose values could not be read"));
  EXPECT_THAT(damagedPage, Not(HasSubstr("succeeded")));
}

// What has nothing to retype: a NOTUSED field, or a stored 0 naming no text;
// a ticked box (1) and a 0 that names a text stay in the worklist.
TEST(ReviewPage, NothingToEnterIsAZeroOrAnUnusedField) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"name": "L1", "value": 0})", true},
      {R"({"name": "NOTUSED", "value": 65536, "namedText": "x"})", true},
      {R"({"name": "L1", "value": 1})", false},
      {R"({"name": "L1", "value": -1})", false},
      {R"({"name": "L1", "value": 0, "namedText": "under layout, text 0"})", false},
      {R"({"name": "NOTUSEDX", "value": 5})", false},
      {R"({"value": "0"})", false},
  };
  for (const auto& [value, nothing] : cases) EXPECT_EQ(NothingToEnter(json::parse(value)), nothing) << value;
}

// The page allows its script by the hash the build computes from it: a hash
// that is not the script's would have every browser refuse the script.
TEST(ReviewPage, PolicyNamesTheHashOfThePagesScript) {
  const std::string expected = "sha256-" + Sha256Base64(kReviewScript);
  EXPECT_EQ(std::string(kReviewScriptHash), expected) << "the build's hash of the script is not the script's";
  const std::string page = RenderReviewHtml(json::object());
  // Checked without printing the whole page on failure.
  EXPECT_NE(page.find("script-src '" + expected + "'"), std::string::npos);
  EXPECT_NE(page.find(std::string("<script>") + kReviewScript + "</script>"), std::string::npos);
}

// Every fixture becomes a page in the build tree; the hostile one must hold
// no markup of its own: only the page's one script, one style and the
// elements the page itself writes.
TEST(ReviewPage, RendersEveryFixtureAndKeepsHostileTextsAsText) {
  std::filesystem::create_directories(kPages);
  size_t rendered = 0;
  for (const auto& item : std::filesystem::directory_iterator(kFixtures)) {
    if (item.path().extension() != ".json") continue;
    const json report = json::parse(ReadFile(item.path()));
    const std::string page = RenderReviewHtml(report);
    std::ofstream(kPages / item.path().filename().replace_extension(".html"), std::ios::binary) << page;
    ++rendered;

    SCOPED_TRACE(item.path().filename().string());
    EXPECT_EQ(Occurrences(page, "<script"), 1u);
    EXPECT_EQ(Occurrences(page, "</script"), 1u);
    EXPECT_EQ(Occurrences(page, "<style"), 1u);
    EXPECT_THAT(page, Not(HasSubstr("id=\"format\"")));
    for (const char* tag : {"<img", "<svg", "<iframe", "<b>", "<i>", "<!--"}) EXPECT_THAT(page, Not(HasSubstr(tag)));
    if (item.path().stem() == "hostile") {
      EXPECT_THAT(page, HasSubstr("&quot;&gt;&lt;img src=x onerror=window.__pwned=&#39;name&#39;&gt;"));
      EXPECT_THAT(page, HasSubstr("&lt;/script&gt;&lt;script&gt;window.__pwned = &#39;script end&#39;"));
      // The unknown status is shown but gives the row no class.
      EXPECT_THAT(page, Not(HasSubstr("class=\"&quot;")));
    }
  }
  EXPECT_GE(rendered, 4u);
}

// A hand-edited or truncated report still gives a page: keys of the wrong
// type show as their JSON text, and texts that are not UTF-8 (a report built
// in memory is not checked) as U+FFFD.
TEST(ReviewPage, AnyJsonGivesAPage) {
  const json odd[] = {
      json(),
      json::array({1, 2}),
      json(42),
      json::parse(R"({"sources": {"not": "a list"}, "targets": 7, "totals": "none"})"),
      json::parse(R"({"sources": [{"index": "0", "code": 5, "values": [{"entry": null, "status": 3,
                      "targets": [{"target": 99, "line": 1, "copy": 1}]}]}],
                      "targets": [{"index": 0, "writes": [{"line": "x", "sources": [{"source": 0}]}]}]})"),
      json{{"file", {{"path", std::string("bad \xFF\xFE bytes")}}},
           {"sources", json::array({{{"index", 0}, {"code", std::string("\xC3")}}})}},
  };
  for (const json& report : odd) {
    const std::string page = RenderReviewHtml(report);
    EXPECT_THAT(page, HasSubstr("data-total=\"values\">"));
    EXPECT_THAT(page, HasSubstr("</html>"));
  }
  EXPECT_THAT(RenderReviewHtml(odd[5]), HasSubstr("bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"));
  EXPECT_THAT(RenderReviewHtml(odd[0]), HasSubstr("id=\"format\""));
}

// The counts come from the rows; a report whose totals say otherwise says so.
TEST(ReviewPage, CountsTheListedValuesAndNotesDifferingTotals) {
  json report = json::parse(R"({
    "totals": {"values": 2, "written": 0, "consulted": 1, "selection": 0, "notRead": 1},
    "sources": [{"index": 0, "code": "FW2", "instance": 1, "taken": "converter",
                 "values": [{"entry": 0, "field": 1, "copy": 0, "value": 1, "flags": 1, "status": "notRead"},
                            {"entry": 1, "field": 2, "copy": 0, "value": 1, "flags": 1, "status": "consulted"}]}]})");
  const std::string agreeing = RenderReviewHtml(report);
  EXPECT_THAT(agreeing, HasSubstr("data-total=\"notRead\">1<"));
  EXPECT_THAT(agreeing, Not(HasSubstr("totals-differ")));

  report["totals"]["notRead"] = 5;
  const std::string differing = RenderReviewHtml(report);
  EXPECT_THAT(differing, HasSubstr("data-total=\"notRead\">1<"));
  EXPECT_THAT(differing, HasSubstr("id=\"totals-differ\""));
}

}  // namespace
}  // namespace lx::cli
