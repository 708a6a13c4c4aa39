// The bytes a stand-in worker replies with: each place has its own byte, so
// that a reply whose pieces arrive out of order, twice or from another
// worker does not pass for the right one.
#pragma once

#include <cstddef>

namespace lx::test {

inline char ReplyByte(unsigned seed, size_t at) {
  return static_cast<char>((at * 131u + (at >> 12) * 17u + seed * 29u) & 0xFFu);
}

}  // namespace lx::test
