// The password prompt: a protected return converted on a terminal with no
// password source asks for the password without echoing it, asks again
// after a password the library finds wrong, up to three times, and ends on
// Ctrl-D; without a terminal nothing is asked (cli_commands_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PromptTest, AProtectedReturnOnATerminalAsksWithoutEcho) {
  test::TempFolder folder;
  const std::string password = "typed-not-shown-451";
  WriteFile(folder.PathOf("pw.txt"), password);
  const std::string file = folder.PathOf("p.ret");
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", file, "--password-file", folder.PathOf("pw.txt")}).status, 0);

  const TerminalRun right = RunOnTerminal({"convert", file, "-o", folder.PathOf("out.json")}, {password + "\n"});
  EXPECT_EQ(right.status, 0) << right.screen;
  EXPECT_NE(right.screen.find("Password for " + file + ": "), std::string::npos) << right.screen;
  EXPECT_EQ(right.screen.find(password), std::string::npos) << "echoed:\n" << right.screen;
  EXPECT_EQ(right.screen.find("try"), std::string::npos) << right.screen;
  EXPECT_TRUE(Exists(folder.PathOf("out.json")));

  // An unprotected return asks nothing, even on a terminal.
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", folder.PathOf("open.ret")}).status, 0);
  const TerminalRun open = RunOnTerminal({"convert", folder.PathOf("open.ret"), "-o", folder.PathOf("o.json")});
  EXPECT_EQ(open.status, 0) << open.screen;
  EXPECT_EQ(open.screen.find("Password"), std::string::npos) << open.screen;
}

// A wrong password typed is asked again, saying so, up to three tries in all;
// the third wrong one is reported as any wrong password is. The input ended
// at the prompt (Ctrl-D) gives up at once.
TEST(PromptTest, AWrongPasswordGetsASecondAndThirdTry) {
  test::TempFolder folder;
  const std::string password = "typed-not-shown-451";
  WriteFile(folder.PathOf("pw.txt"), password + "\n");
  const std::string file = folder.PathOf("p.ret");
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", file, "--password-file", folder.PathOf("pw.txt")}).status, 0);
  const std::string again = "The password is wrong; try ";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> typed;
    int status;
    size_t prompts;
    std::string says;  // besides the prompts
  };
  const std::string out = folder.PathOf("out.json");
  const Case cases[] = {
      {"right at the second try", {"convert", file, "-o", out}, {"guess-1\n", password + "\n"}, 0, 2,
       again + "2 of 3.\r\nPassword for "},
      {"right at the third try", {"inspect", file}, {"guess-1\n", "guess-2\n", password + "\n"}, 0, 3,
       again + "3 of 3.\r\nPassword for "},
      {"wrong three times", {"convert", file, "-o", folder.PathOf("no.json")},
       {"guess-1\n", "guess-2\n", "guess-3\n", password + "\n"}, 15, 3,
       "lximport convert: the password is wrong, or the file is damaged where the password is checked"},
      {"Ctrl-D at the first prompt", {"unpack", file}, {"\x04"}, 5, 1, "lximport unpack: no password was typed"},
      {"Ctrl-D at the second", {"report", file, "-o", folder.PathOf("r.html")}, {"guess-1\n", "\x04"}, 5, 2,
       "lximport report: no password was typed"},
  };
  for (const Case& c : cases) {
    const TerminalRun run = RunOnTerminal(c.args, c.typed);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.screen;
    EXPECT_EQ(Count(run.screen, "Password for " + file + ": "), c.prompts) << c.what << "\n" << run.screen;
    EXPECT_NE(run.screen.find(c.says), std::string::npos) << c.what << "\n" << run.screen;
    EXPECT_EQ(run.screen.find("guess"), std::string::npos) << c.what << "\n" << run.screen;
    EXPECT_EQ(run.screen.find(password), std::string::npos) << c.what << "\n" << run.screen;
  }
  EXPECT_TRUE(Exists(out));
  EXPECT_FALSE(Exists(folder.PathOf("no.json")));
}

}  // namespace
}  // namespace lx::clitest
