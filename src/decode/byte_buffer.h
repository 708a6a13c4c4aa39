// Fixed-capacity byte and integer blocks with a fill length. Reads are bounded
// by the capacity (0xFF past it); appends past the capacity are dropped. New
// blocks are zeroed, so no byte is ever read before something defined it.
#pragma once

#include <cstdint>
#include <memory>

namespace lx {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&&) noexcept = default;
  ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

  // Releases the old block, then takes n bytes (zeroed). False only when
  // memory runs out; the buffer is then empty. A block of 0 bytes is allowed.
  bool Allocate(uint32_t n);
  void Release();

  uint8_t At(uint32_t p) const { return p < capacity_ ? data_[p] : 0xFF; }
  void Append(uint8_t byte) {
    if (length_ < capacity_) data_[length_++] = byte;
  }
  // Appends n bytes; those beyond the capacity are dropped. Returns how many
  // were kept.
  uint32_t Append(const uint8_t* bytes, uint32_t n);
  // Becomes a copy of the source: same capacity, bytes and length. False only
  // when memory runs out; the buffer is then empty.
  bool CopyFrom(const ByteBuffer& source);

  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }
  const uint8_t* data() const { return data_.get(); }
  uint8_t* data() { return data_.get(); }

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

class IntArray {
 public:
  // The largest allocation: counts and indices of the format are 16-bit.
  static constexpr uint32_t kMaxEntries = 65535;

  // Succeeds only for n from 1 to kMaxEntries (and enough memory); on failure
  // the capacity is 0.
  bool Allocate(uint32_t n);
  void Release();

  void Push(int32_t value) {
    if (length_ < capacity_) data_[length_++] = value;
  }
  int32_t& operator[](uint32_t i) { return data_[i]; }
  int32_t operator[](uint32_t i) const { return data_[i]; }

  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }

 private:
  std::unique_ptr<int32_t[]> data_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

}  // namespace lx
