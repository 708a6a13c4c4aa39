// The line of a results file that speaks for the batch itself rather than
// for one file: the folder its relative paths start from, and how the batch
// ended. A batch appends one as it starts, without an end; the rewrite at
// its end puts one first, with the end. The last one a file holds is its
// batch's; a file without one (from earlier versions) has its paths taken
// from the folder the reader runs in.
//
//     {"batch": {"folder": "/home/office", "end": "interrupted", "notConverted": 121}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lx::cli {

enum class BatchEnd : uint8_t {
  kUnfinished,   // none recorded: the batch was killed, or is still running
  kFinished,
  kInterrupted,  // by a signal (Ctrl+C)
  kStopped,      // the results file could no longer be written
};

struct BatchRecord {
  std::string folder;  // absolute, NormalPathText's form
  BatchEnd end = BatchEnd::kUnfinished;
  uint64_t notConverted = 0;  // returns the batch left unconverted when it ended early
};

// The record as one JSON line, line end included.
std::string BatchRecordLine(const BatchRecord& record);
// The record a results line gives; none when it is a file's line, or no record.
std::optional<BatchRecord> BatchRecordOf(const nlohmann::json& line);

// A relative path of a results line as a path from where the reader runs:
// taken from the record's folder; absolute paths as they are.
std::string PathFromRecord(const std::string& path, const std::string& folder);

}  // namespace lx::cli
