// The host library's path as the entry point keeps it: a copy in a buffer of
// fixed size, with one trailing '*' removed.
#pragma once

#include <array>
#include <cstddef>

namespace lx {

// The entry point's path buffer: the host passes paths that fit it.
inline constexpr std::size_t kLibraryPathBufferSize = 2000;
// The longest path accepted; the buffer keeps its terminator and spare room.
inline constexpr std::size_t kMaxLibraryPathLength = 1997;
static_assert(kMaxLibraryPathLength < kLibraryPathBufferSize, "room for the terminator");

using LibraryPathBuffer = std::array<char, kLibraryPathBufferSize>;

// Copies the path with its terminator and removes one trailing '*'. False,
// leaving the buffer empty, when the path is longer than the limit; the
// length check reads no further than one character past the limit. A null
// path is copied as the empty one (which names no library).
bool CopyLibraryPath(const char* path, LibraryPathBuffer& buffer);

}  // namespace lx
