#include "command_help.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <utility>

#include "command_support.h"
#include "command_table.h"
#include "printed_text.h"
#include "standard_streams.h"

namespace lx::cli {
namespace {

constexpr size_t kLineWidth = 80;
constexpr std::string_view kProgram = "lximport";
constexpr std::string_view kAbout =
    "Brings returns saved by another tax program (tax year 2005) into the host's form library, "
    "and looks inside them.";
// Taken before the command as after it.
constexpr std::string_view kGlobalOptions[] = {"-q", "--quiet", "-v", "--verbose", "-h", "--help"};

// The words, after the indent, wrapped at kLineWidth; lines after the first
// are indented by hang.
std::string Wrapped(std::string_view start, std::string_view text, size_t hang) {
  std::string out(start);
  size_t column = out.size();
  bool first = true;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!first && column + 1 + word.size() > kLineWidth) {
      out += "\n" + std::string(hang, ' ');
      column = hang;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return out + "\n";
}

// The parser's option for a row of the table.
const CLI::Option* OptionFor(const CLI::App& command, const ArgumentHelp& row) {
  return command.get_option_no_throw(std::string(row.name));
}

bool IsFlag(const ArgumentHelp& row) { return row.name.starts_with("--") && row.value.empty(); }

// "-o, --output" in a list, "-o" in a usage line.
std::string NamesOf(const CLI::Option& option, bool shortest) {
  std::string names;
  for (const std::string& name : option.get_snames()) {
    if (shortest) return "-" + name;
    names += "-" + name + ", ";
  }
  for (const std::string& name : option.get_lnames()) {
    if (shortest) return "--" + name;
    names += "--" + name;
    break;
  }
  return names;
}

std::string UsageWord(const CLI::Option& option, const ArgumentHelp& row) {
  if (option.get_positional()) {
    const std::string name(row.name);
    const bool many = option.get_items_expected_max() > 1;
    return many ? name + "..." : name;
  }
  std::string word = NamesOf(option, true);
  if (!row.value.empty()) word += " " + std::string(row.value);
  return word;
}

// Options that exclude each other, each pair once, in the table's order.
std::vector<std::pair<const ArgumentHelp*, const ArgumentHelp*>> ExclusivePairs(
    const CLI::App& command, const CommandEntry& entry) {
  std::vector<std::pair<const ArgumentHelp*, const ArgumentHelp*>> pairs;
  for (size_t a = 0; a < entry.arguments.size(); ++a) {
    const CLI::Option* first = OptionFor(command, entry.arguments[a]);
    for (size_t b = a + 1; b < entry.arguments.size(); ++b) {
      const CLI::Option* second = OptionFor(command, entry.arguments[b]);
      if (first->get_excludes().count(const_cast<CLI::Option*>(second)) != 0 ||
          second->get_excludes().count(const_cast<CLI::Option*>(first)) != 0) {
        pairs.emplace_back(&entry.arguments[a], &entry.arguments[b]);
      }
    }
  }
  return pairs;
}

std::string Usage(const CLI::App& command, const CommandEntry& entry) {
  const auto pairs = ExclusivePairs(command, entry);
  std::vector<std::string> words;
  std::set<const ArgumentHelp*> placed;
  // Positionals and required options first, as they are typed.
  for (const ArgumentHelp& row : entry.arguments) {
    const CLI::Option* option = OptionFor(command, row);
    if (!option->get_required()) continue;
    words.push_back(UsageWord(*option, row));
    placed.insert(&row);
  }
  for (const ArgumentHelp& row : entry.arguments) {
    if (placed.count(&row) != 0) continue;
    const CLI::Option* option = OptionFor(command, row);
    std::string word = UsageWord(*option, row);
    for (const auto& [first, second] : pairs) {
      if (first != &row) continue;
      word += " | " + UsageWord(*OptionFor(command, *second), *second);
      placed.insert(second);
    }
    words.push_back("[" + word + "]");
    placed.insert(&row);
  }
  const std::string start = "Usage: " + std::string(kProgram) + " " + std::string(entry.name) + " ";
  // Wrapped at the spaces between the words, never inside a bracket.
  std::string line = start;
  size_t column = line.size();
  for (const std::string& word : words) {
    if (column > start.size() && column + 1 + word.size() > kLineWidth) {
      line += "\n" + std::string(start.size(), ' ');
      column = start.size();
    } else if (column > start.size()) {
      line += ' ';
      ++column;
    }
    line += word;
    column += word.size();
  }
  return line + "\n";
}

std::string Rules(const CLI::App& command, const CommandEntry& entry) {
  std::string rules;
  for (const auto& [first, second] : ExclusivePairs(command, entry)) {
    rules += Wrapped("", "Give " + NamesOf(*OptionFor(command, *first), true) + " or " +
                             NamesOf(*OptionFor(command, *second), true) + ", not both.",
                     0);
  }
  for (const ArgumentHelp& row : entry.arguments) {
    const CLI::Option* option = OptionFor(command, row);
    for (const CLI::Option* needed : option->get_needs()) {
      rules += Wrapped("", NamesOf(*option, true) + " needs " + NamesOf(*needed, true) + ".", 0);
    }
  }
  return rules;
}

// Rows of a name column and a text column, the texts side by side.
class Listing {
 public:
  void Add(std::string name, std::string text) { rows_.emplace_back(std::move(name), std::move(text)); }
  std::string Text() const {
    size_t width = 0;
    for (const auto& [name, text] : rows_) width = std::max(width, name.size());
    const size_t hang = 2 + width + 2;
    std::string out;
    for (const auto& [name, text] : rows_) {
      out += Wrapped("  " + name + std::string(width - name.size() + 2, ' '), text, hang);
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
};

std::string Sentence(std::string_view phrase) {
  std::string text(phrase);
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string CommandHelp(const CLI::App& command, const CommandEntry& entry) {
  std::string help = Usage(command, entry) + "\n" + Wrapped("", std::string(entry.summary) + ".", 0);
  Listing positionals;
  Listing options;
  for (const ArgumentHelp& row : entry.arguments) {
    const CLI::Option* option = OptionFor(command, row);
    std::string text = Sentence(row.text);
    if (option->get_positional()) {
      positionals.Add(UsageWord(*option, row), text);
      continue;
    }
    if (option->get_required()) text += "; required";
    std::string names = NamesOf(*option, false);
    if (!IsFlag(row)) names += " " + std::string(row.value);
    options.Add(names, text);
  }
  options.Add("-h, --help", "Show this help");
  help += "\nArguments:\n" + positionals.Text() + "\nOptions:\n" + options.Text();
  const std::string rules = Rules(command, entry);
  if (!rules.empty()) help += "\n" + rules;
  help += "\nExamples:\n";
  for (const Example& example : entry.examples) {
    if (example.line.empty()) continue;
    help += "  " + std::string(kProgram) + " " + std::string(example.line) + "\n";
    help += Wrapped("      ", example.what, 6);
  }
  help += "\nExit status:\n";
  for (const ExitStatus status : StatusesOf(entry)) {
    char number[8];
    std::snprintf(number, sizeof number, "%5d  ", StatusCode(status));
    help += Wrapped(number, MeaningOf(status), 7);
  }
  return help;
}

// The manual's OPTIONS section, as Markdown for the page's writer: for each
// command a subsection listing its arguments and options with the words of
// its help, so that the manual and the help cannot say different things.
std::string ManualOptions(const CLI::App& app) {
  std::string text = "## Options\n\nEvery command also takes `-q` (`--quiet`), `-v` (`--verbose`) "
                     "and `-h` (`--help`), before it or after it.\n";
  for (const CommandEntry& entry : Commands()) {
    const CLI::App* command = app.get_subcommand(std::string(entry.name));
    text += "\n### " + std::string(entry.name) + " options\n\n" + std::string(entry.summary) + ".\n";
    for (const ArgumentHelp& row : entry.arguments) {
      const CLI::Option* option = OptionFor(*command, row);
      std::string names = option->get_positional() ? UsageWord(*option, row) : NamesOf(*option, false);
      if (!option->get_positional() && !IsFlag(row)) names += " " + std::string(row.value);
      std::string words = Sentence(row.text);
      if (!option->get_positional() && option->get_required()) words += "; required";
      text += "\n`" + names + "`\n:   " + words + ".\n";
    }
  }
  return text;
}

std::string CommandList() {
  Listing commands;
  for (const CommandEntry& entry : Commands()) commands.Add(std::string(entry.name), std::string(entry.summary));
  return "Commands:\n" + commands.Text();
}

constexpr std::string_view kUsageLines =
    "Usage: lximport COMMAND [ARGUMENTS] [OPTIONS]\n"
    "       lximport help [COMMAND]\n"
    "       lximport --version\n";
constexpr std::string_view kMoreHelp =
    "Run 'lximport help COMMAND' for a command's options, examples and exit statuses.\n";

std::string ProgramHelp() {
  Listing options;
  options.Add("-h, --help", "Show this help");
  options.Add("--version", "Print the CLI's and the library's versions");
  return std::string(kUsageLines) + "\n" + Wrapped("", kAbout, 0) + "\n" + CommandList() +
         "\nOptions:\n" + options.Text() + "\n" +
         Wrapped("", "Every command also takes -q (--quiet), -v (--verbose) and -h (--help), "
                     "before it or after it.", 0) +
         std::string(kMoreHelp);
}

// What `lximport` alone says: how to start.
std::string ShortUsage() {
  return std::string(kUsageLines) + "\n" + CommandList() + "\n" + std::string(kMoreHelp);
}

// The commands a person may type; the batch's workers are started by it alone.
std::vector<std::string> VisibleCommands() {
  std::vector<std::string> names;
  for (const CommandEntry& entry : Commands()) names.emplace_back(entry.name);
  return names;
}

// Hidden commands count here, unlike in VisibleCommands; otherwise PrepareArguments would refuse a
// command line that starts with the batch worker's name.
bool IsCommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (command->get_name() == word) return true;
  }
  return false;
}

// Optimal string alignment distance: insertions, deletions, substitutions and
// swaps of two neighbours ("covnert") each count one.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b. Row 0 and
  // column 0 are pure insertions or deletions, which also settles an empty word.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // From "covnert" to "convert", at i = 4 and j = 4 the pairs "vn" and "nv" cross, so the cell
      // becomes d[2][2] + 1 = 1 where two substitutions cost 2. The tests for i > 1 and j > 1 keep
      // the indexes from falling below 0.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

void RefuseUnknownCommand(std::string_view prefix, const std::string& word) {
  std::string line = std::string(prefix) + "unknown command '" + word + "'";
  const std::string nearest = NearestName(word, VisibleCommands());
  if (!nearest.empty()) {
    line += "; did you mean '" + nearest + "'?";
  } else {
    line += "; see 'lximport help'";
  }
  Print(stderr, "%s\n", line.c_str());
}

// Every name of the command's options: "--output", "-o", "--help", "-h".
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The nearest long name to a mistyped one, compared without the dashes so
// that the same nearness holds as for commands.
std::string NearestOption(const std::string& word, const std::vector<std::string>& names) {
  if (!word.starts_with("--")) return {};
  std::vector<std::string> bare;
  for (const std::string& name : names) {
    if (name.starts_with("--")) bare.push_back(name.substr(2));
  }
  const std::string nearest = NearestName(word.substr(2), bare);
  return nearest.empty() ? std::string() : "--" + nearest;
}

// The first word that is an option the command does not have; empty when
// there is none. After "--" every word is an argument.
std::string UnknownOption(const std::vector<std::string>& words, const std::vector<std::string>& names) {
  for (const std::string& word : words) {
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') continue;
    if (std::isdigit(static_cast<unsigned char>(word[1]))) continue;  // a negative number, a value
    std::string name = word;
    if (word.starts_with("--")) {
      name = word.substr(0, word.find('='));
    } else if (word.size() > 2) {
      name = word.substr(0, 2);  // -ofile: -o with its value
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) return name;
  }
  return {};
}

bool IsGlobalOption(std::string_view word) {
  return std::find(std::begin(kGlobalOptions), std::end(kGlobalOptions), word) !=
         std::end(kGlobalOptions);
}

// CLI11 words its messages as sentences, some in its own terms; in the middle
// of our line they read as the rest of it, in ours.
std::string InOurWords(const CLI::ParseError& error) {
  std::string message = error.what();
  const std::string_view notExpected = "The following argument was not expected: ";
  const std::string_view notExpectedMany = "The following arguments were not expected: ";
  if (message.starts_with(notExpected) || message.starts_with(notExpectedMany)) {
    const size_t start = message.starts_with(notExpected) ? notExpected.size() : notExpectedMany.size();
    return "unexpected argument '" + message.substr(start, message.find(' ', start) - start) + "'";
  }
  if (const size_t excludes = message.find(" excludes "); excludes != std::string::npos &&
                                                          message.find(' ') == excludes) {
    return "give " + message.substr(0, excludes) + " or " + message.substr(excludes + 10) +
           ", not both";
  }
  if (const size_t needs = message.find(" requires "); needs != std::string::npos &&
                                                       message.find(' ') == needs) {
    return message.substr(0, needs) + " needs " + message.substr(needs + 10);
  }
  // "--output: 1 required TEXT missing"
  if (const size_t colon = message.find(": "); colon != std::string::npos && message.starts_with("-") &&
                                               message.ends_with(" missing")) {
    return message.substr(0, colon) + " needs a value";
  }
  if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
      std::islower(static_cast<unsigned char>(message[1]))) {
    message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  }
  return message;
}

}  // namespace

std::string NearestName(std::string_view word, const std::vector<std::string>& names) {
  std::string nearest;
  size_t best = 0;
  for (const std::string& name : names) {
    const size_t distance = EditDistance(word, name);
    // One edit in a short word, two in a longer one; a beginning of at least
    // three letters ("conv") names its command as well.
    const size_t allowed = word.size() <= 4 ? 1 : 2;
    // "conv" is 3 edits from "convert", over its allowance of 1, and is accepted only through this
    // test.
    const bool beginning = word.size() >= 3 && name.starts_with(word);
    if (distance > allowed && !beginning) continue;
    // best means nothing until a first name is taken, hence the test for empty. On equal distances
    // the earlier name stays.
    if (nearest.empty() || distance < best) {
      nearest = name;
      best = distance;
    }
  }
  return nearest;
}

void AddHelpCommand(CLI::App& app, int&) {
  CLI::App* help = app.add_subcommand("help");
  // Listed for its usage line only: PrepareArguments turns `help` into
  // `--help` and `help COMMAND` into `COMMAND --help` before parsing.
  help->add_option("COMMAND");
}

void AddHelp(CLI::App& app) {
  app.formatter_fn([](const CLI::App*, std::string, CLI::AppFormatMode) { return ProgramHelp(); });
  for (const CommandEntry& entry : Commands()) {
    CLI::App* command = app.get_subcommand(std::string(entry.name));
    // The table and the parser name the same arguments, each once.
    size_t options = 0;
    for (const ArgumentHelp& row : entry.arguments) {
      if (OptionFor(*command, row) == nullptr) {
        throw std::logic_error("lximport " + std::string(entry.name) + " has no " +
                               std::string(row.name));
      }
    }
    for (const CLI::Option* option : command->get_options()) {
      if (option != command->get_help_ptr()) ++options;
    }
    if (options != entry.arguments.size()) {
      throw std::logic_error("the help of lximport " + std::string(entry.name) +
                             " does not list each of its arguments once");
    }
    command->formatter_fn([&entry](const CLI::App* shown, std::string, CLI::AppFormatMode) {
      return CommandHelp(*shown, entry);
    });
  }
}

Dispatch PrepareArguments(const CLI::App& app, std::vector<std::string> arguments) {
  Dispatch dispatch;
  dispatch.args = std::move(arguments);
  std::vector<std::string>& args = dispatch.args;
  // -q, -v and --help before the command are taken as after it.
  size_t command = 1;
  while (command < args.size() && IsGlobalOption(args[command])) ++command;
  if (command == args.size()) {
    if (command > 1 && (args.back() == "-h" || args.back() == "--help")) {
      args = {args[0], "--help"};
      return dispatch;
    }
    if (command == 1) {
      WriteWhole(stderr, ShortUsage());
    } else {
      Print(stderr, "lximport: a command is required after %s; see 'lximport help'\n",
            args[command - 1].c_str());
    }
    dispatch.refused = true;
    return dispatch;
  }
  const std::string first = args[command];
  if (first.starts_with("-")) {
    if (command == 1 && first == "--version") return dispatch;
    Print(stderr, "lximport: unknown option '%s'; see 'lximport help'\n", first.c_str());
    dispatch.refused = true;
    return dispatch;
  }
  if (!IsCommand(app, first)) {
    RefuseUnknownCommand("lximport: ", first);
    dispatch.refused = true;
    return dispatch;
  }
  std::rotate(args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(command),
              args.begin() + static_cast<std::ptrdiff_t>(command) + 1);
  if (first != "help") {
    const CLI::App* parsed = app.get_subcommand(first);
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    const std::vector<std::string> names = OptionNames(*parsed);
    const std::string unknown = UnknownOption(rest, names);
    if (unknown.empty()) return dispatch;
    std::string line = "unknown option '" + unknown + "'";
    const std::string nearest = NearestOption(unknown, names);
    line += nearest.empty() ? "; see 'lximport help " + first + "'" : "; did you mean '" + nearest + "'?";
    Complain(first, line);
    dispatch.refused = true;
    return dispatch;
  }
  // The manual's OPTIONS section, for the build that writes the manual; not
  // listed in the help.
  if (args.size() == 3 && args[2] == "--man-options") {
    WriteWhole(stdout, ManualOptions(app));
    dispatch.done = true;
    return dispatch;
  }
  // help: what follows the command names a topic; -q and -v change nothing.
  std::vector<std::string> topics;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") {
      args = {args[0], "help", "--help"};
      return dispatch;
    }
    if (IsGlobalOption(args[i])) continue;
    if (args[i].starts_with("-")) {
      Complain("help", "unknown option '" + args[i] + "'; see 'lximport help help'");
      dispatch.refused = true;
      return dispatch;
    }
    topics.push_back(args[i]);
  }
  if (topics.empty()) {
    args = {args[0], "--help"};
    return dispatch;
  }
  if (topics.size() > 1) {
    Print(stderr, "lximport help: one command at most; see 'lximport help help'\n");
    dispatch.refused = true;
    return dispatch;
  }
  if (!IsCommand(app, topics[0]) || FindCommand(topics[0]) == nullptr) {
    RefuseUnknownCommand("lximport help: ", topics[0]);
    dispatch.refused = true;
    return dispatch;
  }
  args = {args[0], topics[0], "--help"};
  return dispatch;
}

void ComplainAboutParse(const CLI::App& app, const CLI::ParseError& error) {
  const auto parsed = app.get_subcommands();
  const std::string message = InOurWords(error);
  if (parsed.empty()) {
    Print(stderr, "lximport: %s; see 'lximport help'\n", message.c_str());
    return;
  }
  const std::string& command = parsed.back()->get_name();
  Complain(command, message + "; see 'lximport help " + command + "'");
}

}  // namespace lx::cli
