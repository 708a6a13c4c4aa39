// The migration overview as markup: the latest line of each file, the counts,
// the returns that need a person, links that stay links, hostile names that
// stay text, and the page policy's hash of the page's script. The page it
// renders from a mixed set of lines is left in the build tree for the
// browser test (tests/browser).
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "overview_html.h"
#include "overview_page_assets.h"
#include "script_hash.h"

namespace lx::cli {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

json Line(const std::string& input, const std::string& status, const std::string& message = "",
          int notRead = -1) {
  json line = {{"input", input}, {"status", status}, {"message", message}};
  if (notRead >= 0) {
    line["totals"] = {{"values", 10}, {"written", 10 - notRead}, {"consulted", 0}, {"selection", 0},
                      {"notRead", notRead}};
  }
  return line;
}

std::vector<OverviewFile> Latest(const std::vector<json>& lines) {
  OverviewFiles files;
  for (const json& line : lines) files.Add(line);
  return files.files();
}

// A migration in two shards, the first run interrupted and resumed.
std::vector<json> MixedLines() {
  return {
      Line("in/a.ret", "failed", "the password is wrong for this protected return (0xFFFA)"),
      Line("in/b.ret", "converted", "converted in/b.ret", 95),
      Line("in/a.ret", "converted", "converted in/a.ret", 90),  // the retry of a.ret
      Line("in/<script>alert(1)</script>&\"x.ret", "partial", "converted <b>in part</b>", 300),
      Line("in/c d/crash.ret", "crashed", "the conversion ended abnormally: killed by signal 6"),
      Line("in/hang.ret", "timedOut", "took longer than 1.5 seconds"),
      Line("in/notes.txt", "notReturn", "not a return file"),
      Line("in/b2.ret", "skipped", "converted by an earlier batch; skipped", 95),
      {{"input", "in/torn.ret"}},  // no status: no outcome
  };
}

TEST(OverviewTest, EachFileCountsOnceByItsLatestLine) {
  const std::vector<OverviewFile> latest = Latest(MixedLines());
  ASSERT_EQ(latest.size(), 7u);
  EXPECT_EQ(latest[0].input, "in/a.ret");
  EXPECT_EQ(latest[0].status, "converted");
  const std::string page = RenderOverview(latest, {"2026-12-25T10:00:00+00:00", "4.0.0", "r.jsonl", "/x"});
  EXPECT_THAT(page, HasSubstr("<h1>7 files: 3 returns need a person</h1>"));
  EXPECT_THAT(page, HasSubstr("<span class=\"count\">580</span> values not carried in all"));
  EXPECT_THAT(page, HasSubstr("Returns that need a person (3)"));
  EXPECT_THAT(page, HasSubstr("<strong>timed out</strong>"));
  EXPECT_THAT(page, Not(HasSubstr("the password is wrong")));  // a.ret was converted since
}

TEST(OverviewTest, ValuesNotCarriedSayHowManyAreToRetypeWhereTheLinesSay) {
  json b = Line("in/b.ret", "converted", "converted in/b.ret", 95);
  b["totals"]["nothingToEnter"] = 26;
  json c = Line("in/c.ret", "partial", "converted in part", 300);
  c["totals"]["nothingToEnter"] = 0;
  const OverviewMeta meta{"made", "4.0.0", "r.jsonl", "/x"};
  const std::string page = RenderOverview(Latest({b, c}), meta);
  EXPECT_THAT(page, HasSubstr("<span class=\"count\">395</span> values not carried in all: 369 to retype, 26 "
                              "with nothing to enter</li>"));
  EXPECT_THAT(page, HasSubstr("class=\"num\">95 (69 to retype)</td>"));
  EXPECT_THAT(page, HasSubstr("class=\"num\">300 (300 to retype)</td>"));

  // A line of an older version's results does not say: its file shows the
  // count alone, and the page's total is not split.
  const std::string mixed = RenderOverview(Latest({b, Line("in/old.ret", "converted", "converted", 40)}), meta);
  EXPECT_THAT(mixed, HasSubstr("<span class=\"count\">135</span> values not carried in all</li>"));
  EXPECT_THAT(mixed, HasSubstr("class=\"num\">40</td>"));
  EXPECT_THAT(mixed, HasSubstr("class=\"num\">95 (69 to retype)</td>"));
}

TEST(OverviewTest, HostileNamesStayTextAndLinksStayRelative) {
  // Relative input paths are relative to where the command runs.
  const std::string here = std::filesystem::current_path().string();
  const std::string page = RenderOverview(Latest(MixedLines()), {"made", "4.0.0", "r.jsonl", here});
  EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
  EXPECT_THAT(page, Not(HasSubstr("<b>in part")));
  EXPECT_THAT(page, HasSubstr("in/&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;x.ret"));
  // Links are made from the paths, relative to the page's folder, with every
  // byte that could end the attribute or name a scheme encoded.
  EXPECT_THAT(page, HasSubstr("href=\"in/c%20d\""));
  EXPECT_THAT(page, Not(HasSubstr("href=\"javascript")));
  const std::string elsewhere =
      RenderOverview(Latest({Line("office/in/x.ret", "failed")}), {"made", "4.0.0", "r.jsonl", here + "/office/out"});
  EXPECT_NE(elsewhere.find("href=\"../in\""), std::string::npos);
}

// The page goes out in pieces, and is the same page as the one text.
TEST(OverviewTest, ThePageIsWrittenAPieceAtATime) {
  std::vector<json> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(Line("in/" + std::to_string(i) + ".ret", "converted", "", 9));
  const std::vector<OverviewFile> files = Latest(lines);
  const OverviewMeta meta{"made", "4.0.0", "r.jsonl", "/x"};
  std::string pieces;
  size_t count = 0;
  EXPECT_TRUE(RenderOverview(files, meta, [&](std::string_view piece) {
    pieces += piece;
    ++count;
    return true;
  }));
  EXPECT_GT(count, 5u);
  EXPECT_EQ(pieces, RenderOverview(files, meta));
  // A sink that fails stops the page.
  EXPECT_FALSE(RenderOverview(files, meta, [](std::string_view) { return false; }));
}

// A batch that did not finish: the page opens on it, and counts what is left.
TEST(OverviewTest, AnUnfinishedBatchIsWhatThePageOpensOn) {
  struct Case {
    BatchEnd end;
    std::string says;
  };
  const std::vector<Case> cases = {
      {BatchEnd::kInterrupted, "Interrupted: 121 returns were not converted; run the same command with --resume"},
      {BatchEnd::kStopped, "Stopped: the results file could no longer be written, and 121 returns were not converted"},
      {BatchEnd::kUnfinished, "Unfinished: the batch that wrote these results did not end"},
  };
  for (const Case& c : cases) {
    OverviewMeta meta{"made", "4.0.0", "r.jsonl", "/x"};
    meta.unfinished.push_back({"r.jsonl", c.end, 121});
    const std::string page = RenderOverview(Latest({Line("in/b.ret", "converted", "", 9)}), meta);
    EXPECT_THAT(page, HasSubstr("<h1 class=\"unfinished\">" + c.says)) << c.says;
    EXPECT_THAT(page, HasSubstr("1 file: nothing needs a person so far"));
    EXPECT_THAT(page, HasSubstr("<span class=\"count\">121</span> not converted yet"));
  }
}

TEST(OverviewTest, ReasonsAreSentencesWithoutTheCommandLinesMarks) {
  struct Case {
    std::string message;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"the return is damaged: `lximport inspect RETURN` shows the head check; --trace shows the step that failed",
       "The return is damaged: lximport inspect the return shows the head check; the trace option shows the step "
       "that failed."},
      {"give the password with --password-file or --password-stdin", "Give the password with the password file "
                                                                     "option or the password stdin option."},
      {"cannot be read as a return: it is empty.", "Cannot be read as a return: it is empty."},
      {"a RETURNS folder and --x-y", "A RETURNS folder and the x y option."},
  };
  for (const Case& c : cases) EXPECT_EQ(ReasonSentence(c.message), c.sentence) << c.message;
}

TEST(OverviewTest, ThePagePolicyAllowsItsOwnScript) {
  EXPECT_EQ(std::string(kOverviewScriptHash), "sha256-" + Sha256Base64(kOverviewScript))
      << "the build's hash of the script is not the script's";
}

TEST(OverviewTest, WritesThePageForTheBrowserTest) {
  std::vector<json> lines = MixedLines();
  lines.push_back(Line("in/Øster & Co/李明 04/ruth.ret", "converted", "converted", 7));
  const std::filesystem::path pages = LX_OVERVIEW_PAGES;
  std::filesystem::create_directories(pages);
  std::ofstream(pages / "overview.html", std::ios::binary)
      << RenderOverview(Latest(lines), {"made", "4.0.0", "r.jsonl", pages.string()});
  EXPECT_TRUE(std::filesystem::exists(pages / "overview.html"));
}

}  // namespace
}  // namespace lx::cli
