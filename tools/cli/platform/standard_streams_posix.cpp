/*
 * Passes arguments and text on as plain bytes; the streams need no setup here.
 */
#include "standard_streams.h"

namespace lx::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

void SetUpStandardStreams() {}

bool WriteWhole(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace lx::cli
