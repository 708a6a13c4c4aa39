#include "batch_results.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "path_json.h"
#include "result_messages.h"

namespace lx::cli {
namespace {

using Json = nlohmann::json;

// A results line is a few hundred bytes; a longer one is no line of ours and
// is ignored as no entry, as a torn one is. The file holds a line per file
// of any batch up to this.
constexpr size_t kMaxLineBytes = 64u << 10;
constexpr uint64_t kMaxResultsFileBytes = uint64_t{1} << 32;
constexpr size_t kReadBytes = 64u << 10;
// A line is one flat object with an object or two inside: deeper or longer
// input is no line of ours, dropped as it is read.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxKeyBytes = 4096;

constexpr std::array<std::string_view, kBatchStatuses> kStatusNames = {
    "converted", "failed", "notReturn", "crashed", "timedOut", "skipped", "partial"};
static_assert(kStatusNames[static_cast<size_t>(BatchStatus::kSkipped)] == "skipped");
static_assert(kStatusNames[static_cast<size_t>(BatchStatus::kPartial)] == "partial");

std::optional<BatchStatus> StatusNamed(std::string_view name) {
  for (size_t i = 0; i < kStatusNames.size(); ++i) {
    if (kStatusNames[i] == name) return static_cast<BatchStatus>(i);
  }
  return std::nullopt;
}

// The index of the file that this earlier entry's input names, if any.
std::optional<size_t> FileNamed(const BatchTree& tree, const std::string& input) {
  auto first = tree.files.begin();
  for (uint32_t i = 0; i < tree.inputs.size(); ++i) {
    auto last = std::find_if(first, tree.files.end(), [i](const BatchFile& f) { return f.input != i; });
    const BatchInput& given = tree.inputs[i];
    if (!given.folder) {
      if (first != last && input == given.given) return static_cast<size_t>(first - tree.files.begin());
    } else {
      std::string prefix = given.given;
      if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
      if (input.starts_with(prefix)) {
        const std::string_view relative = std::string_view(input).substr(prefix.size());
        auto found = std::lower_bound(first, last, relative, [](const BatchFile& f, std::string_view r) {
          return f.relative < r;
        });
        if (found != last && found->relative == relative) {
          return static_cast<size_t>(found - tree.files.begin());
        }
      }
    }
    first = last;
  }
  return std::nullopt;
}

}  // namespace

std::string_view BatchStatusName(BatchStatus status) { return kStatusNames[static_cast<size_t>(status)]; }

std::string BatchResultLine(const BatchResult& result) {
  using Line = nlohmann::ordered_json;  // the keys in the order people read them
  Line line = Line::object();
  PutPath(line, "input", result.input);
  if (result.output) {
    PutPath(line, "output", *result.output);
  } else {
    line["output"] = nullptr;
  }
  if (result.report) PutPath(line, "report", *result.report);
  line["status"] = BatchStatusName(result.status);
  if (result.code) {
    line["code"] = *result.code;
    line["hex"] = HexCode(*result.code);
  } else {
    line["code"] = nullptr;
    line["hex"] = nullptr;
  }
  if (result.totals) {
    line["totals"] = {{"values", result.totals->values},
                      {"written", result.totals->written},
                      {"consulted", result.totals->consulted},
                      {"selection", result.totals->selection},
                      {"notRead", result.totals->notRead},
                      {"nothingToEnter", result.totals->nothingToEnter}};
  }
  line["message"] = LossyUtf8(result.message);
  if (result.passwordEntry) line["passwordEntry"] = *result.passwordEntry;
  // Milliseconds are as fine as a batch's timing means anything.
  line["seconds"] = static_cast<double>(static_cast<int64_t>(result.seconds * 1000 + 0.5)) / 1000;
  return line.dump() + "\n";
}

bool ResultsFile::Open(const std::string& path, bool keepEarlier, const BatchTree& tree,
                       std::string& error) {
  path_ = path;
  earlier_.assign(tree.files.size(), 0);
  outcomes_.assign(tree.files.size(), {});
  std::string reason;
  const OpenFile::Mode mode = keepEarlier ? OpenFile::Mode::kReadWrite : OpenFile::Mode::kReadWriteEmpty;
  if (!file_.Open(path, mode, reason)) {
    error = "cannot open the results file " + path + ": " + reason;
    return false;
  }
  if (!keepEarlier) return true;

  const std::optional<uint64_t> size = file_.RegularSize();
  if (!size) {
    error = "cannot read the results file " + path + ": not a regular file";
    return false;
  }
  if (*size > kMaxResultsFileBytes) {
    error = "cannot read the results file " + path + ": larger than " + std::to_string(kMaxResultsFileBytes) +
            " bytes";
    return false;
  }
  // Line by line, through one buffer: what Open holds is a line at most,
  // whatever the file's size.
  std::vector<char> buffer(kReadBytes);
  std::string line;
  bool overlong = false;  // the line has grown past kMaxLineBytes: no entry, skipped to its end
  uint64_t start = 0;     // of the current line
  uint64_t at = 0;        // bytes read
  char last = '\n';
  bool anyLine = false;
  const auto take = [&](uint64_t lineEnd) {
    anyLine = true;
    const bool entry = !overlong && TakeLine(tree, line, start, lineEnd - start);
    tornLastLine_ = !entry;  // what the last line was, once every line is read
    line.clear();
    overlong = false;
  };
  for (;;) {
    const ptrdiff_t n = file_.Read(buffer.data(), buffer.size(), reason);
    if (n < 0) {
      error = "cannot read the results file " + path + ": " + reason;
      return false;
    }
    if (n == 0) break;
    if (at + static_cast<uint64_t>(n) > kMaxResultsFileBytes) {
      error = "cannot read the results file " + path + ": larger than " + std::to_string(kMaxResultsFileBytes) +
              " bytes";
      return false;
    }
    for (ptrdiff_t i = 0; i < n; ++i) {
      const char c = buffer[static_cast<size_t>(i)];
      if (c == '\n') {
        take(at + static_cast<uint64_t>(i));
        start = at + static_cast<uint64_t>(i) + 1;
      } else if (line.size() < kMaxLineBytes) {
        line.push_back(c);
      } else {
        overlong = true;
      }
    }
    at += static_cast<uint64_t>(n);
    last = buffer[static_cast<size_t>(n) - 1];
  }
  if (start < at) take(at);
  if (!anyLine) tornLastLine_ = false;
  end_ = at;
  // Appends go at the end, wherever reading left the descriptor.
  if (!file_.Seek(end_, reason)) {
    error = "cannot write the results file " + path + ": " + reason;
    return false;
  }
  if (last != '\n') {  // a last line cut short: start the next one apart
    if (!file_.WriteAll("\n", 1, reason)) {
      error = "cannot write the results file " + path + ": " + reason;
      return false;
    }
    ++end_;
  }
  return true;
}

bool ResultsFile::TakeLine(const BatchTree& tree, std::string_view line, uint64_t offset, uint64_t size) {
  // Past a bound the parser drops the rest of the line, and it is no entry.
  bool beyond = false;
  const auto bounds = [&beyond](int depth, Json::parse_event_t event, Json& parsed) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    beyond = beyond || (opens && depth >= kMaxDepth) ||
             (event == Json::parse_event_t::key && parsed.get_ref<const std::string&>().size() > kMaxKeyBytes);
    return !beyond;
  };
  const Json entry = Json::parse(line, bounds, false);
  // A line cut short by a batch that was killed, or the zeros a file
  // system leaves where a write was lost with the power, is no entry.
  if (beyond || !entry.is_object()) return false;
  if (entry.contains("status") && entry["status"].is_string()) {
    const std::optional<std::string> input = GetPath(entry, "input");
    const std::optional<BatchStatus> status = StatusNamed(entry["status"].get<std::string>());
    if (input && status) {
      const std::optional<size_t> file = FileNamed(tree, *input);
      if (file) earlier_[*file] = static_cast<uint8_t>(static_cast<uint8_t>(*status) + 1);
      const Entry taken{offset, static_cast<uint32_t>(size), *status};
      if (file) {
        outcomes_[*file].Take(taken);
      } else {
        unmatched_[*input].Take(taken);
      }
    }
  }
  return true;
}

