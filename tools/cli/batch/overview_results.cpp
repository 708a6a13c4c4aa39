/*
 * Reads results files into OverviewFiles and writes the page made from them. ReadResultsLines cuts
 * fixed blocks into lines and hands each to take, which sorts it into batch record, file line or
 * unread. Memory stays bounded by one block and one line, whatever the file's size.
 */
#include "overview_results.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "paths.h"

namespace lx::cli {

bool ReadResultsLines(const std::string& path, OverviewFiles& files, ResultsRead& read, std::string& error) {
  read = {};
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  if (!in) {
    error = "cannot read the results file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> block(64 * 1024);
  std::string line;
  bool tooLong = false;  // the line being read is longer than any real one: skip it
  std::string folder;  // where the lines' relative paths start; empty: here
  const auto take = [&] {
    ++read.lines;
    // With exceptions off, bad JSON parses to a discarded value, which is no object; an empty line
    // ends up as unread in the same way.
    const nlohmann::json entry = tooLong ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object()) {
      ++read.unread;
    } else if (std::optional<BatchRecord> record = BatchRecordOf(entry)) {
      // Holds for the lines after it until the next record, so batches that ran in different
      // folders can share one file.
      folder = record->folder;
      read.record = std::move(record);
    } else if (files.Add(entry, folder)) {
      ++read.results;
    }
    line.clear();
    tooLong = false;
  };
  // The last, short block makes read fail but still has a count: 100,000 bytes come as 65,536 and
  // then 34,464.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    const auto count = static_cast<size_t>(in.gcount());
    for (size_t i = 0; i < count; ++i) {
      if (block[i] == '\n') {
        take();
      } else if (!tooLong) {
        line.push_back(block[i]);
        // A line of exactly 65,536 bytes is kept; one more byte drops it, and the rest is skipped
        // up to its newline.
        if (line.size() > kMaxResultsLine) {
          tooLong = true;
          line.clear();
        }
      }
    }
  }
  if (in.bad()) {
    error = "cannot read the results file " + path + ": " + std::strerror(errno);
    return false;
  }
  // A last line without a newline still counts, as unread if it was cut short.
  if (!line.empty() || tooLong) take();
  return true;
}

bool WriteOverviewFile(const std::string& page, const std::vector<OverviewFile>& files,
                       const OverviewMeta& meta, std::string& error) {
  AtomicFileWriter writer;
  if (!writer.Open(page, error)) return false;
  if (!RenderOverview(files, meta, [&](std::string_view piece) { return writer.Append(piece, error); })) {
    return false;
  }
  return writer.Commit(error);
}

}  // namespace lx::cli
