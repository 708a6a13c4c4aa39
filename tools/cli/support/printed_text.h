// Text for the standard streams and the tool's other outputs, formatted
// whole and written in one piece, as the platform writes it (UTF-16 on a
// Windows console, the bytes elsewhere).
#pragma once

#include <cstdio>

namespace lx::cli {

// As std::fprintf, in one write. False when not all of it was written.
bool Print(std::FILE* to, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lx::cli
