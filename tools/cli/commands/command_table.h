// The commands people type, as data: each one's name, the function that adds
// it to the parser, its summary, the words for its arguments and options, its
// examples and the exit statuses it can give. main adds the commands of this
// table and no other (but the batch's workers, which nobody types); the
// parser is told which options there are by each command's Add function, and
// everything a person reads about them comes from here, so that the help,
// the manual and the parser cannot say different things.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "exit_status.h"

namespace CLI {
class App;
}

namespace lx::cli {

// Adds a command to the parser; when it runs, its callback leaves the
// command's exit status in status.
using AddCommand = void (*)(CLI::App& app, int& status);

struct ArgumentHelp {
  std::string_view name;   // a positional's name ("RETURN") or an option's long name ("--output")
  std::string_view value;  // what the option takes ("OUTPUT.json"); empty for a flag or a positional
  std::string_view text;   // what it does, as a phrase
};

struct Example {
  std::string_view line;  // the command line, after "lximport "
  std::string_view what;
};

inline constexpr size_t kMaxExamples = 3;
inline constexpr size_t kMaxStatuses = 14;

struct CommandEntry {
  std::string_view name;
  AddCommand add;
  std::string_view summary;                    // one line for the list of commands
  std::span<const ArgumentHelp> arguments;     // positionals first, then options, in help's order
  std::array<Example, kMaxExamples> examples;  // the first two or three are set
  std::array<ExitStatus, kMaxStatuses> statuses;  // ascending from kOk; the unused tail is kOk
};

// Every command but the batch's workers, in the order the list shows them.
std::span<const CommandEntry> Commands();

// The entry of a command; null for a name that is none.
const CommandEntry* FindCommand(std::string_view name);

// The statuses a command can give, without the unused tail.
std::span<const ExitStatus> StatusesOf(const CommandEntry& command);

}  // namespace lx::cli
