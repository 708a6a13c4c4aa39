// A host that loads lximport.dll for each import, converts the bundled sample
// through lxform.dll and frees it again, 10,000 times in one process.
//   reload_lximport <lximport.dll> <lxform.dll> <sample.ret> <output.json> [cycles]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "reload_cycles.h"

namespace {

using ConvertFn = unsigned short(__stdcall*)(const char*, const char*, const char*, const char*);

struct Paths {
  const char* library;
  const char* host;
  const char* sample;
  const char* output;
};

bool ConvertOnce(void* context, int /*cycle*/) {
  const Paths& paths = *static_cast<const Paths*>(context);
  HMODULE library = LoadLibraryA(paths.library);
  if (library == nullptr) {
    std::fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", paths.library, GetLastError());
    return false;
  }
  bool converted = false;
  // The export is looked up by name as a host does; the cast goes through a
  // generic function pointer.
  const auto convert = reinterpret_cast<ConvertFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "TTaxToLedgix")));
  if (convert == nullptr) {
    std::fprintf(stderr, "no TTaxToLedgix\n");
  } else {
    const unsigned short code = convert(paths.sample, paths.output, "", paths.host);
    converted = code == 0;
    if (!converted) {
      std::fprintf(stderr, "TTaxToLedgix returned 0x%04X\n", code);
    }
  }
  if (!FreeLibrary(library)) {
    std::fprintf(stderr, "FreeLibrary failed: %lu\n", GetLastError());
    return false;
  }
  return converted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: reload_lximport LIBRARY HOST SAMPLE OUTPUT [CYCLES]\n");
    return 2;
  }
  const int cycles = argc == 6 ? std::atoi(argv[5]) : 10000;
  Paths paths{argv[1], argv[2], argv[3], argv[4]};
  const int status = lx::test::RunReloadCycles("lximport.dll", cycles, ConvertOnce, &paths);
  DeleteFileA(paths.output);
  return status;
}
