/*
 * Byte blocks come in three forms, told apart by their pointers: an owned block sets all three,
 * one over outside memory leaves owned_ null, and a borrowed one leaves writable_ null too.
 * Integer arrays keep their block between uses instead.
 */
#include "decode/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lx {

bool ByteBuffer::Take(uint8_t* block, uint32_t n) {
  if (block == nullptr) return false;
  owned_.reset(block);
  writable_ = block;
  bytes_ = block;
  capacity_ = n;
  return true;
}

bool ByteBuffer::Allocate(uint32_t n) {
  Release();
  if (n == 0) return true;  // an empty block needs no storage
  return Take(new (std::nothrow) uint8_t[n](), n);
}

bool ByteBuffer::AllocateUnfilled(uint32_t n) {
  Release();
  if (n == 0) return true;
  return Take(new (std::nothrow) uint8_t[n], n);
}

ByteBuffer ByteBuffer::Borrowing(const uint8_t* bytes, uint32_t n) {
  ByteBuffer borrowed;
  if (n == 0) return borrowed;
  borrowed.bytes_ = bytes;
  borrowed.capacity_ = n;
  borrowed.length_ = n;
  return borrowed;
}

ByteBuffer ByteBuffer::Over(uint8_t* block, uint32_t n) {
  ByteBuffer over;
  if (n == 0 || block == nullptr) return over;
  over.writable_ = block;
  over.bytes_ = block;
  over.capacity_ = n;
  return over;
}

void ByteBuffer::Release() {
  owned_.reset();
  writable_ = nullptr;
  bytes_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

uint32_t ByteBuffer::Append(const uint8_t* bytes, uint32_t n) {
  const uint32_t room = capacity_ - length_;
  // With capacity 10 and length 8, n = 5 keeps 2. A full block, such as a fresh borrowed one,
  // keeps 0 and skips the copy.
  const uint32_t kept = n < room ? n : room;
  if (kept != 0) std::memcpy(writable_ + length_, bytes, kept);
  length_ += kept;
  return kept;
}

bool ByteBuffer::CopyFrom(const ByteBuffer& source) {
  if (!AllocateUnfilled(source.capacity_)) return false;
  // Copies the capacity, not just the length: At reads that far and this block was not zeroed.
  if (capacity_ != 0) std::memcpy(writable_, source.bytes_, capacity_);
  length_ = source.length_;
  return true;
}

bool IntArray::Allocate(uint32_t n) {
  Clear();
  if (n == 0 || n > kMaxEntries) return false;
  if (n <= reserved_) {
    // A reused block still holds old values; reserved_ keeps its larger size.
    std::fill_n(data_.get(), n, 0);
  } else {
    // Resets reserved_ first, so a failed allocation leaves it 0.
    Release();
    data_.reset(new (std::nothrow) int32_t[n]());
    if (!data_) return false;
    reserved_ = n;
  }
  capacity_ = n;
  return true;
}

void IntArray::Release() {
  data_.reset();
  reserved_ = 0;
  capacity_ = 0;
  length_ = 0;
}

}  // namespace lx
