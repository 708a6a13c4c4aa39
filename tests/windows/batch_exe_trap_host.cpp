// The batch tests' misbehaving form-writing library, as a DLL: it passes
// every call on to lxform.dll beside it, except that a text starting with
//
//   TRAP-CRASH  dies of an access violation, as a damaged host DLL does;
//   TRAP-HANG   never returns;
//   TRAP-SLOW   takes a third of a second before it goes on;
//   TRAP-REFUSE refuses that one write.
#include <windows.h>

#include <cstring>
#include <string>

#define LXHOST_EXPORT __declspec(dllexport)
#include <lximport/lxhost.h>

namespace {

// lxform.dll from this DLL's own folder, loaded once and kept: a host
// library stays loaded for the process.
HMODULE Forward() {
  static const HMODULE library = [] {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Forward), &self);
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size())));
    path.erase(path.find_last_of(L"\\/") + 1);
    return LoadLibraryW((path + L"lxform.dll").c_str());
  }();
  return library;
}

template <typename F>
F Get(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Forward(), name)));
}

bool Starts(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

void Trap(const char* text) {
  if (Starts(text, "TRAP-CRASH")) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (Starts(text, "TRAP-HANG")) Sleep(INFINITE);
  if (Starts(text, "TRAP-SLOW")) Sleep(333);
}

}  // namespace

int32_t LXHOST_CALL lxOpen(const char* path) { return Get<lxOpenFn>("lxOpen")(path); }
int32_t LXHOST_CALL lxClose() { return Get<lxCloseFn>("lxClose")(); }
int32_t LXHOST_CALL lxBeginForm(int32_t form, int32_t variant) {
  return Get<lxBeginFormFn>("lxBeginForm")(form, variant);
}
int32_t LXHOST_CALL lxBeginChildForm(int32_t form, int32_t parent, int32_t parentCopy) {
  return Get<lxBeginChildFormFn>("lxBeginChildForm")(form, parent, parentCopy);
}
int32_t LXHOST_CALL lxEndForm() { return Get<lxEndFormFn>("lxEndForm")(); }
int32_t LXHOST_CALL lxWriteNum(double value, int32_t line, int32_t copy) {
  return Get<lxWriteNumFn>("lxWriteNum")(value, line, copy);
}
int32_t LXHOST_CALL lxWriteStr(const char* text, int32_t line, int32_t copy) {
  if (text != nullptr) Trap(text);
  if (text != nullptr && Starts(text, "TRAP-REFUSE")) return 0;
  return Get<lxWriteStrFn>("lxWriteStr")(text, line, copy);
}
