// A host that loads lxform.dll itself, writes a small return through its
// seven functions and frees it again, 10,000 times in one process.
//   reload_lxform <lxform.dll> <output.json> [cycles]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reload_cycles.h"

namespace {

// Filled anew in each cycle, because the addresses of one load are no longer valid after its
// FreeLibrary.
struct Host {
  int32_t (*lxOpen)(const char*);
  int32_t (*lxClose)();
  int32_t (*lxBeginForm)(int32_t, int32_t);
  int32_t (*lxBeginChildForm)(int32_t, int32_t, int32_t);
  int32_t (*lxEndForm)();
  int32_t (*lxWriteNum)(double, int32_t, int32_t);
  int32_t (*lxWriteStr)(const char*, int32_t, int32_t);
};

template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn& function) {
  // The step through void (*)() keeps GCC from warning about a cast between unlike function types.
  function = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
  if (function == nullptr) {
    std::fprintf(stderr, "lxform.dll has no %s\n", name);
  }
  return function != nullptr;
}

bool WriteSmallReturn(const Host& host, const char* output) {
  // Stops at the first call that returns 0, and the calls after it, lxClose included, are then not
  // made. Form 52 is ended before its child 53 begins, which names it by number.
  return host.lxOpen(output) && host.lxBeginForm(52, 0) && host.lxWriteNum(72450.0, 455, 1) &&
         host.lxWriteStr("Caf\xE9 owner", 12, 1) && host.lxEndForm() &&
         host.lxBeginChildForm(53, 52, 1) && host.lxWriteNum(-3.25, 7, 0) &&
         host.lxEndForm() && host.lxClose();
}

struct Paths {
  const char* host;
  const char* output;
};

bool WriteOnce(void* context, int /*cycle*/) {
  const Paths& paths = *static_cast<const Paths*>(context);
  HMODULE library = LoadLibraryA(paths.host);
  if (library == nullptr) {
    std::fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", paths.host, GetLastError());
    return false;
  }
  Host host{};
  // Stops at the first missing export, leaving the later pointers null, so the host may be used
  // only when bound is true.
  const bool bound = Bind(library, "lxOpen", host.lxOpen) &&
                     Bind(library, "lxClose", host.lxClose) &&
                     Bind(library, "lxBeginForm", host.lxBeginForm) &&
                     Bind(library, "lxBeginChildForm", host.lxBeginChildForm) &&
                     Bind(library, "lxEndForm", host.lxEndForm) &&
                     Bind(library, "lxWriteNum", host.lxWriteNum) &&
                     Bind(library, "lxWriteStr", host.lxWriteStr);
  const bool written = bound && WriteSmallReturn(host, paths.output);
  if (bound && !written) {
    std::fprintf(stderr, "a call of lxform.dll was refused\n");
  }
  // Reached after a failed bind or write too, so each successful load is paired with one free.
  if (!FreeLibrary(library)) {
    std::fprintf(stderr, "FreeLibrary failed: %lu\n", GetLastError());
    return false;
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: reload_lxform HOST OUTPUT [CYCLES]\n");
    return 2;
  }
  // RunReloadCycles takes its settled figures after cycle 10, so a smaller count ends with status
  // 1 even when each cycle succeeds. Text that atoi cannot read counts as 0.
  const int cycles = argc == 4 ? std::atoi(argv[3]) : 10000;
  Paths paths{argv[1], argv[2]};
  const int status = lx::test::RunReloadCycles("lxform.dll", cycles, WriteOnce, &paths);
  // The cycles share one output path, so a single delete suffices. Its result is ignored: a file
  // that was never written does not change the status.
  DeleteFileA(paths.output);
  return status;
}
