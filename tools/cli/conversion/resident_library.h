// A host library that a process keeps loaded between its conversions. Every
// conversion loads its host library by path and frees it again, as the host's
// own calls do; in a process that holds a reference of its own, that load
// only counts one more reference to the library already there, instead of
// mapping, linking and initialising it anew for every return.
#pragma once

#include <string>

#include "platform/dynamic_library.h"

namespace lx::cli {

class ResidentLibrary {
 public:
  // Keeps the library at path loaded (letting go of one held before for
  // another path). A library that cannot be loaded is not kept: each
  // conversion then fails to load it as it would without this.
  void Keep(const std::string& path);

 private:
  std::string path_;
  lx::DynamicLibrary library_;
};

}  // namespace lx::cli
