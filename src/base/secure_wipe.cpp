#include "base/secure_wipe.h"

#include <cstring>

namespace lx {

namespace {

// memset called through a volatile pointer: the compiler cannot know what the
// call does, so it cannot drop the stores as dead, and the bytes are still
// cleared a word at a time rather than one volatile byte after another.
void* (*volatile const gClear)(void*, int, std::size_t) = std::memset;

}  // namespace

void SecureWipe(void* data, std::size_t size) { gClear(data, 0, size); }

}  // namespace lx
