// The lines of batch results files, read back for the overview: one JSON
// object a line; a line cut short by a batch that was killed, or longer than
// any line a batch writes, is no line.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lx::cli {

// Longer than any results line a batch writes (paths and a message).
inline constexpr size_t kMaxResultsLine = 64 * 1024;

// Appends the file's lines to lines; false with the reason when it cannot
// be read.
bool ReadResultsLines(const std::string& path, std::vector<nlohmann::json>& lines,
                      std::string& error);

}  // namespace lx::cli
