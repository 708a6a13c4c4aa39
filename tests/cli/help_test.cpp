// Help and command-line errors as a person meets them: `help` and `help
// COMMAND` on standard output with status 0, every wrong command line as one
// line on standard error that starts with the command's name (or `lximport:`
// before one is known) and status 2, a misspelt command named with the one
// meant, and no terminal control sequence where none can be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "command_help.h"

namespace lx::clitest {
namespace {

bool HasControlSequence(const std::string& text) {
  return text.find('\x1b') != std::string::npos || text.find('\r') != std::string::npos;
}

struct HelpCase {
  std::vector<std::string> args;
  int status;
  std::string stdoutHas;  // empty: standard output stays empty
  std::string stderrIs;   // the one line on standard error; empty: none
};

const HelpCase kHelpCases[] = {
    {{"help"}, 0, "Usage: lximport [OPTIONS] COMMAND", ""},
    {{"--help"}, 0, "Run 'lximport help COMMAND'", ""},
    {{"help", "batch"}, 0, "Usage: lximport batch [OPTIONS] INPUT...", ""},
    {{"help", "help"}, 0, "Usage: lximport help [OPTIONS] [COMMAND]", ""},
    {{"conver", "x.ret"}, 2, "", "lximport: unknown command 'conver'; did you mean 'convert'?"},
    {{"frobnicate"}, 2, "", "lximport: unknown command 'frobnicate'; see 'lximport help'"},
    {{"help", "unpak"}, 2, "", "lximport help: unknown command 'unpak'; did you mean 'unpack'?"},
    {{"help", "convert", "batch"}, 2, "",
     "lximport help: one command at most; see 'lximport help help'"},
    {{}, 2, "", "lximport: a command is required; see 'lximport help'"},
    {{"--frobnicate"}, 2, "", "lximport: unknown option '--frobnicate'; see 'lximport help'"},
    {{"convert", "x.ret"}, 2, "",
     "lximport convert: --output is required; see 'lximport help convert'"},
    {{"report", "-o", "x.html"}, 2, "",
     "lximport report: RETURN is required; see 'lximport help report'"},
    {{"batch", "in", "-o", "out", "--jobs", "0"}, 2, "",
     "lximport batch: --jobs: Value 0 not in range 1 to 1024; see 'lximport help batch'"},
    {{"inspect", "x.ret", "--frobnicate"}, 2, "",
     "lximport inspect: the following argument was not expected: --frobnicate; see 'lximport "
     "help inspect'"},
};

TEST(CliHelpTest, HelpAndErrorsWithoutATerminal) {
  for (const HelpCase& test : kHelpCases) {
    std::string shown = "lximport";
    for (const std::string& arg : test.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const CliRun run = RunCli(test.args);
    EXPECT_EQ(run.status, test.status);
    if (test.stdoutHas.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_NE(run.out.find(test.stdoutHas), std::string::npos) << run.out;
    }
    if (test.stderrIs.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err, test.stderrIs + "\n");
    }
    EXPECT_FALSE(HasControlSequence(run.out + run.err));
  }
}

// On a terminal that cannot redraw (TERM=dumb) the same lines are shown, and
// nothing else.
TEST(CliHelpTest, HelpAndErrorsOnADumbTerminal) {
  const char* term = std::getenv("TERM");
  const std::optional<std::string> saved = term ? std::optional<std::string>(term) : std::nullopt;
  setenv("TERM", "dumb", 1);
  for (const HelpCase& test : kHelpCases) {
    if (test.args.empty()) continue;
    SCOPED_TRACE(test.args.front());
    const TerminalRun run = RunOnTerminal(test.args);
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(run.screen.find('\x1b'), std::string::npos) << run.screen;
    if (!test.stderrIs.empty()) {
      EXPECT_NE(run.screen.find(test.stderrIs), std::string::npos) << run.screen;
    }
  }
  if (saved) {
    setenv("TERM", saved->c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// Every command's help ends with its examples and its exit statuses; `help
// COMMAND` is the command's --help.
TEST(CliHelpTest, EveryCommandsHelpEndsWithExamplesAndExitStatuses) {
  struct Expected {
    std::string command;
    std::vector<std::string> statusLines;  // lines the exit statuses must include
  };
  const Expected commands[] = {
      {"convert", {"    0  success", "   16  converted in part", "   15  0xFFFA"}},
      {"report", {"    4  the output file", "   16  converted in part"}},
      {"batch", {"   20  some return failed, crashed, timed out or was converted only in part",
                 "  130  interrupted"}},
      {"inspect", {"    3  a description or a return file", "   15  0xFFFA"}},
      {"pack", {"    5  the password source"}},
      {"unpack", {"    3  a description or a return file"}},
  };
  for (const Expected& expected : commands) {
    SCOPED_TRACE(expected.command);
    const CliRun help = RunCli({"help", expected.command});
    const CliRun own = RunCli({expected.command, "--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out, own.out);
    const size_t examples = help.out.find("\nExamples:\n");
    const size_t statuses = help.out.find("\nExit status:\n");
    ASSERT_NE(examples, std::string::npos) << help.out;
    ASSERT_NE(statuses, std::string::npos) << help.out;
    EXPECT_LT(help.out.rfind("--help"), examples) << "the examples come after every option";
    int exampleLines = 0;
    for (size_t at = help.out.find("\n  lximport " + expected.command + " ", examples);
         at < statuses; at = help.out.find("\n  lximport " + expected.command + " ", at + 1)) {
      ++exampleLines;
    }
    EXPECT_GE(exampleLines, 2);
    EXPECT_LE(exampleLines, 3);
    for (const std::string& line : expected.statusLines) {
      EXPECT_NE(help.out.find("\n" + line, statuses), std::string::npos) << line;
    }
  }
}

TEST(CliHelpTest, NearestCommand) {
  const std::vector<std::string> names = {"convert", "report", "batch", "inspect", "pack", "unpack"};
  const std::pair<std::string, std::string> cases[] = {
      {"conver", "convert"}, {"covnert", "convert"}, {"convertt", "convert"},
      {"unpak", "unpack"},   {"pakc", "pack"},       {"rep", "report"},
      {"inspcet", "inspect"}, {"x", ""},           {"frobnicate", ""},
      {"bat", "batch"},       {"cnvrt", "convert"},   {"unknown", ""},
  };
  for (const auto& [word, nearest] : cases) {
    EXPECT_EQ(cli::NearestName(word, names), nearest) << word;
  }
}

}  // namespace
}  // namespace lx::clitest
