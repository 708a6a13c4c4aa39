// A cursor over one fuzz input: the leading bytes choose how the input is
// used (flags, refusal rate, random seed), the rest is the data under test.
// Past the end every take gives zero, so any input length is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lx::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  uint8_t TakeByte() { return offset_ < size_ ? data_[offset_++] : 0; }
  uint16_t TakeWord() {
    const uint16_t low = TakeByte();
    return static_cast<uint16_t>(low | (TakeByte() << 8));
  }
  uint32_t TakeLong() {
    const uint32_t low = TakeWord();
    return low | (static_cast<uint32_t>(TakeWord()) << 16);
  }
  std::size_t left() const { return offset_ < size_ ? size_ - offset_ : 0; }
  // The bytes not taken yet, copied into a block of exactly their size, so
  // that AddressSanitizer sees any read one byte past them.
  std::vector<uint8_t> Rest() const {
    return std::vector<uint8_t>(data_ + (offset_ < size_ ? offset_ : size_), data_ + size_);
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace lx::fuzz
