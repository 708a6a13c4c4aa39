// Windows: a plain allocation, so that the DLL keeps to its C runtime's heap.
#include <new>

#include "platform/large_block.h"

namespace lx {

bool LargeBlock::Allocate(std::size_t n) {
  Release();
  if (n == 0) return true;
  bytes_ = new (std::nothrow) uint8_t[n];
  return bytes_ != nullptr;
}

void LargeBlock::Release() {
  delete[] bytes_;
  bytes_ = nullptr;
}

}  // namespace lx
