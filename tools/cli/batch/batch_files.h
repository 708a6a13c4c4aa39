// The files of a batch: every regular file under each INPUT (a folder,
// searched recursively, or a file by itself), in a fixed order, each with its
// path relative to its INPUT, whether it starts like a return, and the names
// its output and report take in OUTDIR. Also the checks made over all of them
// before anything starts, and the shard a file belongs to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx::cli {

struct BatchInput {
  std::string given;   // as on the command line
  bool folder = false;
};

struct BatchFile {
  uint32_t input = 0;     // index into the inputs
  std::string relative;   // to its INPUT folder, "/" between parts; a file given by itself: its name
  bool isReturn = false;  // starts with "DIVA" or "DADA" (or could not be read)
};

struct BatchTree {
  std::vector<BatchInput> inputs;
  std::vector<BatchFile> files;  // by input, then by relative path (bytewise)

  // The file's path as given: its INPUT, then the relative path. The results
  // file names it so, and so it is handed to the conversion.
  std::string PathOf(const BatchFile& file) const;
};

// Finds every regular file; false with the reason when an INPUT is missing or
// a folder cannot be searched.
bool FindBatchFiles(const std::vector<std::string>& inputs, BatchTree& tree, std::string& error);

// The relative path with its extension (from the last dot of the last
// component, when that dot is not its first character) replaced by suffix.
std::string OutputName(std::string_view relative, std::string_view suffix);

// The output's suffix, and the reports' (".report.html" / ".report.json").
inline constexpr std::string_view kOutputSuffix = ".json";

// Refuses (false, with the reason) two returns that would write the same
// output or report, or one whose output is a folder another needs, and an
// OUTDIR inside an INPUT folder. reportSuffix is empty without reports.
bool CheckBatchNames(const BatchTree& tree, const std::string& outdir, std::string_view reportSuffix,
                     std::string& error);

// FNV-1a, 64 bits, of the bytes.
uint64_t Fnv1a64(std::string_view bytes);

// Shard k of n (1 <= k <= n): the files whose relative path's hash, modulo n, is k - 1.
inline bool InShard(std::string_view relative, uint64_t k, uint64_t n) {
  return Fnv1a64(relative) % n == k - 1;
}

}  // namespace lx::cli
