// Help as people know it from git: `lximport help [COMMAND]`, every command's
// --help ending with examples and the exit statuses it can give, an unknown
// command named with the nearest known one, and every parse error as one
// line that starts with the command's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace lx::cli {

// Adds the help command and gives every command its footer of examples and
// exit statuses; called once all commands are added.
void AddHelp(CLI::App& app);

// The nearest of the names to the word, when one is close enough to be a
// likely misspelling of it; empty otherwise.
std::string NearestName(std::string_view word, const std::vector<std::string>& names);

// What to do with the command line before parsing it: `help COMMAND` becomes
// `COMMAND --help`, and a first word that names no command is refused.
struct Dispatch {
  bool refused = false;             // the complaint is printed; exit with kUsage
  std::vector<std::string> args;    // otherwise the arguments to parse, program name first
};
Dispatch PrepareArguments(const CLI::App& app, std::vector<std::string> arguments);

// Prints a parse error as "lximport <command>: <message>; see 'lximport help
// <command>'" (before a command is known, "lximport: ...").
void ComplainAboutParse(const CLI::App& app, const CLI::ParseError& error);

}  // namespace lx::cli
