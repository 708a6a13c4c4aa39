// Asking for a password on the controlling terminal with echo turned off.
#pragma once

#include <string>
#include <string_view>

#include "secret_text.h"

namespace lx::cli {

// Writes the prompt to the terminal, reads one line without echo into secret
// (its line end kept, for the password rule to remove) and restores the
// terminal, also when interrupted. False with the whole sentence in error
// when the terminal cannot be used or the input ends before a line does
// (Ctrl-D).
bool PromptWithoutEcho(std::string_view prompt, SecretText& secret, std::string& error);

}  // namespace lx::cli
