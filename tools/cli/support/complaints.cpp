/*
 * Prints one prefixed line to stderr, passing explicit lengths because a string_view need not be
 * null-terminated.
 */
#include "complaints.h"

#include <cstdio>

#include "printed_text.h"

namespace lx::cli {

void Complain(std::string_view command, std::string_view line) {
  Print(stderr, "lximport %.*s: %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(line.size()), line.data());
}

}  // namespace lx::cli
