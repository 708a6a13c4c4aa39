#include "overview_results.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace lx::cli {

bool ReadResultsLines(const std::string& path, std::vector<nlohmann::json>& lines,
                      std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the results file " + path + ": " + std::strerror(errno);
    return false;
  }
  // Read line by line: a results file may be far larger than its lines.
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kMaxResultsLine) continue;
    nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_object()) lines.push_back(std::move(entry));
  }
  if (in.bad()) {
    error = "cannot read the results file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace lx::cli
