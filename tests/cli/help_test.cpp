// Help and command-line errors as a person meets them: `help` and `help
// COMMAND` on standard output with status 0, in the tool's words and not the
// parser's; every wrong command line as one line on standard error that
// starts with the command's name (or `lximport:` before one is known) and
// status 2, a misspelt command or option named with the one meant, and no
// terminal control sequence where none can be shown. The exit statuses of
// the help and of docs/cli.md are one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "command_help.h"
#include "command_table.h"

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
    {{"help"}, 0, "Usage: lximport COMMAND [ARGUMENTS] [OPTIONS]\n", ""},
    {{"--help"}, 0, "Run 'lximport help COMMAND'", ""},
    {{"help", "batch"}, 0, "Usage: lximport batch INPUT... -o OUTDIR [--jobs N]", ""},
    {{"help", "help"}, 0, "Usage: lximport help [COMMAND]\n", ""},
    // Taken before the command as after it.
    {{"-v", "help", "convert"}, 0, "Usage: lximport convert RETURN -o OUTPUT.json", ""},
    {{"-h", "pack"}, 0, "Usage: lximport pack DESCRIPTION -o RETURN", ""},
    {{"help", "-q", "report"}, 0, "Usage: lximport report RETURN [-o REPORT]", ""},
    {{"-q", "convert"}, 2, "", "lximport convert: RETURN is required; see 'lximport help convert'"},
    {{"-q", "-v", "inspect", "x.ret"}, 2, "",
     "lximport inspect: give --quiet or --verbose, not both; see 'lximport help inspect'"},
    {{"-q"}, 2, "", "lximport: a command is required after -q; see 'lximport help'"},
    {{"conver", "x.ret"}, 2, "", "lximport: unknown command 'conver'; did you mean 'convert'?"},
    {{"frobnicate"}, 2, "", "lximport: unknown command 'frobnicate'; see 'lximport help'"},
    {{"help", "unpak"}, 2, "", "lximport help: unknown command 'unpak'; did you mean 'unpack'?"},
    {{"help", "batch-worker"}, 2, "", "lximport help: unknown command 'batch-worker'; see 'lximport help'"},
    {{"help", "convert", "batch"}, 2, "",
     "lximport help: one command at most; see 'lximport help help'"},
    {{"--frobnicate"}, 2, "", "lximport: unknown option '--frobnicate'; see 'lximport help'"},
    // Options: the nearest name, with the nearness of commands.
    {{"convert", "x.ret", "--pasword-file", "f"}, 2, "",
     "lximport convert: unknown option '--pasword-file'; did you mean '--password-file'?"},
    {{"report", "x.ret", "-o", "r.html", "--fromat=html"}, 2, "",
     "lximport report: unknown option '--fromat'; did you mean '--format'?"},
    {{"batch", "in", "-o", "out", "--job", "2"}, 2, "",
     "lximport batch: unknown option '--job'; did you mean '--jobs'?"},
    {{"inspect", "x.ret", "--frobnicate"}, 2, "",
     "lximport inspect: unknown option '--frobnicate'; see 'lximport help inspect'"},
    // batch has no --trace, and says nothing of it.
    {{"batch", "in", "-o", "out", "--trace"}, 2, "",
     "lximport batch: unknown option '--trace'; see 'lximport help batch'"},
    {{"pack", "d.json", "-o", "r.ret", "--password-stdin"}, 2, "",
     "lximport pack: unknown option '--password-stdin'; see 'lximport help pack'"},
    {{"convert", "x.ret", "-x"}, 2, "", "lximport convert: unknown option '-x'; see 'lximport help convert'"},
    {{"convert", "x.ret", "-o", "x.json", "--", "--pasword-file"}, 2, "",
     "lximport convert: unexpected argument '--pasword-file'; see 'lximport help convert'"},
    // The parser's findings in the tool's words.
    {{"convert", "x.ret"}, 2, "",
     "lximport convert: --output is required; see 'lximport help convert'"},
    {{"convert", "x.ret", "-o"}, 2, "",
     "lximport convert: --output needs a value; see 'lximport help convert'"},
    {{"report", "-o", "x.html"}, 2, "",
     "lximport report: RETURN is required; see 'lximport help report'"},
    {{"inspect", "a.ret", "b.ret"}, 2, "",
     "lximport inspect: unexpected argument 'b.ret'; see 'lximport help inspect'"},
    {{"convert", "x.ret", "-o", "x.json", "--password-stdin", "--password-file", "p"}, 2, "",
     "lximport convert: give --password-file or --password-stdin, not both; see 'lximport help "
     "convert'"},
    {{"batch", "in", "-o", "out", "--resume"}, 2, "",
     "lximport batch: --resume needs --results; see 'lximport help batch'"},
    {{"batch", "in", "-o", "out", "--jobs", "0"}, 2, "",
     "lximport batch: --jobs: '0' is not a whole number from 1 to 1024; see 'lximport help batch'"},
    {{"batch", "in", "-o", "out", "--jobs", "1025"}, 2, "",
     "lximport batch: --jobs: '1025' is not a whole number from 1 to 1024; see 'lximport help "
     "batch'"},
    {{"batch", "in", "-o", "out", "--jobs", "two"}, 2, "",
     "lximport batch: --jobs: 'two' is not a whole number from 1 to 1024; see 'lximport help batch'"},
    {{"batch", "in", "-o", "out", "--timeout", "0"}, 2, "",
     "lximport batch: --timeout: '0' is not a number of seconds above 0 (for instance 60 or 2.5); "
     "see 'lximport help batch'"},
    {{"batch", "in", "-o", "out", "--timeout", "-5"}, 2, "",
     "lximport batch: --timeout: '-5' is not a number of seconds above 0 (for instance 60 or 2.5); "
     "see 'lximport help batch'"},
    {{"batch", "in", "-o", "out", "--report", "pdf"}, 2, "",
     "lximport batch: --report: 'pdf' is not one of html or json; see 'lximport help batch'"},
    {{"report", "x.ret", "-o", "-", "--format", "xml"}, 2, "",
     "lximport report: --format: 'xml' is not one of json or html; see 'lximport help report'"},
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

