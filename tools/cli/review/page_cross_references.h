// The review page's links between a source form's values and the lines they
// were written to, both ways. Element ids are made from positions in the
// report, never from its texts, so they are unique and safe whatever the
// report holds; the report's own indices only find the positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace lx::cli::review_page {

using EntryKey = std::pair<int64_t, int64_t>;  // source index, entry

struct ValueRef {
  std::string id;
  std::string label;  // "FW2 #1 WAGES"
  std::string code;
  std::string name;
};

struct WriteRef {
  std::string id;
  bool otherInstance = false;
  std::vector<EntryKey> sources;
};

using LineKey = std::tuple<size_t, int64_t, int64_t>;  // target position, line, copy

struct CrossReferences {
  std::map<EntryKey, ValueRef> values;
  std::map<int64_t, size_t> targetPositions;
  std::vector<std::string> targetLabels;
  std::map<LineKey, std::vector<WriteRef>> writes;
};

// How a target form was begun, for support.
std::string TargetDetail(const nlohmann::json& target);

// The ids of the value at (source position, value position) and of the
// write at (target position, write position).
std::string ValueId(size_t source, size_t value);
std::string WriteId(size_t target, size_t write);

CrossReferences IndexReport(const nlohmann::json& report);

// The write a value's target names: the one at that line and copy that lists
// the value among its sources, else the first at that line and copy.
const WriteRef* FindWrite(const CrossReferences& refs, size_t target, int64_t line, int64_t copy,
                          const EntryKey& value);

}  // namespace lx::cli::review_page
