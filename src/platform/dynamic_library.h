// A dynamic library loaded by path, with its exported symbols looked up by
// name. The handle is owned: the library is unloaded when the object goes out
// of scope or is unloaded explicitly, whichever comes first, and never twice.
#pragma once

#include "platform/file_name.h"

namespace lx {

// The generic function-pointer type of a looked-up symbol; callers convert it
// to the function's own type.
using SymbolAddress = void (*)();

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary() { Unload(); }

  // Loads the library at the path, unloading any library held before. False
  // when it cannot be loaded; a null or empty path never names a library
  // (the POSIX loader would hand back the running program for an empty one).
  // On Windows an 8-bit name goes to LoadLibraryA as it is, the exported
  // function's way; a UTF-16 one is made absolute and loaded so that the
  // library's own DLLs are found in its folder.
  bool Load(const FileName& path);
  // The exported symbol of that name, or null when the library lacks it or
  // none is loaded.
  SymbolAddress Find(const char* name) const;
  // Unloads the library, if one is loaded.
  void Unload();

  bool loaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace lx
