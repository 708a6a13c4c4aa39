// What the subcommands share: their one-line complaints on stderr and the
// password options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "password_source.h"
#include "secret_text.h"

namespace CLI {
class App;
class Validator;
}

namespace lx::cli {

// "lximport <command>: <line>" on stderr.
void Complain(std::string_view command, std::string_view line);

// How much a command says on stderr: -q only errors (and a conversion in
// part, which needs a person), -v the details as well. Standard output is
// the same at every level.
enum class Verbosity : uint8_t { kQuiet, kNormal, kVerbose };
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
// asked for on the terminal when the return is protected and none was chosen.
struct ReturnPassword {
  bool fileIsProtected = false;  // as far as the container can be read
  bool given = false;            // secret holds the password
};

// False, after complaining, when the source could not be read.
bool PasswordForReturn(std::string_view command, const std::string& returnPath,
                       const PasswordOptions& options, SecretText& secret, ReturnPassword& result);

}  // namespace lx::cli
