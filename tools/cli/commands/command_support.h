// What the subcommands share: their options of verbosity and password, and
// checks of option values in words; their complaints are complaints.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "complaints.h"
#include "password_source.h"
#include "return_facts.h"
#include "secret_text.h"

namespace CLI {
class App;
class Validator;
}

namespace lx::cli {

// -q,--quiet and -v,--verbose, which exclude each other.
void AddVerbosityOptions(CLI::App& command, Verbosity& verbosity);

// --password-file FILE and, when withStdin, --password-stdin, which exclude
// each other.
void AddPasswordOptions(CLI::App& command, PasswordOptions& options, bool withStdin);

// Checks of an option's value that say what was wrong in words: "0 is not a
// whole number from 1 to 1024".
CLI::Validator WholeNumberIn(unsigned low, unsigned high);
CLI::Validator SecondsAboveZero();
CLI::Validator OneOf(std::vector<std::string> words);

// The password for a command on a return file: from the chosen source, or
// asked for on the terminal when the return is protected (as its facts,
// read before, say) and none was chosen. False, after complaining, when the
// source could not be read; given says whether secret holds the password.
bool PasswordForReturn(std::string_view command, const ReturnFacts& facts, const PasswordOptions& options,
                       SecretText& secret, bool& given);

}  // namespace lx::cli
