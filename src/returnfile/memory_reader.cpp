/*
 * Clamps each request to the bytes left, so position_ never passes size_ and the subtraction
 * cannot wrap.
 */
#include "returnfile/memory_reader.h"

#include <cstring>

namespace lx {

uint32_t MemoryReader::Read(uint8_t* destination, uint32_t count) {
  const uint32_t available = size_ - position_;
  const uint32_t n = count < available ? count : available;
  if (n != 0) std::memcpy(destination, data_ + position_, n);
  position_ += n;
  return n;
}

uint32_t MemoryReader::Take(uint32_t count, const uint8_t*& at) {
  const uint32_t available = size_ - position_;
  const uint32_t n = count < available ? count : available;
  // At the end of the body this points one past its last byte, with n 0.
  at = data_ + position_;
  position_ += n;
  return n;
}

}  // namespace lx
