/*
 * Converts the batch's own record to a JSON line and back, and resolves the paths of other lines
 * against the folder it holds. The reader is lenient about the end and the count, which fall back
 * to their defaults, but gives no record without an absolute folder.
 */
#include "batch_end.h"

#include <array>

#include "path_json.h"
#include "paths.h"

namespace lx::cli {
namespace {

// In BatchEnd's order, since the value is the index when writing and the index becomes the value
// when reading: "interrupted" at 2 is kInterrupted.
constexpr std::array<std::string_view, 4> kEndNames = {"unfinished", "finished", "interrupted", "stopped"};
static_assert(kEndNames[static_cast<size_t>(BatchEnd::kStopped)] == "stopped");

}  // namespace

std::string BatchRecordLine(const BatchRecord& record) {
  nlohmann::ordered_json batch = nlohmann::ordered_json::object();
  PutPath(batch, "folder", record.folder);
  if (record.end != BatchEnd::kUnfinished) {
    batch["end"] = kEndNames[static_cast<size_t>(record.end)];
    batch["notConverted"] = record.notConverted;
  }
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["batch"] = std::move(batch);
  // An indent of -1 keeps the record on one line; with replace, invalid UTF-8 becomes a substitute
  // character instead of making dump throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<BatchRecord> BatchRecordOf(const nlohmann::json& line) {
  const auto batch = line.find("batch");
  if (batch == line.end() || !batch->is_object()) return std::nullopt;
  BatchRecord record;
  const std::optional<std::string> folder = GetPath(*batch, "folder");
  if (!folder || !IsAbsolutePath(*folder)) return std::nullopt;
  record.folder = *folder;
  const auto end = batch->find("end");
  if (end != batch->end() && end->is_string()) {
    for (size_t i = 0; i < kEndNames.size(); ++i) {
      // An unknown name matches nothing and leaves kUnfinished.
      if (kEndNames[i] == end->get_ref<const std::string&>()) record.end = static_cast<BatchEnd>(i);
    }
  }
  const auto left = batch->find("notConverted");
  if (left != batch->end() && left->is_number_unsigned()) record.notConverted = left->get<uint64_t>();
  return record;
}

std::string PathFromRecord(const std::string& path, const std::string& folder) {
  if (IsAbsolutePath(path) || folder.empty()) return path;
  // "C:x" starts from a drive's current folder, which only this process knows.
  if (!IsRelativePath(path)) return AbsolutePathText(path);
  return NormalPathText(folder + "/" + path);
}

}  // namespace lx::cli
