/*
 * Keeps the help texts as tables checked at compile time, and rewrites or refuses a command line
 * before CLI11 parses it. AddHelp turns each table entry into the footer of the CLI11 command with
 * the same name, so those commands have to exist first. PrepareArguments looks words up in the
 * same application, so `help` counts as a command only after AddHelp has run. Words it does not
 * know go through NearestName, which ranks the visible commands by edit distance. Errors that
 * CLI11 finds later are printed by ComplainAboutParse.
 */
#include "command_help.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "command_support.h"
#include "printed_text.h"

namespace lx::cli {
namespace {

// Every exit status a command's help may list, with the words docs/cli.md's
// table uses.
struct StatusMeaning {
  int status;
  std::string_view meaning;
};

constexpr StatusMeaning kStatusMeanings[] = {
    {0, "success"},
    {1, "an unexpected failure (out of memory, an internal error)"},
    {2, "the command line is wrong"},
    {3, "a description or a return file that cannot be read as one"},
    {4, "the output file could not be written"},
    {5, "the password source could not be read"},
    {10, "0xFFFF: the return file cannot be opened or read as a return"},
    {11, "0xFFFE: the form-writing library refused to open the output"},
    {12, "0xFFFD: not a tax-year-2005 return, or its data could not be converted"},
    {13, "0xFFFC: the form-writing library cannot be loaded"},
    {14, "0xFFFB: the form-writing library lacks one of its seven functions"},
    {15, "0xFFFA: wrong password, a protected return without one, or a password for an "
         "unprotected return"},
    {16, "converted in part: the first part of the schedule stopped early"},
    {19, "the library returned a code it does not document"},
    {20, "some return failed, crashed, timed out or was converted only in part"},
    {21, "refused before the start: colliding or existing outputs, OUTDIR inside an INPUT, "
         "the passwords file"},
    {130, "interrupted by SIGINT or SIGTERM"},
};

// An empty line marks a slot that is not set; HelpIsComplete and Footer both pass over it.
struct Example {
  std::string_view line;  // the command line, after "lximport "
  std::string_view what;
};

constexpr size_t kMaxExamples = 3;
// The longest list, convert's, has 13 statuses, so one slot is left as its tail. A list of 14
// would still work, because the loops also stop at the array's size; a 15th status does not
// compile until this is raised.
constexpr size_t kMaxStatuses = 14;

struct CommandHelp {
  // Has to be the name the command was added under: AddHelp looks the command up by it, and each
  // example line must begin with it.
  std::string_view name;
  std::array<Example, kMaxExamples> examples;  // the first two or three are set
  std::array<int, kMaxStatuses> statuses;      // ascending; the unused tail is 0
};

constexpr CommandHelp kCommandHelp[] = {
    {"convert",
     {{{"convert client.ret -o client.json",
        "convert through the reference library into a JSON output return"},
       {"convert client.ret -o client.json --report client-review.html",
        "also write the review of what was carried and what was not"},
       {"convert client.ret -o client.json --password-file client.pw",
        "convert a protected return"}}},
     {0, 1, 2, 4, 5, 10, 11, 12, 13, 14, 15, 16, 19}},
    {"report",
     {{{"report client.ret -o client-review.html", "the review as one page for a browser"},
       {"report client.ret -o client-review.json", "the same review as a JSON document"},
       {"report client.ret -o client-review.html --password-stdin < client.pw",
        "the review of a protected return"}}},
     {0, 1, 2, 4, 5, 10, 12, 15, 16, 19}},
    {"batch",
     {{{"batch clients/ -o converted/ --results results.jsonl",
        "convert every return under clients/, one JSON line per return in results.jsonl"},
       {"batch clients/ -o converted/ --results results.jsonl --resume",
        "go on after an interruption, skipping what is converted"},
       {"batch clients/ -o converted/ --passwords passwords.json --shard 2/4",
        "this machine's quarter of the returns, protected ones with their passwords"}}},
     {0, 1, 2, 20, 21, 130}},
    {"overview",
     {{{"overview results.jsonl -o overview.html",
        "the page of what a batch left behind, made again from its results"},
       {"overview shard1.jsonl shard2.jsonl -o overview.html",
        "one page over the results of two machines' shards"}}},
     {0, 1, 2, 3, 4}},
    {"inspect",
     {{{"inspect client.ret", "what the container holds, the head check and the forms"},
       {"inspect client.ret --form FW2 --json", "one form's fields, as JSON"}}},
     {0, 1, 2, 3, 4, 5, 15}},
    {"pack",
     {{{"pack sample-return.json -o sample.ret", "write a return file from a description"},
       {"pack sample-return.json -o protected.ret --password-file sample-password.txt",
        "the same return, protected"}}},
     {0, 1, 2, 3, 4, 5}},
    {"unpack",
     {{{"unpack client.ret -o client-description.json", "describe a return file as JSON"},
       {"unpack protected.ret --password-file sample-password.txt",
        "describe a protected one on standard output"}}},
     {0, 1, 2, 3, 4, 5, 15}},
    {"help",
     {{{"help", "the commands"}, {"help convert", "convert's options, examples and exit statuses"}}},
     {0, 2}},
};

// Ties the lists to kStatusMeanings: a status without words there stops the build instead of
// printing an empty meaning.
constexpr bool IsListedStatus(int status) {
  for (const StatusMeaning& known : kStatusMeanings) {
    if (known.status == status) return true;
  }
  return false;
}

// For overview, two examples are counted and the empty third is passed over; its statuses 0, 1, 2,
// 3, 4 each exceed the one before, and the 0 in sixth place ends the walk.
constexpr bool HelpIsComplete(const CommandHelp& help) {
  size_t examples = 0;
  for (const Example& example : help.examples) {
    if (!example.line.empty()) {
      if (!example.line.starts_with(help.name) || example.what.empty()) return false;
      ++examples;
    }
  }
  if (examples < 2) return false;
  // Below 0, so that the leading 0 passes the ascending test. A repeated status, as in 2, 2, fails
  // it.
  int previous = -1;
  for (size_t i = 0; i < help.statuses.size(); ++i) {
    const int status = help.statuses[i];
    // 0 is both "success" and the filler, and only its place tells them apart: first it is a
    // status, later it ends the list. Footer reads the list by the same rule.
    if (i > 0 && status == 0) break;  // the unused tail
    if (status <= previous || !IsListedStatus(status)) return false;
    previous = status;
  }
  return help.statuses[0] == 0;
}

constexpr bool AllHelpIsComplete() {
  for (const CommandHelp& help : kCommandHelp) {
    if (!HelpIsComplete(help)) return false;
  }
  return true;
}
static_assert(AllHelpIsComplete(),
              "every command's help has two or three examples of itself and ascending, "
              "documented exit statuses starting with 0");

// For statuses from kCommandHelp the empty result is not reached, since the static_assert has
// found each of them in the table.
std::string_view MeaningOf(int status) {
  for (const StatusMeaning& known : kStatusMeanings) {
    if (known.status == status) return known.meaning;
  }
  return {};
}

std::string Footer(const CommandHelp& help) {
  std::string footer = "Examples:\n";
  for (const Example& example : help.examples) {
    if (example.line.empty()) continue;
    footer += "  lximport " + std::string(example.line) + "\n      " + std::string(example.what) +
              "\n";
  }
  footer += "\nExit status:\n";
  for (size_t i = 0; i < help.statuses.size(); ++i) {
    if (i > 0 && help.statuses[i] == 0) break;
    char number[8];
    // Five columns line up statuses of one to three digits: 4 gets four spaces before it, 130 gets
    // two.
    std::snprintf(number, sizeof number, "%5d", help.statuses[i]);
    footer += std::string(number) + "  " + std::string(MeaningOf(help.statuses[i])) + "\n";
  }
  footer.pop_back();  // CLI11 ends the footer with its own line end
  return footer;
}

// The commands a person may type; the batch's workers are started by it alone.
std::vector<std::string> VisibleCommands(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter, CLI11 goes through all the added subcommands; without one it would return only
  // those the parse has met.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!command->get_group().empty()) names.push_back(command->get_name());
  }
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

// Only prints; the caller still has to set refused. Suggestions come from the visible commands, so
// a hidden one is not offered.
void RefuseUnknownCommand(const CLI::App& app, std::string_view prefix, const std::string& word) {
  std::string line = std::string(prefix) + "unknown command '" + word + "'";
  const std::string nearest = NearestName(word, VisibleCommands(app));
  if (!nearest.empty()) {
    line += "; did you mean '" + nearest + "'?";
  } else {
    line += "; see 'lximport help'";
  }
  Print(stderr, "%s\n", line.c_str());
}

// CLI11 words its messages as sentences; in the middle of our line they read
// as the rest of it.
std::string AsLineRest(std::string message) {
  // Only a capital followed by a small letter is lowered: "The" becomes "the", while a name in
  // capitals such as RETURN stays. The casts matter because these character functions are
  // undefined for negative char values.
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

void AddHelp(CLI::App& app) {
  CLI::App* help = app.add_subcommand("help", "Show the commands, or one command's help");
  // Listed for its usage line only: PrepareArguments turns `help` into
  // `--help` and `help COMMAND` into `COMMAND --help` before parsing.
  help->add_option("COMMAND", "The command whose options, examples and exit statuses to show");
  // `help` has an entry too, so it is added before this loop: get_subcommand throws when no
  // command has the name.
  for (const CommandHelp& entry : kCommandHelp) {
    CLI::App* command = app.get_subcommand(std::string(entry.name));
    command->footer(Footer(entry));
  }
  // People type commands; "subcommand" is CLI11's word.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    // An empty group is what hides a command, so it must stay empty; a group set here would list
    // the worker in --help.
    if (!command->get_group().empty()) command->group("Commands");
  }
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.footer("Run 'lximport help COMMAND' for a command's options, examples and exit statuses.");
}

Dispatch PrepareArguments(const CLI::App& app, std::vector<std::string> arguments) {
  Dispatch dispatch;
  dispatch.args = std::move(arguments);
  // A reference into the result: what is assigned to args below is what the caller gets to parse.
  std::vector<std::string>& args = dispatch.args;
  if (args.size() < 2) {
    Print(stderr, "lximport: a command is required; see 'lximport help'\n");
    dispatch.refused = true;
    return dispatch;
  }
  const std::string first = args[1];
  if (first.starts_with("-")) {
    if (first == "-h" || first == "--help" || first == "--version") return dispatch;
    // CLI11 would only say that a command is required.
    Print(stderr, "lximport: unknown option '%s'; see 'lximport help'\n", first.c_str());
    dispatch.refused = true;
    return dispatch;
  }
  if (!IsCommand(app, first)) {
    RefuseUnknownCommand(app, "lximport: ", first);
    dispatch.refused = true;
    return dispatch;
  }
  if (first != "help") return dispatch;
  if (args.size() == 2) {
    // The braced list copies its strings before the assignment replaces the old ones, so args[0]
    // can still be read here.
    args = {args[0], "--help"};
    return dispatch;
  }
  if (args[2].starts_with("-")) return dispatch;  // help's own --help, or CLI11's complaint
  if (args.size() > 3) {
    Print(stderr, "lximport help: one command at most; see 'lximport help help'\n");
    dispatch.refused = true;
    return dispatch;
  }
  const std::string topic = args[2];
  if (!IsCommand(app, topic)) {
    RefuseUnknownCommand(app, "lximport help: ", topic);
    dispatch.refused = true;
    return dispatch;
  }
  // `lximport help pack` leaves as `lximport pack --help`, and `lximport help help` as `lximport
  // help --help`.
  args = {args[0], topic, "--help"};
  return dispatch;
}

void ComplainAboutParse(const CLI::App& app, const CLI::ParseError& error) {
  // Without a filter this returns the commands the parse has met, so an empty list means it failed
  // before reaching one.
  const auto parsed = app.get_subcommands();
  const std::string message = AsLineRest(error.what());
  if (parsed.empty()) {
    Print(stderr, "lximport: %s; see 'lximport help'\n", message.c_str());
    return;
  }
  const std::string& command = parsed.back()->get_name();
  Complain(command, message + "; see 'lximport help " + command + "'");
}

}  // namespace lx::cli
