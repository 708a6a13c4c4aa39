#include "earlier_results.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "batch_results.h"
#include "files.h"
#include "path_json.h"

namespace lx::cli {
namespace {

// Every line a batch writes opens so: its first, which says what the batch
// was, and then a line per file.
constexpr std::string_view kHeadStart = "{\"batch\":";
constexpr std::string_view kLineStart = "{\"input\":";
// How far a file is read for a result. Lines past their bounds (results
// lines are a few hundred bytes, 64 KiB at most), a torn or zeroed one, are
// no entry but no sign of another file either: a record damaged at its start
// still has its later lines, and one of them, within this, is a result.
constexpr size_t kLookedAtBytes = 1u << 20;
constexpr size_t kMaxLineBytes = 64u << 10;
constexpr int kMaxDepth = 64;

// A line of a results file: the batch's own, or a file's result.
bool IsEntry(std::string_view line) {
  if (line.size() > kMaxLineBytes) return false;
  bool deep = false;
  const auto bounds = [&deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    deep = deep || ((event == nlohmann::json::parse_event_t::object_start ||
                     event == nlohmann::json::parse_event_t::array_start) &&
                    depth >= kMaxDepth);
    return !deep;
  };
  const nlohmann::json entry = nlohmann::json::parse(line, bounds, false);
  if (deep || !entry.is_object()) return false;
  if (const auto batch = entry.find("batch"); batch != entry.end() && batch->is_object()) return true;
  if (!GetPath(entry, "input")) return false;
  const auto status = entry.find("status");
  if (status == entry.end() || !status->is_string()) return false;
  for (size_t i = 0; i < kBatchStatuses; ++i) {
    if (BatchStatusName(static_cast<BatchStatus>(i)) == status->get_ref<const std::string&>()) return true;
  }
  return false;
}

// A file that is only its first line, cut short by a batch that was killed
// as it wrote it, or the zeros a file system leaves where that write was lost.
bool IsTornFirstLine(std::string_view line) {
  if (std::all_of(line.begin(), line.end(), [](char c) { return c == '\0'; })) return true;
  return line.starts_with(kHeadStart) || kHeadStart.starts_with(line) || line.starts_with(kLineStart) ||
         kLineStart.starts_with(line);
}

}  // namespace

std::optional<std::string> ResultsFileProblem(const std::string& path, bool resume, bool force) {
  if (LookAt(path).kind != FileKind::kRegular) return std::nullopt;
  OpenFile file;
  std::string reason;
  const auto unread = [&path](const std::string& why) {
    return "the results file " + path + " cannot be read to tell whether it holds an earlier batch's results: " +
           why + "; nothing was converted";
  };
  if (!file.Open(path, OpenFile::Mode::kRead, reason)) return unread(reason);
  std::vector<char> start(kLookedAtBytes);
  size_t got = 0;
  while (got < start.size()) {
    const ptrdiff_t n = file.Read(start.data() + got, start.size() - got, reason);
    if (n < 0) return unread(reason);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0) return std::nullopt;
  const std::string_view read(start.data(), got);
  const bool whole = got < start.size();  // the file ends within what was read
  bool results = false;
  size_t at = 0;
  while (!results && at < read.size()) {
    const size_t end = read.find('\n', at);
    if (end == std::string_view::npos && !whole) break;  // a line the read cut
    const std::string_view line = read.substr(at, end == std::string_view::npos ? end : end - at);
    results = IsEntry(line) || (at == 0 && end == std::string_view::npos && IsTornFirstLine(line));
    at = end == std::string_view::npos ? read.size() : end + 1;
  }
  if (!results) {
    return path + " is not a results file of lximport batch (none of its lines is a result); nothing was "
                  "converted. Name another file with --results";
  }
  if (resume || force) return std::nullopt;
  return path + " holds the results of an earlier batch: give --resume to go on with it, or name another file";
}

}  // namespace lx::cli
