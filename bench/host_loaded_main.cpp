// The main of the conversion benchmarks: it keeps the host library loaded for
// the whole run, so that each conversion's own load and unload is the cheap
// one of a library already in memory.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

int main(int argc, char** argv) {
  void* host = dlopen(LX_BENCH_HOST_PATH, RTLD_NOW);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (host != nullptr) dlclose(host);
  return 0;
}
