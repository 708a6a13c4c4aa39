// The files of a batch: every regular file under each INPUT (a folder,
// searched recursively, or a file by itself), each once however many INPUTs,
// links or spellings reach it, in a fixed order, with its path relative to
// its INPUT, what kind of file it is, and the names its output and report
// take in OUTDIR. Also the checks made over all of them before anything
// starts, and the shard a file belongs to.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace lx::cli {

struct BatchInput {
  std::string given;  // as on the command line
  std::string path;   // in one spelling (NormalPathText)
  bool folder = false;
};

enum class BatchFileKind : uint8_t {
  kReturn,       // starts with "DIVA" or "DADA" (or could not be read: its conversion says why)
  kUnreadable,   // named like the returns of the batch, but none: why says what it is
  kNotReturn,    // any other file
  kUnreachable,  // a link that leads nowhere, a folder that cannot be listed, a name that cannot be opened
};

struct BatchFile {
  uint32_t input = 0;    // index into the inputs
  std::string relative;  // to its INPUT folder, "/" between parts; a file given by itself: its name
  BatchFileKind kind = BatchFileKind::kNotReturn;
  std::string why;          // kUnreadable, kUnreachable: the words for its results line
  FileIdentity identity;    // the file it is, when the system tells
  bool wholeName = false;   // its output and report keep its whole name (see OutputName)
  bool isReturn() const { return kind == BatchFileKind::kReturn; }
};

struct BatchTree {
  std::vector<BatchInput> inputs;
  std::vector<BatchFile> files;  // by input, then by relative path (bytewise)

  // The file's path: its INPUT in one spelling, then the relative path. The
  // results file names it so, and so it is handed to the conversion.
  std::string PathOf(const BatchFile& file) const;

  // The file of the tree that a path names, through any link or spelling of
  // it; none when it names none.
  std::optional<size_t> FileAt(const std::string& path) const;
  // Makes FileAt know the files as they are now.
  void Index();

 private:
  std::map<FileIdentity, size_t> byIdentity_;
  std::map<std::string, size_t> byPath_;  // NameKey of the absolute path, for files the system gives no identity
};

// Finds every regular file, each once: a file that several INPUTs or links
// reach is the one of its paths that is smallest (as text, then by its
// INPUT's path), whatever the order of the INPUTs. False with the reason when
// an INPUT is missing or an INPUT folder cannot be listed.
bool FindBatchFiles(const std::vector<std::string>& inputs, BatchTree& tree, std::string& error);

// The relative path with its extension (from the last dot of the last
// component, when that dot is not its first character) replaced by suffix;
// with wholeName the suffix follows the whole name.
std::string OutputName(std::string_view relative, std::string_view suffix, bool wholeName = false);
inline std::string OutputName(const BatchFile& file, std::string_view suffix) {
  return OutputName(file.relative, suffix, file.wholeName);
}

// The output's suffix, and the reports' (".report.html" / ".report.json").
inline constexpr std::string_view kOutputSuffix = ".json";

// Gives whole names to the returns of one folder that would otherwise write
// the same output or report, looking only at that folder's returns, so that
// every shard decides alike. The returns in keep (by file index: whether an
// earlier batch gave it its whole name) keep the name they had. reportSuffix
// is empty without reports.
void NameOutputs(BatchTree& tree, std::string_view reportSuffix, const std::map<size_t, bool>& keep);

// Refuses (false, with the reason) returns that would still write the same
// output or report, naming every such collision, or one whose output is a
// folder another needs, and an OUTDIR inside an INPUT folder.
bool CheckBatchNames(const BatchTree& tree, const std::string& outdir, std::string_view reportSuffix,
                     std::string& error);

// FNV-1a, 64 bits, of the bytes.
uint64_t Fnv1a64(std::string_view bytes);

// Shard k of n (1 <= k <= n): the files whose relative path's hash, modulo n, is k - 1.
inline bool InShard(std::string_view relative, uint64_t k, uint64_t n) {
  return Fnv1a64(relative) % n == k - 1;
}

}  // namespace lx::cli
