#include "batch_results.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "paths.h"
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
    "converted", "failed", "notReturn", "crashed", "timedOut", "skipped", "partial", "unreadable"};
static_assert(kStatusNames[static_cast<size_t>(BatchStatus::kSkipped)] == "skipped");
static_assert(kStatusNames[static_cast<size_t>(BatchStatus::kPartial)] == "partial");
static_assert(kStatusNames[static_cast<size_t>(BatchStatus::kUnreadable)] == "unreadable");

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

std::optional<BatchStatus> StatusNamed(std::string_view name) {
  for (size_t i = 0; i < kStatusNames.size(); ++i) {
    if (kStatusNames[i] == name) return static_cast<BatchStatus>(i);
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
  tree_ = &tree;
  earlier_.assign(tree.files.size(), 0);
  outcomes_.assign(tree.files.size(), {});
  folders_ = {AbsolutePathText(".")};
  folder_ = 0;
  std::string reason;
  const OpenFile::Mode mode = keepEarlier ? OpenFile::Mode::kReadWrite : OpenFile::Mode::kReadWriteEmpty;
  if (!file_.Open(path, mode, reason)) return Fail(error, "cannot open the results file " + path + ": " + reason);
  if (keepEarlier) {
    char last = '\n';
    const std::optional<uint64_t> size = file_.RegularSize();
    if (!size) return Fail(error, "cannot read the results file " + path + ": not a regular file");
    const std::string tooLarge =
        "cannot read the results file " + path + ": larger than " + std::to_string(kMaxResultsFileBytes) + " bytes";
    if (*size > kMaxResultsFileBytes) return Fail(error, tooLarge);
    // Line by line, through one buffer: what Open holds is a line at most,
    // whatever the file's size.
    std::vector<char> buffer(kReadBytes);
    std::string line;
    bool overlong = false;  // the line has grown past kMaxLineBytes: no entry, skipped to its end
    uint64_t start = 0;     // of the current line
    uint64_t at = 0;        // bytes read
    uint64_t number = 0;
    const auto take = [&](uint64_t lineEnd) {
      ++number;
      std::optional<std::string> why =
          overlong ? std::optional<std::string>("is longer than " + std::to_string(kMaxLineBytes >> 10) +
                                                " KiB, which no result is")
                   : TakeLine(line, start, lineEnd - start);
      if (why) unread_.push_back({number, std::move(*why)});
      line.clear();
      overlong = false;
    };
    for (;;) {
      const ptrdiff_t n = file_.Read(buffer.data(), buffer.size(), reason);
      if (n < 0) return Fail(error, "cannot read the results file " + path + ": " + reason);
      if (n == 0) break;
      if (at + static_cast<uint64_t>(n) > kMaxResultsFileBytes) return Fail(error, tooLarge);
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
    end_ = at;
    cutShort_ = last != '\n';
  }
  folder_ = 0;
  return true;
}

bool ResultsFile::Start(std::string& error) {
  // Appends go at the end, wherever reading left the descriptor. A last line
  // cut short: the next one starts apart.
  std::string record = BatchRecordLine({folders_[0], BatchEnd::kUnfinished, 0});
  if (cutShort_) record.insert(record.begin(), '\n');
  std::string reason;
  if (!file_.Seek(end_, reason) || !file_.WriteAll(record.data(), record.size(), reason)) {
    return Fail(error, "cannot write the results file " + path_ + ": " + reason);
  }
  end_ += record.size();
  return true;
}

std::optional<std::string> ResultsFile::TakeLine(std::string_view line, uint64_t offset, uint64_t size) {
  // Past a bound the parser drops the rest of the line, and it is no entry.
  bool beyond = false;
  const auto bounds = [&beyond](int depth, Json::parse_event_t event, Json& parsed) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    beyond = beyond || (opens && depth >= kMaxDepth) ||
             (event == Json::parse_event_t::key && parsed.get_ref<const std::string&>().size() > kMaxKeyBytes);
    return !beyond;
  };
  const Json entry = Json::parse(line, bounds, false);
  if (beyond) return "nests deeper or has longer keys than any result";
  // A line cut short by a batch that was killed, or the zeros a file
  // system leaves where a write was lost with the power, is no entry.
  if (!entry.is_object()) return "is no whole result (cut short by a batch that was killed, or lost with the power)";
  if (const std::optional<BatchRecord> record = BatchRecordOf(entry)) {
    // The lines after it start from its folder.
    const auto known = std::find(folders_.begin(), folders_.end(), record->folder);
    folder_ = static_cast<uint32_t>(known - folders_.begin());
    if (known == folders_.end()) folders_.push_back(record->folder);
    return std::nullopt;
  }
  const std::optional<std::string> input = GetPath(entry, "input");
  const auto status = entry.find("status");
  const std::optional<BatchStatus> named =
      status != entry.end() && status->is_string() ? StatusNamed(status->get<std::string>()) : std::nullopt;
  if (!input || !named) return "is no result of a batch (it names no input and no known status)";
  const std::optional<size_t> file = tree_->FileAt(PathFromRecord(*input, folders_[folder_]));
  const Entry taken{offset, static_cast<uint32_t>(size), *named, folder_};
  if (file) {
    earlier_[*file] = static_cast<uint8_t>(static_cast<uint8_t>(*named) + 1);
    outcomes_[*file].Take(taken);
  } else {
    unmatched_[NameKey(PathFromRecord(*input, folders_[folder_]))].Take(taken);
  }
  return std::nullopt;
}

std::optional<BatchStatus> ResultsFile::Earlier(size_t file) const {
  if (earlier_[file] == 0) return std::nullopt;
  return static_cast<BatchStatus>(earlier_[file] - 1);
}

std::optional<std::string> ResultsFile::EarlierOutput(size_t file) const {
  const std::optional<Entry>& latest = outcomes_[file].latest;
  std::string line;
  std::string ignored;
  if (!latest || !ReadBack(*latest, line, ignored)) return std::nullopt;
  const Json entry = Json::parse(line, nullptr, false);
  if (!entry.is_object()) return std::nullopt;
  const std::optional<std::string> output = GetPath(entry, "output");
  if (!output) return std::nullopt;
  return PathFromRecord(*output, folders_[latest->folder]);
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
  outcomes_[file].Take({end_, static_cast<uint32_t>(line.size() - 1), result.status, 0});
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

std::string ResultsFile::Rewritten(const std::string& text, const Entry& entry, std::optional<size_t> file,
                                   bool carried) const {
  if (!carried && entry.folder == 0 && !file) return text;
  nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!line.is_object()) return text;
  const std::string& folder = folders_[entry.folder];
  // An earlier batch's relative paths, as paths from here.
  for (const std::string key : {"input", "output", "report"}) {
    const std::optional<std::string> path = GetPath(line, key);
    if (!path || entry.folder == 0) continue;
    line.erase(key + "Bytes");
    PutPath(line, key, PathFromRecord(*path, folder));
  }
  // Whatever spelling named the file, it is named as this batch found it.
  if (file) {
    line.erase("inputBytes");
    PutPath(line, "input", tree_->PathOf(tree_->files[*file]));
  }
  if (carried) line["resumed"] = true;
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ResultsFile::RewriteSorted(BatchEnd end, uint64_t notConverted, std::string& error) {
  // The lines as appended are on the disk before the file is replaced, so
  // that a lost rewrite still leaves them.
  if (!Sync(error)) return false;
  AtomicFileWriter writer;
  if (!writer.Open(path_, error)) return false;
  if (!writer.Append(BatchRecordLine({folders_[0], end, notConverted}), error)) return false;
  std::string line;
  // The files of the batch in its order, then the paths it did not find,
  // sorted: each path's latest outcome. A skip says nothing new, so the
  // conversion it relied on stands for it, marked as carried over.
  const auto write = [&](const Outcome& outcome, std::optional<size_t> file) {
    if (!outcome.latest) return true;
    const bool carried = outcome.latest->status == BatchStatus::kSkipped && outcome.lastNotSkipped;
    const Entry& entry = carried ? *outcome.lastNotSkipped : *outcome.latest;
    if (!ReadBack(entry, line, error)) return false;
    line = Rewritten(line, entry, file, carried);
    line.push_back('\n');
    return writer.Append(line, error);
  };
  for (size_t i = 0; i < outcomes_.size(); ++i)
    if (!write(outcomes_[i], i)) return false;
  for (const auto& [input, outcome] : unmatched_)
    if (!write(outcome, std::nullopt)) return false;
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
