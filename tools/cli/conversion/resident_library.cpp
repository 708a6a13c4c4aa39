#include "resident_library.h"

#include "paths.h"

namespace lx::cli {

void ResidentLibrary::Keep(const std::string& path) {
  if (path == path_ && library_.loaded()) return;
  path_ = path;
  library_.Unload();
  if (path.empty()) return;
  // The same name, in the same form, as the conversion loads: the system
  // then finds the library it already holds.
  const NativePath native = ToNativePath(path);
  library_.Load(native.c_str());
}

}  // namespace lx::cli
