// An owned block of memory for a large buffer that is written in full before
// it is read, such as a return file's body; its bytes start undefined. A fresh
// 4 KiB page costs a fault when first written, and a 32 MiB body read into
// such pages spent most of its reading time in those faults. So on Linux a
// block of at least one huge page is mapped aligned to them and advised to use
// them (transparent huge pages, taken in both their "always" and "madvise"
// modes); elsewhere (Windows) it is a plain allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lx {

class LargeBlock {
 public:
  LargeBlock() = default;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock() { Release(); }

  // Releases the old block, then takes n bytes. False when memory runs out;
  // the block is then empty. A block of 0 bytes holds no storage.
  bool Allocate(std::size_t n);
  void Release();

  // As an owning pointer to an array answers: the first byte (null for an
  // empty block), whether there is one, and the byte at an index.
  uint8_t* get() const { return bytes_; }
  explicit operator bool() const { return bytes_ != nullptr; }
  uint8_t& operator[](std::size_t i) const { return bytes_[i]; }

 private:
  uint8_t* bytes_ = nullptr;
  std::size_t mapped_ = 0;  // the length of the mapping; 0 for a plain allocation
};

}  // namespace lx
