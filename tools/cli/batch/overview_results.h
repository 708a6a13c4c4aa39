// The lines of batch results files, read back for the overview, one at a
// time and never the whole file at once: a line cut short by a batch that was
// killed, or longer than any line a batch writes, is no line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "overview_html.h"

namespace lx::cli {

// Longer than any results line a batch writes (paths and a message).
inline constexpr size_t kMaxResultsLine = 64 * 1024;

// What reading one results file found beside its files' lines.
struct ResultsRead {
  size_t lines = 0;    // lines of any kind
  size_t results = 0;  // lines of files
  size_t unread = 0;   // lines that are no JSON object: cut short, or too long
  std::optional<BatchRecord> record;  // the last record of a batch it holds
};

// Adds the file's lines to files, their relative paths taken from the folder
// of the record before them; false with the reason when it cannot be read.
bool ReadResultsLines(const std::string& path, OverviewFiles& files, ResultsRead& read, std::string& error);

// Writes the page whole or not at all (a temporary file beside it, renamed
// over it), a piece at a time. False with the reason.
bool WriteOverviewFile(const std::string& page, const std::vector<OverviewFile>& files,
                       const OverviewMeta& meta, std::string& error);

}  // namespace lx::cli
