// A form-writing library that misbehaves on chosen returns, for the batch
// tests: it passes every call on to the reference library (so the outputs of
// the other returns are the reference library's), except that a text whose
// bytes start with one of these words makes it
//
//   TRAP-CRASH  die of SIGABRT, as a damaged library would (SIGSEGV would be
//               caught by AddressSanitizer in the sanitizer build);
//   TRAP-HANG   never return;
//   TRAP-SLOW   take a third of a second before it goes on;
//   TRAP-REFUSE refuse that one write, as a library that cannot take a value
//               would.
//
// A test chooses the returns by giving them such a text. Where the
// environment's LX_TRAP_LOADS names a file, each load of the library adds a
// line with the loading process's id to it, so that a test can count how
// often a batch's workers load it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define TRAP_API extern "C" __attribute__((visibility("default")))

namespace {

// The reference library, loaded with this one and unloaded with it.
class Forward {
 public:
  Forward() : library_(::dlopen(LX_TRAP_FORWARD_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  Forward(const Forward&) = delete;
  Forward& operator=(const Forward&) = delete;
  ~Forward() {
    if (library_ != nullptr) ::dlclose(library_);
  }
  template <typename F>
  F* Get(const char* name) const {
    return library_ == nullptr ? nullptr : reinterpret_cast<F*>(::dlsym(library_, name));
  }

 private:
  void* library_;
};

const Forward forward;

struct LoadRecord {
  LoadRecord() {
    const char* path = std::getenv("LX_TRAP_LOADS");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "a")) {
      std::fprintf(file, "%ld\n", static_cast<long>(::getpid()));
      std::fclose(file);
    }
  }
};

const LoadRecord loadRecord;

bool Starts(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

void Trap(const char* text) {
  if (Starts(text, "TRAP-CRASH")) std::abort();
  if (Starts(text, "TRAP-HANG")) {
    for (;;) ::pause();
  }
  if (Starts(text, "TRAP-SLOW")) ::usleep(333000);
}

}  // namespace

TRAP_API int32_t lxOpen(const char* path) { return forward.Get<int32_t(const char*)>("lxOpen")(path); }
TRAP_API int32_t lxClose() { return forward.Get<int32_t()>("lxClose")(); }
TRAP_API int32_t lxBeginForm(int32_t form, int32_t variant) {
  return forward.Get<int32_t(int32_t, int32_t)>("lxBeginForm")(form, variant);
}
TRAP_API int32_t lxBeginChildForm(int32_t form, int32_t parent, int32_t parentCopy) {
  return forward.Get<int32_t(int32_t, int32_t, int32_t)>("lxBeginChildForm")(form, parent, parentCopy);
}
TRAP_API int32_t lxEndForm() { return forward.Get<int32_t()>("lxEndForm")(); }
TRAP_API int32_t lxWriteNum(double value, int32_t line, int32_t copy) {
  return forward.Get<int32_t(double, int32_t, int32_t)>("lxWriteNum")(value, line, copy);
}
TRAP_API int32_t lxWriteStr(const char* text, int32_t line, int32_t copy) {
  if (text != nullptr) Trap(text);
  if (text != nullptr && Starts(text, "TRAP-REFUSE")) return 0;
  return forward.Get<int32_t(const char*, int32_t, int32_t)>("lxWriteStr")(text, line, copy);
}
