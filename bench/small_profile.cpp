// The instructions of a small return's conversion, for bench/report's
// profile: converts RETURN once to warm the process (the empty password's key
// schedule is made once per process), then COUNT times inside
// ProfiledConversions, which bench/report has callgrind count alone. The null
// host stays loaded throughout, as in lx_bench_small.
//
//   valgrind --tool=callgrind --toggle-collect=ProfiledConversions
//            lx_bench_profile RETURN COUNT
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "lximport/lximport.h"

extern "C" [[gnu::noinline]] int ProfiledConversions(const char* path, int count) {
  int failed = 0;
  for (int i = 0; i < count; ++i)
    failed += TTaxToLedgix(path, "/dev/null", "", LX_BENCH_HOST_PATH) != 0 ? 1 : 0;
  return failed;
}

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: %s RETURN COUNT\n", argv[0]);
    return 2;
  }
  void* host = dlopen(LX_BENCH_HOST_PATH, RTLD_NOW);
  if (host == nullptr || TTaxToLedgix(argv[1], "/dev/null", "", LX_BENCH_HOST_PATH) != 0) {
    std::fprintf(stderr, "%s: %s does not convert\n", argv[0], argv[1]);
    return 1;
  }
  const int failed = ProfiledConversions(argv[1], std::atoi(argv[2]));
  dlclose(host);
  if (failed != 0) std::fprintf(stderr, "%s: %d conversions failed\n", argv[0], failed);
  return failed != 0 ? 1 : 0;
}
