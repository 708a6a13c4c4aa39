// The overview of a migration: one self-contained page made from the lines of
// batch results files, for the office that moved its clients. It opens on the
// counts and on the returns that need a person (failed, converted in part,
// crashed, timed out), then lists every file with its status, its values not
// carried and its review page. Every text is escaped, nothing is fetched, and
// it reads and prints with script off; with script the list can be filtered
// and sorted.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lx::cli {

struct OverviewMeta {
  std::string made;      // when the page was made, as people read it
  std::string version;   // lximport's
  std::string results;   // the results file(s) it was made from, as given
  std::string folder;    // the absolute folder the page is written to: links are relative to it
};

// Each file's latest line, in the order of the lines; a later line of the
// same input replaces an earlier one.
std::vector<nlohmann::json> LatestPerFile(const std::vector<nlohmann::json>& lines);

std::string RenderOverview(const std::vector<nlohmann::json>& latest, const OverviewMeta& meta);

}  // namespace lx::cli
