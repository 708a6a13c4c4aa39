// The path "-": the standard output or input where a command can use one
// (report -o -, unpack -o -), refused with the reason where it cannot, so
// that no command quietly makes a file named "-". A file of that name is
// still written when given as ./-.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace lx::cli {

inline constexpr std::string_view kStandardStream = "-";

// A check for an option that takes a path but no standard stream; why says
// what to do instead.
CLI::Validator NotStandardStream(const std::string& why);

}  // namespace lx::cli
