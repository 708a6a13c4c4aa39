// The password prompt: a protected return converted on a terminal with no
// password source asks for the password without echoing it; without a
// terminal nothing is asked (cli_commands_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {
namespace {

TEST(PromptTest, AProtectedReturnOnATerminalAsksWithoutEcho) {
  test::TempFolder folder;
  const std::string password = "typed-not-shown-451";
  WriteFile(folder.PathOf("pw.txt"), password);
  const std::string file = folder.PathOf("p.ret");
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", file, "--password-file", folder.PathOf("pw.txt")}).status, 0);

  const TerminalRun right = RunOnTerminal({"convert", file, "-o", folder.PathOf("out.json")}, password);
  EXPECT_EQ(right.status, 0) << right.screen;
  EXPECT_NE(right.screen.find("Password for " + file + ": "), std::string::npos) << right.screen;
  EXPECT_EQ(right.screen.find(password), std::string::npos) << "echoed:\n" << right.screen;
  EXPECT_TRUE(Exists(folder.PathOf("out.json")));

  const TerminalRun wrong = RunOnTerminal({"convert", file, "-o", folder.PathOf("no.json")}, "guess");
  EXPECT_EQ(wrong.status, 15) << wrong.screen;
  EXPECT_EQ(wrong.screen.find("guess"), std::string::npos) << wrong.screen;

  // An unprotected return asks nothing, even on a terminal.
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", folder.PathOf("open.ret")}).status, 0);
  const TerminalRun open = RunOnTerminal({"convert", folder.PathOf("open.ret"), "-o", folder.PathOf("o.json")}, "");
  EXPECT_EQ(open.status, 0) << open.screen;
  EXPECT_EQ(open.screen.find("Password"), std::string::npos) << open.screen;
}

}  // namespace
}  // namespace lx::clitest