// `lximport` alone says how to start: the usage, the commands and where the
// help is, on standard error, as a wrong command line.
TEST(CliHelpTest, TheProgramAloneShowsHowToStart) {
  const CliRun run = RunCli({});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("Usage: lximport COMMAND [ARGUMENTS] [OPTIONS]\n")) << run.err;
  for (const cli::CommandEntry& command : cli::Commands()) {
    EXPECT_NE(run.err.find("\n  " + std::string(command.name) + " "), std::string::npos) << command.name;
  }
  EXPECT_NE(run.err.find("Run 'lximport help COMMAND'"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("batch-worker"), std::string::npos);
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

// Words of the option parser that a person should never read.
const char* const kParserWords[] = {"TEXT", "REQUIRED", "Excludes", "Needs:", "UINT", "FLOAT",
                                    "[OPTIONS]", " in [", "SUBCOMMAND", "POSITIONALS", "ENUM"};

// Every command's help: its usage, its own arguments and options in the
// tool's words, the rules between them in sentences, then its examples and
// its exit statuses with the table's meanings; `help COMMAND` is the
// command's --help.
TEST(CliHelpTest, EveryCommandsHelpIsInTheToolsWords) {
  const std::vector<std::string> allOptions = {"--output", "--host-lib", "--password-file",
                                               "--password-stdin", "--report", "--trace", "--format",
                                               "--jobs", "--results", "--passwords", "--resume",
                                               "--force", "--timeout", "--shard", "--overview",
                                               "--json", "--form", "--order", "--layout",
                                               "--swapped", "--stored", "--open"};
  for (const cli::CommandEntry& command : cli::Commands()) {
    const std::string name(command.name);
    SCOPED_TRACE(name);
    const CliRun help = RunCli({"help", name});
    const CliRun own = RunCli({name, "--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out, own.out);
    EXPECT_TRUE(help.out.starts_with("Usage: lximport " + name)) << help.out;
    for (const char* word : kParserWords) {
      EXPECT_EQ(help.out.find(word), std::string::npos) << word << "\n" << help.out;
    }
    // Only the options the command has, each listed once.
    for (const std::string& option : allOptions) {
      bool has = false;
      for (const cli::ArgumentHelp& argument : command.arguments) has = has || argument.name == option;
      const size_t listed = help.out.find("\n  " + option + " ");
      const size_t shortListed = help.out.find(", " + option + " ");
      EXPECT_EQ(listed != std::string::npos || shortListed != std::string::npos, has) << option;
    }
    const size_t examples = help.out.find("\nExamples:\n");
    const size_t statuses = help.out.find("\nExit status:\n");
    ASSERT_NE(examples, std::string::npos) << help.out;
    ASSERT_NE(statuses, std::string::npos) << help.out;
    EXPECT_LT(help.out.rfind("--help"), examples) << "the examples come after every option";
    for (const cli::ExitStatus status : cli::StatusesOf(command)) {
      char number[16];
      std::snprintf(number, sizeof number, "\n%5d  ", cli::StatusCode(status));
      const std::string meaning(cli::MeaningOf(status));
      const size_t at = help.out.find(number + meaning.substr(0, meaning.find(' ', 20)), statuses);
      EXPECT_NE(at, std::string::npos) << number << meaning;
    }
    // What -q says fits the command: nothing converts in these.
    if (name == "overview" || name == "inspect" || name == "pack" || name == "unpack") {
      const size_t quiet = help.out.find("-q, --quiet");
      ASSERT_NE(quiet, std::string::npos);
      EXPECT_EQ(help.out.substr(quiet, help.out.find("\n  -v", quiet) - quiet).find("conversion"),
                std::string::npos);
    }
  }
}

TEST(CliHelpTest, RulesBetweenOptionsAreSentences) {
  const std::pair<std::string, std::string> cases[] = {
      {"convert", "\nGive --password-file or --password-stdin, not both.\n"},
      {"convert", "\nGive -q or -v, not both.\n"},
      {"batch", "\nGive --resume or --force, not both.\n"},
      {"batch", "\n--resume needs --results.\n"},
      {"batch", "  --jobs N              Conversions at once, 1 to 1024 (default: one per core)\n"},
      {"report", "[--password-file FILE | --password-stdin]"},
  };
  for (const auto& [command, text] : cases) {
    const CliRun help = RunCli({"help", command});
    EXPECT_NE(help.out.find(text), std::string::npos) << command << ": " << text << "\n" << help.out;
  }
  EXPECT_EQ(RunCli({"help", "pack"}).out.find("not both.\n--"), std::string::npos);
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

std::string OneLine(const std::string& text) {
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) line += (line.empty() ? "" : " ") + word;
  return line;
}

// docs/cli.md's synopsis, and so the manual page's, is each command's usage
// line as its help gives it.
TEST(CliHelpTest, TheManualsSynopsisIsEachCommandsUsage) {
  std::istringstream doc(ReadFile(LX_CLI_DOC));
  std::vector<std::string> entries;
  for (std::string line; std::getline(doc, line);) {
    if (line.starts_with("    lximport ")) {
      entries.push_back(line);
    } else if (!entries.empty() && line.starts_with("     ")) {
      entries.back() += " " + line;
    } else if (!entries.empty()) {
      break;  // the synopsis is the document's first block
    }
  }
  for (std::string& entry : entries) entry = OneLine(entry);
  for (const cli::CommandEntry& command : cli::Commands()) {
    const std::string help = RunCli({"help", std::string(command.name)}).out;
    const std::string usage = OneLine(help.substr(0, help.find("\n\n")).substr(std::string("Usage: ").size()));
    EXPECT_NE(std::find(entries.begin(), entries.end(), usage), entries.end())
        << usage << "\nis not in docs/cli.md's synopsis";
  }
}

// A line of docs/cli.md as this system's documents show it: of
// "[words]{.linux}" and "[words]{.windows}", this system's words alone.
static std::string ForThisSystem(std::string line) {
#ifdef _WIN32
  const std::string kept = "]{.windows}", dropped = "]{.linux}";
#else
  const std::string kept = "]{.linux}", dropped = "]{.windows}";
#endif
  for (const std::string& mark : {kept, dropped}) {
    for (size_t end = line.find(mark); end != std::string::npos; end = line.find(mark)) {
      const size_t start = line.rfind('[', end);
      const std::string words = mark == kept ? line.substr(start + 1, end - start - 1) : "";
      line.replace(start, end + mark.size() - start, words);
    }
  }
  return line;
}

// docs/cli.md's table of exit statuses, and so the manual page made from it,
// says what the tool's table says: each status, its meaning and the commands
// that give it.
TEST(CliHelpTest, TheManualsExitStatusesAreTheTools) {
  std::istringstream doc(ReadFile(LX_CLI_DOC));
  std::vector<std::string> rows;
  bool inSection = false;
  for (std::string line; std::getline(doc, line);) {
    if (line.starts_with("## ")) inSection = line == "## Exit status";
    if (inSection && line.starts_with("| ") && line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[2]))) {
      rows.push_back(ForThisSystem(line));
    }
  }
  std::vector<std::string> expected;
  for (const cli::ExitStatusMeaning& row : cli::kExitStatuses) {
    std::string commands;
    size_t count = 0;
    size_t all = 0;
    for (const cli::CommandEntry& command : cli::Commands()) {
      if (command.name == "help") continue;
      ++all;
      for (const cli::ExitStatus status : cli::StatusesOf(command)) {
        if (status != row.status) continue;
        commands += (commands.empty() ? "" : ", ") + std::string(command.name);
        ++count;
      }
    }
    if (count == all) commands = "every command";
    expected.push_back("| " + std::to_string(cli::StatusCode(row.status)) + " | " +
                       std::string(row.meaning) + " | " + commands + " |");
  }
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace lx::clitest
