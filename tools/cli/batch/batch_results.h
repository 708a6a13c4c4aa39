// What a batch records per file: one JSON object a line, appended as each
// file is done, and at the end rewritten sorted by INPUT argument, then by
// path, keeping each file's latest outcome over this run and earlier ones
// (--resume). Paths are JSON strings of their characters, with the exact
// bytes beside a path that is not valid UTF-8 (path_json.h); messages are
// text, with U+FFFD for such bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_end.h"
#include "batch_files.h"
#include "conversion_summary.h"
#include "files.h"

namespace lx::cli {

// kPartial: converted in part (code 0, the first part of the schedule stopped
// early); a failure for the exit status, converted again by --resume.
// kUnreadable: a file named like the batch's returns that is none (empty, cut
// short, damaged at its start): a person must see to it, as to a failure.
enum class BatchStatus : uint8_t {
  kConverted, kFailed, kNotReturn, kCrashed, kTimedOut, kSkipped, kPartial, kUnreadable
};
inline constexpr size_t kBatchStatuses = 8;

std::string_view BatchStatusName(BatchStatus status);

struct BatchResult {
  std::string input;  // the file's path (BatchTree::PathOf)
  std::optional<std::string> output;
  std::optional<std::string> report;  // the review report placed beside the output
  BatchStatus status = BatchStatus::kConverted;
  std::optional<uint16_t> code;
  std::string message;
  std::optional<ValueTotals> totals;  // converted or partial: the return's value totals
  std::optional<std::string> passwordEntry;  // the passwords file's key whose password was given
  double seconds = 0;
};

// The result as one JSON line, line end included.
std::string BatchResultLine(const BatchResult& result);

class ResultsFile {
 public:
  ResultsFile() = default;
  ResultsFile(const ResultsFile&) = delete;
  ResultsFile& operator=(const ResultsFile&) = delete;

  // Opens the file. With keepEarlier the entries already in it are kept and
  // each file's latest status is noted, whatever spelling of its path they
  // name; otherwise it starts empty. The tree must outlive this.
  bool Open(const std::string& path, bool keepEarlier, const BatchTree& tree, std::string& error);
  // Appends the record of this batch's start, before its first line.
  bool Start(std::string& error);

  // The latest earlier status of the file at this index of the tree.
  std::optional<BatchStatus> Earlier(size_t file) const;
  // The output the file's latest earlier line names, as a path from here.
  std::optional<std::string> EarlierOutput(size_t file) const;

  // The lines read that are no entry: each line's number (from 1) and why.
  struct Unread {
    uint64_t line;
    std::string why;
  };
  const std::vector<Unread>& unread() const { return unread_; }

  // One write per line; a line that could not be written whole is taken
  // back. Every kLinesPerSync lines go to the disk (SyncData), so that a
  // power loss costs at most that many lines, which --resume converts again.
  bool Append(size_t file, const BatchResult& result, std::string& error);
  static constexpr unsigned kLinesPerSync = 64;

  // Rewrites the file sorted: the record of the batch with how it ended,
  // then one line per file: its latest outcome, or for a return skipped by
  // --resume the conversion it skipped on, with "resumed": true, naming the
  // file by its path in this batch. Entries of files this batch did not find
  // come last, one per path too, their relative paths taken from here.
  bool RewriteSorted(BatchEnd end, uint64_t notConverted, std::string& error);

 private:
  struct Entry {
    uint64_t offset;
    uint32_t size;
    BatchStatus status;
    uint32_t folder;  // into folders_: where its relative paths start
  };
  // What the rewrite needs of one path's lines, however many there are: the
  // latest, and the latest that is no skip, which a skip after it carries over.
  struct Outcome {
    std::optional<Entry> latest;
    std::optional<Entry> lastNotSkipped;
    void Take(const Entry& entry);
  };

  // Notes the entry this line of the file gives; the reason when it is none.
  std::optional<std::string> TakeLine(std::string_view line, uint64_t offset, uint64_t size);
  bool ReadBack(const Entry& entry, std::string& line, std::string& error) const;
  // The line as the rewrite keeps it: paths from here, the file's own path.
  std::string Rewritten(const std::string& line, const Entry& entry, std::optional<size_t> file, bool carried) const;

  std::string path_;
  const BatchTree* tree_ = nullptr;
  OpenFile file_;
  uint64_t end_ = 0;
  std::vector<Outcome> outcomes_;             // per file of the tree
  std::map<std::string, Outcome> unmatched_;  // by the input of an earlier line no file of this batch has
  std::vector<uint8_t> earlier_;  // per file: 0 none, else BatchStatus + 1
  std::vector<std::string> folders_;  // [0]: this batch's; then those of earlier records
  uint32_t folder_ = 0;               // the folder of the lines being read
  std::vector<Unread> unread_;
  unsigned unsynced_ = 0;         // lines appended since the last SyncData
  bool cutShort_ = false;         // the file's last line had no line end

  bool Sync(std::string& error);
};

}  // namespace lx::cli
