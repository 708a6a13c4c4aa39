// The pages' kit: the frame every page shares (its head's policy, mark and
// title), the writer's escaping and its handing of the page on in pieces,
// and the build's embedding of a style and a script with the script's hash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_kit_test_assets.h"
#include "page_writer.h"
#include "script_hash.h"

namespace lx::cli {
namespace {

TEST(PageKit, TheFrameHoldsThePolicyTheMarkAndTheEscapedTitle) {
  PageWriter page;
  BeginPage(page, {.generator = "lximport \"9\"", .title = "<Ann> & Bo", .style = "\np { }\n",
                   .scriptHash = "sha256-AAAA"});
  page.Raw("/* the page's own rules */");
  EndHead(page);
  page.Raw("<main></main>\n");
  EndPage(page, "\nrun();\n");
  EXPECT_EQ(page.Take(),
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"generator\" content=\"lximport &quot;9&quot;\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'sha256-AAAA'; base-uri 'none'; form-action 'none'\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>&lt;Ann&gt; &amp; Bo</title>\n<style>\np { }\n/* the page's own rules */</style>\n"
            "</head>\n<body>\n<main></main>\n<script>\nrun();\n</script>\n</body>\n</html>\n");
  EXPECT_EQ(PageStart("x"), "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                            "<meta name=\"generator\" content=\"x\">\n");
}

// Whatever the text, it cannot leave its element, its attribute or its CSS
// string.
TEST(PageKit, TheWriterEscapesWhatComesFromOutside) {
  struct Case {
    const char* what;
    void (*write)(PageWriter&);
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"text", [](PageWriter& p) { p.Text("a<b>&\"'"); }, "a&lt;b&gt;&amp;&quot;&#39;"},
      {"an attribute", [](PageWriter& p) { p.Attribute("data-x", "\" onclick=\"x"); },
       " data-x=\"&quot; onclick=&quot;x\""},
      {"a link", [](PageWriter& p) { p.Link("#a\"b", "<i>"); }, "<a href=\"#a&quot;b\">&lt;i&gt;</a>"},
      {"a CSS string", [](PageWriter& p) { p.CssString("\";}</style>"); },
       "\"\\000022\\00003b\\00007d\\00003c\\00002fstyle\\00003e\""},
      {"markup of the page's own", [](PageWriter& p) { p.Raw("<b>"); }, "<b>"},
  };
  for (const Case& c : cases) {
    PageWriter page;
    c.write(page);
    EXPECT_EQ(page.Take(), c.expected) << c.what;
  }
}

// A long page reaches its sink in pieces, every byte once and in order; a
// sink that fails stops the page.
TEST(PageKit, TheSinkGetsThePageInPiecesUntilItFails) {
  std::vector<std::string> pieces;
  bool accept = true;
  const PageSink sink = [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return accept;
  };
  PageWriter page(sink);
  page.Raw("small");
  page.Flush();
  EXPECT_TRUE(pieces.empty()) << "a small piece waits for more";
  const std::string row(40 * 1024, 'r');
  page.Raw(row);
  page.Raw(row);
  page.Flush();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], "small" + row + row);
  page.Raw("end");
  page.Flush(true);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1], "end");
  EXPECT_TRUE(page.ok());

  accept = false;
  page.Raw("refused");
  page.Flush(true);
  EXPECT_FALSE(page.ok());
  page.Raw("after");
  page.Flush(true);
  EXPECT_EQ(pieces.size(), 3u) << "nothing more after a failed piece";
}

// The build embeds the files' bytes as they are, apart from the comment each
// opens with, and names the script by the hash of exactly those bytes.
TEST(PageKit, TheBuildEmbedsTheFilesAndHashesTheScript) {
  EXPECT_EQ(std::string(kPageKitTestStyle),
            "\nth::after { content: \" \\25B2\"; }\np::before { content: \"?\?=\" \"\u2014\"; }");
  EXPECT_EQ(std::string(kPageKitTestScript),
            "\nvar s = \"a\\\"b\\\\c\";  // kept: not leading\nvar t = '?\?/' + \"\u00e9\u20ac\";");
  EXPECT_EQ(std::string(kPageKitTestScriptHash), "sha256-" + Sha256Base64(kPageKitTestScript));
}

}  // namespace
}  // namespace lx::cli
