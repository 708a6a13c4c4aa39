// The Windows loader: LoadLibraryA or LoadLibraryExW / GetProcAddress /
// FreeLibrary. An 8-bit path is text in the process's ANSI code page, as the
// host passes it to the exported function, and goes to LoadLibraryA unchanged.
#include <windows.h>

#include <string>

#include "platform/dynamic_library.h"

namespace lx {

namespace {

HMODULE ModuleOf(void* handle) { return static_cast<HMODULE>(handle); }

// The two widths of a library's name, each to its own loader.
struct Loader {
  HMODULE operator()(const char* path) const {
    if (path == nullptr || *path == '\0') return nullptr;
    return LoadLibraryA(path);
  }

  // LoadLibraryW would look for the library's own DLLs in the program's
  // folder and the system's, not in the library's: the altered search order
  // looks in the library's folder first, and is defined only for an absolute
  // path.
  HMODULE operator()(const wchar_t* path) const {
    if (path == nullptr || *path == L'\0') return nullptr;
    const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (size == 0) return nullptr;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path, size, full.data(), nullptr);
    if (length == 0 || length >= size) return nullptr;
    full.resize(length);
    return LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
};

}  // namespace

bool DynamicLibrary::Load(const FileName& name) {
  Unload();
  handle_ = name.Apply(Loader{});
  return handle_ != nullptr;
}

SymbolAddress DynamicLibrary::Find(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  // FARPROC and SymbolAddress are both generic function pointers.
  return reinterpret_cast<SymbolAddress>(GetProcAddress(ModuleOf(handle_), name));
}

void DynamicLibrary::Unload() {
  if (handle_ == nullptr) return;
  FreeLibrary(ModuleOf(handle_));
  handle_ = nullptr;
}

}  // namespace lx
