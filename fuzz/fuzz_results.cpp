// Fuzz target: a batch's results file as --resume reads it back
// (batch_results.h), over a small fixed tree of files, in a scratch file on
// /dev/shm (the rewrite replaces the file by a rename beside it).
//
// The file, torn or with duplicated lines, either gives a resume set or is
// refused with a message. For a resume set: the batch appends a line for its
// first file, and the file rewritten sorted holds one line per path, each a
// JSON object; a file of the tree with no earlier status has no line, the
// first file's line is the one appended, and every other file's is its
// earlier status (a skip: the conversion it was skipped on, marked resumed,
// or the skip itself). Read back again, the rewritten file is whole.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch_files.h"
#include "batch_results.h"
#include "path_json.h"

namespace {

using Json = nlohmann::json;
using lx::cli::BatchStatus;
using lx::cli::BatchTree;
using lx::cli::ResultsFile;

const BatchTree& Tree() {
  static const BatchTree tree = [] {
    BatchTree t;
    using lx::cli::BatchFileKind;
    t.inputs = {{"in", "in", true}, {"solo.ret", "solo.ret", false}};
    t.files = {{0, "a.ret", BatchFileKind::kReturn, {}, {}, false},
               {0, "b/c.ret", BatchFileKind::kReturn, {}, {}, false},
               {0, "d.txt", BatchFileKind::kNotReturn, {}, {}, false},
               {1, "solo.ret", BatchFileKind::kReturn, {}, {}, false}};
    t.Index();
    return t;
  }();
  return tree;
}

std::string scratchFolder;

void RemoveScratch() {
  unlink((scratchFolder + "/results.jsonl").c_str());
  rmdir(scratchFolder.c_str());
}

const std::string& ScratchPath() {
  static const std::string path = [] {
    char folder[] = "/dev/shm/lx-fuzz-results-XXXXXX";
    if (mkdtemp(folder) == nullptr) __builtin_trap();
    scratchFolder = folder;
    std::atexit(RemoveScratch);  // libFuzzer ends by exit()
    return scratchFolder + "/results.jsonl";
  }();
  return path;
}

bool WriteScratch(const uint8_t* data, std::size_t size) {
  const int fd = open(ScratchPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(fd);
  return written == size;
}

std::string ReadScratch() {
  std::string text;
  const int fd = open(ScratchPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) __builtin_trap();
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (!WriteScratch(data, size)) return 0;
  const BatchTree& tree = Tree();
  std::vector<std::optional<BatchStatus>> earlier(tree.files.size());
  {
    ResultsFile results;
    std::string error;
    if (!results.Open(ScratchPath(), true, tree, error)) {
      if (error.empty()) __builtin_trap();
      return 0;
    }
    for (std::size_t i = 0; i < tree.files.size(); ++i) earlier[i] = results.Earlier(i);
    lx::cli::BatchResult appended;
    appended.input = tree.PathOf(tree.files[0]);
    appended.status = BatchStatus::kFailed;
    appended.message = "appended";
    if (!results.Append(0, appended, error)) __builtin_trap();
    if (!results.RewriteSorted(lx::cli::BatchEnd::kFinished, 0, error)) __builtin_trap();
  }

  const std::string text = ReadScratch();
  if (!text.empty() && text.back() != '\n') __builtin_trap();
  std::set<std::string> inputs;
  std::vector<const char*> statusOf(tree.files.size(), nullptr);
  std::vector<Json> lineOf(tree.files.size());
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const Json line = Json::parse(std::string_view(text).substr(start, end - start), nullptr, false);
    const bool first = start == 0;
    start = end + 1;
    // The rewrite's first line records the batch itself.
    if (first && line.is_object() && line.contains("batch")) continue;
    if (!line.is_object() || !line.contains("status") || !line["status"].is_string()) __builtin_trap();
    const std::optional<std::string> input = lx::cli::GetPath(line, "input");
    if (!input || !inputs.insert(*input).second) __builtin_trap();  // one line per path
    for (std::size_t i = 0; i < tree.files.size(); ++i) {
      if (*input == tree.PathOf(tree.files[i])) lineOf[i] = line;
    }
  }
  if (lineOf[0].is_null() || lineOf[0]["status"] != "failed" || lineOf[0]["message"] != "appended") __builtin_trap();
  for (std::size_t i = 1; i < tree.files.size(); ++i) {
    const Json& line = lineOf[i];
    if (!earlier[i]) {
      if (!line.is_null()) __builtin_trap();
      continue;
    }
    if (line.is_null()) __builtin_trap();
    const std::string status = line["status"];
    const bool resumed = line.contains("resumed") && line["resumed"] == true;
    if (*earlier[i] == BatchStatus::kSkipped) {
      if (status != "skipped" && !resumed) __builtin_trap();
    } else if (status != lx::cli::BatchStatusName(*earlier[i])) {
      __builtin_trap();
    }
  }

  // The rewritten file, read back, is whole, and gives these statuses.
  ResultsFile again;
  std::string error;
  if (!again.Open(ScratchPath(), true, tree, error)) __builtin_trap();
  if (!again.unread().empty()) __builtin_trap();
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    const std::optional<BatchStatus> status = again.Earlier(i);
    if (status.has_value() != !lineOf[i].is_null()) __builtin_trap();
    if (status && lx::cli::BatchStatusName(*status) != lineOf[i]["status"].get<std::string>()) __builtin_trap();
  }
  return 0;
}
