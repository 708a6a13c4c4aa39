// The Windows loader: LoadLibraryA / GetProcAddress / FreeLibrary. Paths are
// 8-bit texts in the process's ANSI code page, as the host passes them.
#include <windows.h>

#include "platform/dynamic_library.h"

namespace lx {

namespace {

HMODULE ModuleOf(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

bool DynamicLibrary::Load(const char* path) {
  Unload();
  if (path == nullptr || *path == '\0') return false;
  handle_ = LoadLibraryA(path);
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
