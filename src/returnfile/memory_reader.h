// A cursor over the decrypted body. Every read says how much it delivered and
// none passes the end of the body.
#pragma once

#include <cstdint>
#include <cstring>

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
  // position by the number copied and returns it. Inline: the parser reads
  // one, two and four bytes at a time, which then compile to loads.
  uint32_t Read(uint8_t* destination, uint32_t count) {
    const uint32_t n = Available(count);
    if (n != 0) std::memcpy(destination, data_ + position_, n);
    position_ += n;
    return n;
  }
  // Read of exactly one or two bytes, as Read leaves the position: false,
  // at the end of the body, when fewer are left. Each is a load or two.
  bool ReadOne(uint8_t& value) {
    if (position_ >= size_) return false;
    value = data_[position_++];
    return true;
  }
  bool ReadTwo(uint8_t& first, uint8_t& second) {
    if (size_ - position_ < 2) {
      position_ = size_;
      return false;
    }
    first = data_[position_];
    second = data_[position_ + 1];
    position_ += 2;
    return true;
  }
  // Read without the copy: up to count bytes, fewer when the body ends first,
  // are passed over and left where they are, at `at`; returns their number.
  uint32_t Take(uint32_t count, const uint8_t*& at) {
    const uint32_t n = Available(count);
    at = data_ + position_;
    position_ += n;
    return n;
  }

  uint32_t position() const { return position_; }
  uint32_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  uint32_t Available(uint32_t count) const {
    const uint32_t available = size_ - position_;
    return count < available ? count : available;
  }

  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

}  // namespace lx
