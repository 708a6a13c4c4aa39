// Where a command's password comes from: a file, the standard input, or, for
// a protected return on a terminal with neither, a prompt without echo. The
// password is never taken from the command line itself, which other users
// of the machine can read. Whatever the source, the password is text, made
// into the Windows-1252 bytes the host passes (password_text.h).
#pragma once

#include <optional>
#include <string>

#include "secret_text.h"

namespace lx::cli {

struct PasswordOptions {
  std::optional<std::string> file;  // --password-file
  bool fromStdin = false;           // --password-stdin
};

enum class PasswordOutcome {
  kNone,    // no source was chosen and none was asked for
  kGiven,   // secret holds the password (possibly empty)
  kFailed,  // the source could not be read; error says why
};

// How many times the terminal asks when the library finds the password wrong.
inline constexpr int kPasswordTries = 3;

// Reads the password from the chosen source. With no source, and given the
// path of a protected return, asks on the terminal when the standard input is
// one, and asks again, up to kPasswordTries times in all, while the library
// finds the password typed wrong for that return; the last one typed is
// given either way, for the command to report.
PasswordOutcome ObtainPassword(const PasswordOptions& options, const std::string* protectedReturn,
                               SecretText& secret, std::string& error);

}  // namespace lx::cli
