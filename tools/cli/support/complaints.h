// What a command says on stderr beside its outputs: its one-line complaints,
// and how much it says there.
#pragma once

#include <cstdint>
#include <string_view>

namespace lx::cli {

// "lximport <command>: <line>" on stderr.
void Complain(std::string_view command, std::string_view line);

// How much a command says on stderr: -q only errors (and a conversion in
// part, which needs a person), -v the details as well. Standard output is
// the same at every level.
enum class Verbosity : uint8_t { kQuiet, kNormal, kVerbose };

}  // namespace lx::cli
