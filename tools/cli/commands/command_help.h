// Help as people know it from git: `lximport help [COMMAND]`, every command's
// help in the tool's own words and layout (from the command table), ending
// with examples and the exit statuses it can give; an unknown command or
// option named with the nearest known one, and every parse error as one line
// that starts with the command's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace lx::cli {

// The help command itself, as the command table adds it: `lximport help
// [COMMAND]`, which PrepareArguments turns into --help.
void AddHelpCommand(CLI::App& app, int& status);

// Gives every command its help from the command table; called once all
// commands are added. Throws std::logic_error when the table and the parser
// disagree about a command's arguments, which no release may do.
void AddHelp(CLI::App& app);

// The nearest of the names to the word, when one is close enough to be a
// likely misspelling of it; empty otherwise.
std::string NearestName(std::string_view word, const std::vector<std::string>& names);

// What to do with the command line before parsing it: `help COMMAND` becomes
// `COMMAND --help`, -q, -v and --help before the command move after it, and a
// first word that names no command, or an option the command lacks, is
// refused.
struct Dispatch {
  bool refused = false;             // the complaint is printed; exit with kUsage
  bool done = false;                // what was asked is printed; exit with 0
  std::vector<std::string> args;    // otherwise the arguments to parse, program name first
};
Dispatch PrepareArguments(const CLI::App& app, std::vector<std::string> arguments);

// Prints a parse error as "lximport <command>: <message>; see 'lximport help
// <command>'" (before a command is known, "lximport: ...").
void ComplainAboutParse(const CLI::App& app, const CLI::ParseError& error);

}  // namespace lx::cli