std::optional<BatchStatus> ResultsFile::Earlier(size_t file) const {
  if (earlier_[file] == 0) return std::nullopt;
  return static_cast<BatchStatus>(earlier_[file] - 1);
}

bool ResultsFile::Append(size_t file, const BatchResult& result, std::string& error) {
  const std::string line = BatchResultLine(result);
  std::string reason;
  if (!file_.WriteAll(line.data(), line.size(), reason)) {
    error = "cannot write the results file " + path_ + ": " + reason;
    // What part of the line got there is no line: the file ends where the
    // last whole line did.
    if (file_.Truncate(end_, reason)) file_.Seek(end_, reason);
    return false;
  }
  outcomes_[file].Take({end_, static_cast<uint32_t>(line.size() - 1), result.status});
  end_ += line.size();
  if (++unsynced_ == kLinesPerSync) return Sync(error);
  return true;
}

bool ResultsFile::Sync(std::string& error) {
  unsynced_ = 0;
  std::string reason;
  if (file_.SyncData(reason)) return true;
  error = "cannot write the results file " + path_ + " to its disk: " + reason;
  return false;
}

bool ResultsFile::ReadBack(const Entry& entry, std::string& line, std::string& error) const {
  line.resize(entry.size);
  std::string reason;
  if (!file_.ReadAt(line.data(), entry.size, entry.offset, reason)) {
    error = "cannot read back the results file " + path_ + ": " + reason;
    return false;
  }
  return true;
}

bool ResultsFile::RewriteSorted(std::string& error) {
  // The lines as appended are on the disk before the file is replaced, so
  // that a lost rewrite still leaves them.
  if (!Sync(error)) return false;
  AtomicFileWriter writer;
  if (!writer.Open(path_, error)) return false;
  std::string line;
  // The files of the batch in its order, then the paths it did not find,
  // sorted: each path's latest outcome. A skip says nothing new, so the
  // conversion it relied on stands for it, marked as carried over.
  const auto write = [&](const Outcome& outcome) {
    if (!outcome.latest) return true;
    const bool carried = outcome.latest->status == BatchStatus::kSkipped && outcome.lastNotSkipped;
    if (!ReadBack(carried ? *outcome.lastNotSkipped : *outcome.latest, line, error)) return false;
    if (carried) {
      nlohmann::ordered_json resumed = nlohmann::ordered_json::parse(line, nullptr, false);
      if (resumed.is_object()) {
        resumed["resumed"] = true;
        line = resumed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      }
    }
    line.push_back('\n');
    return writer.Append(line, error);
  };
  for (const Outcome& outcome : outcomes_)
    if (!write(outcome)) return false;
  for (const auto& [input, outcome] : unmatched_)
    if (!write(outcome)) return false;
  // Every line is read back; the file is let go before its replacement takes
  // its place, which Windows refuses while it is open. Nothing more is
  // appended, whether the replacement succeeds or the lines as written stand.
  file_.Close();
  if (!writer.Commit(error)) return false;
  outcomes_.clear();
  unmatched_.clear();
  return true;
}

void ResultsFile::Outcome::Take(const Entry& entry) {
  latest = entry;
  if (entry.status != BatchStatus::kSkipped) lastNotSkipped = entry;
}

}  // namespace lx::cli
