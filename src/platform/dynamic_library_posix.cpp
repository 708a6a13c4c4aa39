// The POSIX loader: dlopen / dlsym / dlclose.
#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace lx {

bool DynamicLibrary::Load(const FileName& name) {
  Unload();
  handle_ = name.Apply([](const char* path) -> void* {
    if (path == nullptr || *path == '\0') return nullptr;
    // RTLD_LOCAL: the host library's symbols stay out of the global
    // namespace, so two loads in one process never resolve against each other.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
  });
  return handle_ != nullptr;
}

SymbolAddress DynamicLibrary::Find(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<SymbolAddress>(dlsym(handle_, name));
}

void DynamicLibrary::Unload() {
  if (handle_ == nullptr) return;
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace lx
