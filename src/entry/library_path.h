// The host library's path as the entry point keeps it: a copy in a buffer of
// fixed size, with one trailing '*' removed. The same rule holds in either
// width of a name, counted in its own characters.
#pragma once

#include <array>
#include <cstddef>

namespace lx {

// The entry point's path buffer: the host passes paths that fit it.
inline constexpr std::size_t kLibraryPathBufferSize = 2000;
// The longest path accepted; the buffer keeps its terminator and spare room.
inline constexpr std::size_t kMaxLibraryPathLength = 1997;
static_assert(kMaxLibraryPathLength < kLibraryPathBufferSize, "room for the terminator");

template <typename Char>
using PathBuffer = std::array<Char, kLibraryPathBufferSize>;
using LibraryPathBuffer = PathBuffer<char>;

// Copies the path with its terminator and removes one trailing '*'. False,
// leaving the buffer empty, when the path is longer than the limit; the
// length check reads no further than one character past the limit. A null
// path is copied as the empty one (which names no library).
template <typename Char>
bool CopyLibraryPath(const Char* path, PathBuffer<Char>& buffer) {
  buffer[0] = Char{};
  if (path == nullptr) return true;
  // Bounded: a path without a terminator in reach is too long, not read on.
  std::size_t length = 0;
  while (length <= kMaxLibraryPathLength && path[length] != Char{}) ++length;
  if (length > kMaxLibraryPathLength) return false;
  for (std::size_t i = 0; i <= length; ++i) buffer[i] = path[i];
  if (length > 0 && buffer[length - 1] == Char{'*'}) buffer[length - 1] = Char{};
  return true;
}

}  // namespace lx
