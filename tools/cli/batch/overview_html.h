// The overview of a migration: one self-contained page made from the lines of
// batch results files, for the office that moved its clients. It opens on the
// counts and on the returns that need a person (failed, converted in part,
// crashed, timed out), then lists every file with its status, its values not
// carried and its review page. Every text is escaped, nothing is fetched, and
// it reads and prints with script off; with script the list can be filtered
// and sorted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch_end.h"
#include "page_writer.h"

namespace lx::cli {

// What the page shows of one file: its latest results line, as little of it
// as the page needs, so that a migration of 100,000 files fits in memory.
struct OverviewFile {
  std::string input;   // as text
  std::string path;    // the exact bytes, for links
  std::string status;
  std::string message;  // only for a return that needs a person
  std::string report;  // the review report's exact path; empty: none
  std::optional<int64_t> notCarried;
  std::optional<int64_t> nothingToEnter;  // of those, where the line says
};

// The files of one or more results files, each by its latest line: a later
// line of the same input replaces its earlier one, in place.
class OverviewFiles {
 public:
  // Takes a results line; one that names no file or no known status is
  // skipped (false). Its relative paths start from folder (where the batch
  // that wrote it ran); empty: from here.
  bool Add(const nlohmann::json& line, const std::string& folder = "");
  const std::vector<OverviewFile>& files() const { return files_; }

 private:
  std::vector<OverviewFile> files_;
  std::unordered_map<std::string, size_t> at_;  // exact path -> index into files_
};

// A batch whose results are shown that did not finish: the page opens on it.
struct OverviewEnd {
  std::string results;  // its results file, as given
  BatchEnd end = BatchEnd::kUnfinished;
  uint64_t notConverted = 0;
};

struct OverviewMeta {
  std::string made;      // when the page was made, as people read it
  std::string version;   // lximport's
  std::string results;   // the results file(s) it was made from, as given
  std::string folder;    // the absolute folder the page is written to: links are relative to it
  std::vector<OverviewEnd> unfinished = {};
};

// A results line's message as the page shows it: a sentence, without the
// command line's backticks and options.
std::string ReasonSentence(std::string_view message);

// Writes the page through out, a piece at a time (false from out stops it,
// and the page then returns false).
bool RenderOverview(const std::vector<OverviewFile>& files, const OverviewMeta& meta, const PageSink& out);
// The same page as one text.
std::string RenderOverview(const std::vector<OverviewFile>& files, const OverviewMeta& meta);

}  // namespace lx::cli
