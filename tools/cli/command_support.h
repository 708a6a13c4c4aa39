// What the subcommands share: their one-line complaints on stderr and the
// password options.
#pragma once

#include <string_view>

#include "password_source.h"

namespace CLI {
class App;
}

namespace lx::cli {

// "lximport <command>: <line>" on stderr.
void Complain(std::string_view command, std::string_view line);

// --password-file FILE and, when withStdin, --password-stdin, which exclude
// each other.
void AddPasswordOptions(CLI::App& command, PasswordOptions& options, bool withStdin);

}  // namespace lx::cli
