// Fixed-capacity byte and integer blocks with a fill length. Reads are bounded
// by the capacity (0xFF past it); appends past the capacity are dropped. New
// blocks are zeroed, so no byte is ever read before something defined it,
// unless their caller fills them in full first (AllocateUnfilled). A byte
// block may also borrow bytes that lie elsewhere (a table read where it lies
// in the decrypted body), full from the start and never written.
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
  // Allocate without the zeroing: for a block that its caller fills in full
  // before anything reads it, or drops unread when the filling fails.
  bool AllocateUnfilled(uint32_t n);
  // A full block of the n bytes at `bytes`, which stay where they are and
  // must outlive the buffer (and any buffer it is moved to).
  static ByteBuffer Borrowing(const uint8_t* bytes, uint32_t n);
  // An empty block of the n bytes at `block`, written through data(), which
  // stay where they are (their owner frees them) and must outlive the buffer.
  static ByteBuffer Over(uint8_t* block, uint32_t n);
  void Release();

  uint8_t At(uint32_t p) const { return p < capacity_ ? bytes_[p] : 0xFF; }
  void Append(uint8_t byte) {
    if (length_ < capacity_) writable_[length_++] = byte;
  }
  // Appends n bytes; those beyond the capacity are dropped. Returns how many
  // were kept.
  uint32_t Append(const uint8_t* bytes, uint32_t n);
  // The first n bytes (at most the capacity) were written through data():
  // they become the block's length.
  void SetWritten(uint32_t n) { length_ = n < capacity_ ? n : capacity_; }
  // Becomes a copy of the source: same capacity, bytes and length. False only
  // when memory runs out; the buffer is then empty.
  bool CopyFrom(const ByteBuffer& source);

  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }
  const uint8_t* data() const { return bytes_; }
  // The bytes to write; null for a borrowed block, which is full anyway.
  uint8_t* data() { return writable_; }

 private:
  bool Take(uint8_t* block, uint32_t n);

  std::unique_ptr<uint8_t[]> owned_;
  uint8_t* writable_ = nullptr;     // owned_'s block or one written in place
  const uint8_t* bytes_ = nullptr;  // writable_ or the borrowed bytes
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

class IntArray {
 public:
  // The largest allocation: counts and indices of the format are 16-bit.
  static constexpr uint32_t kMaxEntries = 65535;

  // Succeeds only for n from 1 to kMaxEntries (and enough memory); on failure
  // the capacity is 0. The n integers read zero; the block of an earlier
  // allocation (or one emptied by Clear) is reused when it is large enough.
  bool Allocate(uint32_t n);
  // Capacity 0, as after Release, keeping the block for the next Allocate:
  // an array filled anew for every selected form takes no allocation each.
  void Clear() {
    capacity_ = 0;
    length_ = 0;
  }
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
  uint32_t reserved_ = 0;  // the integers data_ holds
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

}  // namespace lx
