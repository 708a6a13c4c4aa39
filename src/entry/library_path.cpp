#include "entry/library_path.h"

#include <cstring>

namespace lx {

bool CopyLibraryPath(const char* path, LibraryPathBuffer& buffer) {
  buffer[0] = '\0';
  if (path == nullptr) return true;
  // Bounded: a path without a terminator in reach is too long, not read on.
  const void* end = std::memchr(path, '\0', kMaxLibraryPathLength + 1);
  if (end == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - path);
  std::memcpy(buffer.data(), path, length + 1);
  if (length > 0 && buffer[length - 1] == '*') buffer[length - 1] = '\0';
  return true;
}

}  // namespace lx
