// The password prompt: a protected return converted on a terminal with no
// password source asks for the password without echoing it; without a
// terminal nothing is asked (cli_commands_test.cpp).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {
namespace {

struct TerminalRun {
  int status = -1;
  std::string screen;  // everything the terminal showed
};

// Runs lximport on a new pseudo-terminal, types the line once the prompt is
// shown, and collects the screen until the program ends.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& typed) {
  std::vector<std::string> argv = {LX_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(LX_CLI_PATH, pointers.data());
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  bool typedYet = false;
  for (;;) {
    pollfd poll{terminal, POLLIN, 0};
    if (::poll(&poll, 1, 20000) <= 0) break;  // a stuck prompt fails the test
    char buffer[512];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program ended and the terminal closed
    run.screen.append(buffer, static_cast<size_t>(n));
    if (!typedYet && run.screen.find("Password for ") != std::string::npos) {
      typedYet = true;
      const std::string line = typed + "\n";
      if (::write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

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
