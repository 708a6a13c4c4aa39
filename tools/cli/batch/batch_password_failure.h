// What a batch says when a conversion fails on its password: in the terms of
// its passwords file (which entry gave the password, or that none did), not
// of convert's password options.
#pragma once

#include <string>
#include <string_view>

namespace lx::cli {

// For the wrong-password code of a return that is protected or was given a
// password. entry: the key of the passwords file's entry that gave it.
std::string BatchPasswordFailure(bool fileIsProtected, bool passwordGiven, bool passwordsFile,
                                 std::string_view entry);

}  // namespace lx::cli
