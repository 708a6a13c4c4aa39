// One copy of the reference form-writing library called from several threads
// at once, as a host that shares it would: every call either works on the
// calling thread's own open return or is refused, and a return that was
// opened and closed holds exactly what its thread wrote. A crash, a hang (the
// test's timeout) or a return with another thread's values is a failure.
//   lxform_threads LIBRARY FOLDER THREADS [ROUNDS]
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using OpenFn = int32_t (*)(const char*);
using CloseFn = int32_t (*)();
using BeginFn = int32_t (*)(int32_t, int32_t);
using EndFn = int32_t (*)();
using NumFn = int32_t (*)(double, int32_t, int32_t);
using StrFn = int32_t (*)(const char*, int32_t, int32_t);

struct Library {
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  BeginFn begin = nullptr;
  EndFn end = nullptr;
  NumFn number = nullptr;
  StrFn text = nullptr;
};

template <typename Fn>
bool Find(void* handle, const char* name, Fn& fn) {
#if defined(_WIN32)
  fn = reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), name)));
#else
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
#endif
  return fn != nullptr;
}

bool Load(const char* path, Library& library) {
#if defined(_WIN32)
  void* handle = LoadLibraryA(path);
#else
  void* handle = dlopen(path, RTLD_NOW);
#endif
  return handle != nullptr && Find(handle, "lxOpen", library.open) &&
         Find(handle, "lxClose", library.close) && Find(handle, "lxBeginForm", library.begin) &&
         Find(handle, "lxEndForm", library.end) && Find(handle, "lxWriteNum", library.number) &&
         Find(handle, "lxWriteStr", library.text);
}

// A thread started on a function and joined by Join.
class Thread {
 public:
  template <typename Body>
  explicit Thread(Body* body) {
#if defined(_WIN32)
    handle_ = CreateThread(nullptr, 0, &Run<Body>, body, 0, nullptr);
    started_ = handle_ != nullptr;
#else
    started_ = pthread_create(&thread_, nullptr, &Run<Body>, body) == 0;
#endif
  }
  bool started() const { return started_; }
  void Join() {
    if (!started_) return;
#if defined(_WIN32)
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
#else
    pthread_join(thread_, nullptr);
#endif
    started_ = false;
  }

 private:
#if defined(_WIN32)
  template <typename Body>
  static DWORD WINAPI Run(void* body) {
    (*static_cast<Body*>(body))();
    return 0;
  }
  HANDLE handle_ = nullptr;
#else
  template <typename Body>
  static void* Run(void* body) {
    (*static_cast<Body*>(body))();
    return nullptr;
  }
  pthread_t thread_{};
#endif
  bool started_ = false;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int failures = 0;

void Check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  ++failures;
}

std::string Mark(int thread) { return "written-by-thread-" + std::to_string(thread) + "-end"; }

// While the main thread holds a return open, another thread's every call is
// refused and its values never reach the return.
void ForeignThreadIsRefused(const Library& lx, const std::string& folder) {
  const std::string mine = folder + "/held.json";
  const std::string theirs = folder + "/foreign.json";
  std::remove(theirs.c_str());
  Check(lx.open(mine.c_str()) == 1, "the main thread opens a return");
  Check(lx.begin(100, 0) == 1, "the main thread begins a form");
  int32_t answers[6] = {1, 1, 1, 1, 1, 1};
  auto foreign = [&] {
    answers[0] = lx.open(theirs.c_str());
    answers[1] = lx.begin(200, 0);
    answers[2] = lx.number(99.0, 1, 0);
    answers[3] = lx.text(Mark(2).c_str(), 2, 0);
    answers[4] = lx.end();
    answers[5] = lx.close();
  };
  Thread other(&foreign);
  Check(other.started(), "a second thread starts");
  other.Join();
  for (int i = 0; i < 6; ++i)
    Check(answers[i] == 0, "call " + std::to_string(i) + " of the other thread is refused");
  Check(lx.text(Mark(1).c_str(), 2, 0) == 1, "the main thread still writes");
  Check(lx.end() == 1, "the main thread ends its form");
  Check(lx.close() == 1, "the main thread closes its return");
  const std::string held = ReadText(mine);
  Check(held.find(Mark(1)) != std::string::npos, "the held return has the main thread's text");
  Check(held.find(Mark(2)) == std::string::npos && held.find("200") == std::string::npos,
        "the held return has nothing of the other thread's");
  Check(ReadText(theirs).empty(), "the refused open wrote no file");
}

// Threads that race for the one open return, many times over: each either
// writes a whole return of its own or is refused.
struct Racer {
  const Library* lx = nullptr;
  std::string path;
  int thread = 0;
  int rounds = 0;
  int written = 0;
  int mixed = 0;
  std::atomic<bool>* go = nullptr;

  void operator()() {
    while (!go->load()) {
    }
    for (int round = 0; round < rounds; ++round) {
      if (lx->open(path.c_str()) != 1) {
        // Refused: whatever this thread now calls is someone else's return
        // or none, and must be refused too.
        if (lx->number(1.0, 1, 0) != 0 || lx->close() != 0) ++mixed;
        continue;
      }
      bool ok = lx->begin(100 + thread, 0) == 1 && lx->number(thread, 1, 0) == 1 &&
                lx->text(Mark(thread).c_str(), 2, 0) == 1 && lx->end() == 1;
      ok = lx->close() == 1 && ok;
      if (!ok) {
        ++mixed;
        continue;
      }
      const std::string text = ReadText(path);
      if (text.find(Mark(thread)) == std::string::npos) ++mixed;
      for (int other = 1; other <= 8; ++other)
        if (other != thread && text.find(Mark(other)) != std::string::npos) ++mixed;
      ++written;
    }
  }
};

void ThreadsRace(const Library& lx, const std::string& folder, int threads, int rounds) {
  std::atomic<bool> go{false};
  std::vector<Racer> racers(static_cast<size_t>(threads));
  std::vector<Thread> started;
  started.reserve(racers.size());
  for (int i = 0; i < threads; ++i) {
    Racer& racer = racers[static_cast<size_t>(i)];
    racer.lx = &lx;
    racer.path = folder + "/race-" + std::to_string(i + 1) + ".json";
    racer.thread = i + 1;
    racer.rounds = rounds;
    racer.go = &go;
    started.emplace_back(&racer);
    Check(started.back().started(), "racing thread starts");
  }
  go = true;
  int written = 0;
  for (size_t i = 0; i < racers.size(); ++i) {
    started[i].Join();
    Check(racers[i].mixed == 0, "thread " + std::to_string(i + 1) + " saw " +
                                    std::to_string(racers[i].mixed) +
                                    " calls that were not its own return's or refused");
    written += racers[i].written;
  }
  Check(written > 0, "some return was written");
  std::printf("%d threads, %d rounds each: %d returns written whole, the rest refused\n", threads,
              rounds, written);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: lxform_threads LIBRARY FOLDER THREADS [ROUNDS]\n");
    return 2;
  }
  const std::string folder = argv[2];
  const int threads = std::atoi(argv[3]);
  const int rounds = argc == 5 ? std::atoi(argv[4]) : 200;
  if (threads < 2 || threads > 8 || rounds < 1) {
    std::fprintf(stderr, "THREADS is 2 to 8, ROUNDS at least 1\n");
    return 2;
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  Library lx;
  if (!Load(argv[1], lx)) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  ForeignThreadIsRefused(lx, folder);
  ThreadsRace(lx, folder, threads, rounds);
  return failures == 0 ? 0 : 1;
}
