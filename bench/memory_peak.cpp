// Peak resident memory of one conversion, against the size of its file: the
// generated return of the given number of forms is written to a scratch file,
// then a child process converts it through ConvertReturn and reports its peak
// (ru_maxrss); a second child that converts nothing gives the baseline, so
// that the difference is what the conversion itself holds at its peak.
//
//   lx_bench_memory [forms]   (default 100000)
//   lx_bench_memory stored    the return of stored text pools (StoredPoolsReturn)
//
// Prints one line: forms, file bytes, baseline and conversion peaks (KiB),
// and (conversion - baseline) / file size.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bench_returns.h"
#include "entry/conversion_entry.h"

namespace {

// The largest return of the conversion benchmark.
constexpr uint32_t kDefaultForms = 100000;

// Runs the work in a child process; its peak resident memory in KiB, or -1.
template <typename Work>
long ChildPeak(Work work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stored = argc > 1 && std::string(argv[1]) == "stored";
  const uint32_t forms = argc > 1 && !stored
                             ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10))
                             : kDefaultForms;
  std::string folder = (std::filesystem::temp_directory_path() / "lx-memory-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const std::string path = folder + "/return.ret";
  const auto removeFolder = [&] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  };
  // Made and written by a child of its own, so that neither the baseline nor
  // the conversion inherits (or reuses) the memory that making it took.
  const long made = ChildPeak([&] {
    const std::vector<uint8_t> file =
        stored ? lx::bench::GeneratedFile(lx::bench::StoredPoolsReturn(lx::bench::kStoredPoolBytes),
                                          {.stored = true})
               : lx::bench::GeneratedFile(lx::bench::GeneratedReturn(forms));
    return lx::bench::WriteFile(path, file);
  });
  struct stat written {};
  if (made < 0 || stat(path.c_str(), &written) != 0) {
    removeFolder();
    return 1;
  }
  const auto fileSize = static_cast<size_t>(written.st_size);
  const long baseline = ChildPeak([] { return true; });
  const long converted = ChildPeak([&] {
    return lx::ConvertReturn(path.c_str(), "/dev/null", "", LX_BENCH_HOST_PATH,
                             lx::SilentTrace()) == 0;
  });
  removeFolder();
  if (baseline < 0 || converted < 0) return 1;
  const double ratio =
      static_cast<double>(converted - baseline) * 1024.0 / static_cast<double>(fileSize);
  const std::string label = stored ? "stored" : std::to_string(forms);
  std::printf("forms=%s file_bytes=%zu baseline_kib=%ld peak_kib=%ld peak_over_file=%.3f\n",
              label.c_str(), fileSize, baseline, converted, ratio);
  return 0;
}
