// A cursor over the decrypted body. Every read says how much it delivered and
// none passes the end of the body.
#pragma once

#include <cstdint>

namespace lx {

class MemoryReader {
 public:
  MemoryReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

  // Position 0; always succeeds.
  void Rewind() { position_ = 0; }
  // Moves to the position when it lies inside the body; otherwise fails and
  // leaves the position where it was.
  bool Seek(uint32_t position) {
    if (position >= size_) return false;
    position_ = position;
    return true;
  }
  // Copies up to count bytes, fewer when the body ends first; advances the
  // position by the number copied and returns it.
  uint32_t Read(uint8_t* destination, uint32_t count);
  // Read without the copy: up to count bytes, fewer when the body ends first,
  // are passed over and left where they are, at `at`; returns their number.
  uint32_t Take(uint32_t count, const uint8_t*& at);

  uint32_t position() const { return position_; }
  uint32_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

}  // namespace lx
