// The blocks of the store's expanded tables, carved from a few large chunks
// rather than allocated one by one: a return holds a few hundred tables, and
// all of them go together when the store is released.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class TableArena {
 public:
  // n bytes (n >= 1), not filled, valid until Release; null when memory runs
  // out.
  uint8_t* Take(uint32_t n);
  // Gives back the block of the last Take, which nothing uses any more: a
  // table whose expansion failed leaves no memory behind.
  void GiveBackLast();
  void Release();

 private:
  static constexpr uint32_t kChunkSize = 64 * 1024;
  // A block this large has a chunk of its own, so that a chunk never loses
  // more than this to a block that did not fit in it.
  static constexpr uint32_t kOwnChunk = kChunkSize / 4;

  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  uint8_t* next_ = nullptr;  // the free part of the chunk being carved
  uint32_t left_ = 0;
  // The last Take: its size, and whether it was a chunk of its own.
  uint32_t lastSize_ = 0;
  bool lastOwn_ = false;
};

}  // namespace lx
