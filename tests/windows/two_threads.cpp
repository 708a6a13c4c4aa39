// Two threads of one host importing at once, each through its own copy of the
// form-writing library (lxform.dll keeps one open return per process image,
// so a shared copy would refuse the second lxOpen). Each thread's output must
// equal the one the same copy wrote when the imports ran one after the other.
//   two_threads <lximport.dll> <lxform.dll> <sample.ret> <work folder> [rounds]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ConvertFn = unsigned short(__stdcall*)(const char*, const char*, const char*, const char*);

constexpr int kThreads = 2;

struct Import {
  ConvertFn convert = nullptr;
  const char* sample = nullptr;
  std::string host;    // this thread's copy of the form-writing library
  std::string output;
  HANDLE start = nullptr;  // set once every thread is ready, so that both calls overlap
  unsigned short code = 0;
};

DWORD WINAPI RunImport(void* context) {
  Import& import = *static_cast<Import*>(context);
  WaitForSingleObject(import.start, INFINITE);
  import.code = import.convert(import.sample, import.output.c_str(), "", import.host.c_str());
  return 0;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return static_cast<bool>(file) || file.eof();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: two_threads LIBRARY HOST SAMPLE FOLDER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 6 ? std::atoi(argv[5]) : 20;
  const std::string folder = argv[4];
  CreateDirectoryA(folder.c_str(), nullptr);
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", argv[1], GetLastError());
    return 1;
  }
  const auto convert = reinterpret_cast<ConvertFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "TTaxToLedgix")));
  if (convert == nullptr) {
    std::fprintf(stderr, "no TTaxToLedgix\n");
    return 1;
  }

  Import imports[kThreads];
  std::string sequential[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    Import& import = imports[i];
    import.convert = convert;
    import.sample = argv[3];
    import.host = folder + "\\lxform-" + std::to_string(i + 1) + ".dll";
    import.output = folder + "\\sequential-" + std::to_string(i + 1) + ".json";
    if (!CopyFileA(argv[2], import.host.c_str(), FALSE)) {
      std::fprintf(stderr, "cannot copy %s to %s: %lu\n", argv[2], import.host.c_str(),
                   GetLastError());
      return 1;
    }
    const unsigned short code = convert(import.sample, import.output.c_str(), "",
                                        import.host.c_str());
    if (code != 0 || !ReadWhole(import.output, sequential[i]) || sequential[i].empty()) {
      std::fprintf(stderr, "the sequential import through %s gave 0x%04X\n", import.host.c_str(),
                   code);
      return 1;
    }
  }

  int failures = 0;
  for (int round = 1; round <= rounds; ++round) {
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
      imports[i].start = start;
      imports[i].output = folder + "\\thread-" + std::to_string(i + 1) + ".json";
      DeleteFileA(imports[i].output.c_str());
      threads[i] = CreateThread(nullptr, 0, RunImport, &imports[i], 0, nullptr);
      if (threads[i] == nullptr) {
        std::fprintf(stderr, "CreateThread failed: %lu\n", GetLastError());
        return 1;
      }
    }
    SetEvent(start);
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    for (int i = 0; i < kThreads; ++i) {
      CloseHandle(threads[i]);
      std::string output;
      if (imports[i].code != 0) {
        std::fprintf(stderr, "round %d, thread %d: 0x%04X\n", round, i + 1, imports[i].code);
        ++failures;
      } else if (!ReadWhole(imports[i].output, output) || output != sequential[i]) {
        std::fprintf(stderr, "round %d, thread %d: the output differs from the sequential one\n",
                     round, i + 1);
        ++failures;
      }
    }
    CloseHandle(start);
  }
  FreeLibrary(library);
  std::printf("%d rounds of %d overlapping imports, %d failed\n", rounds, kThreads, failures);
  return failures == 0 ? 0 : 1;
}
