// Whole conversions of generated returns of 100 to 100,000 forms through
// ConvertReturn (what the exported entry point runs), with a host library
// that accepts everything, reported as time per form; and the same files only
// read and decrypted (one opening), the floor that a conversion builds on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/trace.h"
#include "bench_returns.h"
#include "scratch_folder.h"
#include "entry/conversion_entry.h"
#include "returnfile/return_file.h"

namespace {


// The generated file of that many forms, written once; empty when it cannot be.
const std::string& ReturnPath(uint32_t forms) {
  static const lx::bench::Scratch scratch;
  static std::map<uint32_t, std::string> paths;
  if (const auto found = paths.find(forms); found != paths.end()) return found->second;
  std::string path;
  if (!scratch.folder().empty()) {
    path = scratch.folder() + "/forms-" + std::to_string(forms) + ".ret";
    if (!lx::bench::WriteFile(path, lx::bench::GeneratedFile(lx::bench::GeneratedReturn(forms))))
      path.clear();
  }
  return paths.emplace(forms, path).first->second;
}

// The return file of state.range(0) forms, or null after failing the benchmark.
const std::string* ReturnFor(benchmark::State& state) {
  const std::string& path = ReturnPath(static_cast<uint32_t>(state.range(0)));
  if (!path.empty()) return &path;
  state.SkipWithError("cannot write the return file");
  return nullptr;
}

// Counters of the forms and the seconds per form, shown in the time unit's place.
void PerForm(benchmark::State& state) {
  const auto forms = static_cast<double>(state.range(0));
  state.counters["forms"] = forms;
  state.counters["per_form"] = benchmark::Counter(
      forms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Convert(benchmark::State& state) {
  const std::string* path = ReturnFor(state);
  if (path == nullptr) return;
  for (auto _ : state) {
    const uint16_t code =
        lx::ConvertReturn(path->c_str(), "/dev/null", "", LX_BENCH_HOST_PATH, lx::SilentTrace());
    if (code != 0) {
      state.SkipWithError("the conversion failed");
      return;
    }
  }
  PerForm(state);
}

void BM_ReadAndDecrypt(benchmark::State& state) {
  const std::string* path = ReturnFor(state);
  if (path == nullptr) return;
  for (auto _ : state) {
    lx::ReturnFile file;
    bool swapped = false;
    if (lx::OpenReturnFile(file, path->c_str(), {}, nullptr, &swapped) == 0) {
      state.SkipWithError("the return file does not open");
      return;
    }
    benchmark::DoNotOptimize(file.body.get());
    lx::ReleaseReturnFile(file);
  }
  PerForm(state);
}

// The return sizes both benchmarks run over, so their figures pair up.
void FormCounts(benchmark::internal::Benchmark* b) {
  b->ArgName("forms")->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Convert)->Apply(FormCounts);
BENCHMARK(BM_ReadAndDecrypt)->Apply(FormCounts);

}  // namespace
