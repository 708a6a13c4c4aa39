// Where a command's password comes from: a file, the standard input, or, for
// a protected return on a terminal with neither, a prompt without echo. The
// password is never taken from the command line itself, which other users
// of the machine can read.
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

// Reads the password from the chosen source. With no source, asks on the
// terminal when askIfNone is set (the return is protected) and the standard
// input is a terminal. A file or standard input loses one trailing line end.
PasswordOutcome ObtainPassword(const PasswordOptions& options, bool askIfNone,
                               std::string_view prompt, SecretText& secret, std::string& error);

}  // namespace lx::cli
