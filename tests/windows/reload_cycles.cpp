#include "reload_cycles.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace lx::test {

namespace {

// Cycles after which the process is taken to have settled: the first loads
// may fill caches of the loader and the C runtime that later loads reuse.
constexpr int kWarmupCycles = 10;
// Growth of the commit charge over the whole loop that counts as noise.
constexpr uint64_t kCommitAllowance = 1024 * 1024;

}  // namespace

ProcessFigures ReadProcessFigures() {
  ProcessFigures figures;
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) {
    TlsFree(index);
  }
  figures.nextTlsIndex = index;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters)) {
    // Windows gives the commit charge in both fields; Wine fills only the
    // older one.
    figures.commitBytes =
        counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  }
  return figures;
}

int RunReloadCycles(const char* what, int cycles, ReloadCycle cycle, void* context) {
  ProcessFigures settled;
  for (int i = 0; i < cycles; ++i) {
    if (!cycle(context, i)) {
      std::fprintf(stderr, "%s: cycle %d of %d failed\n", what, i + 1, cycles);
      return 1;
    }
    if (i + 1 == kWarmupCycles) {
      settled = ReadProcessFigures();
    }
  }
  const ProcessFigures last = ReadProcessFigures();
  const long long growth =
      static_cast<long long>(last.commitBytes) - static_cast<long long>(settled.commitBytes);
  std::printf("%s: %d cycles\n", what, cycles);
  std::printf("  next free TLS index after %d cycles: %lu, after %d: %lu\n", kWarmupCycles,
              static_cast<unsigned long>(settled.nextTlsIndex), cycles,
              static_cast<unsigned long>(last.nextTlsIndex));
  std::printf("  commit charge after %d cycles: %llu KB, after %d: %llu KB (%+lld bytes)\n",
              kWarmupCycles, static_cast<unsigned long long>(settled.commitBytes / 1024), cycles,
              static_cast<unsigned long long>(last.commitBytes / 1024), growth);
  int status = 0;
  if (last.nextTlsIndex != settled.nextTlsIndex) {
    std::fprintf(stderr, "%s: TLS indexes were kept by the loads\n", what);
    status = 1;
  }
  if (settled.commitBytes == 0 || growth >= static_cast<long long>(kCommitAllowance)) {
    std::fprintf(stderr, "%s: the commit charge grew by 1 MB or more\n", what);
    status = 1;
  }
  return status;
}

}  // namespace lx::test
