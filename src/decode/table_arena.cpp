/*
 * Carves table blocks from 64 KiB chunks by advancing a pointer; a block of 16 KiB or more gets
 * its own chunk, and only the latest Take can be undone.
 */
#include "decode/table_arena.h"

#include <new>
#include <utility>

namespace lx {

uint8_t* TableArena::Take(uint32_t n) {
  // Cleared first, so GiveBackLast after a null result changes nothing.
  lastSize_ = 0;
  lastOwn_ = false;
  if (n == 0) return nullptr;
  try {
    if (n >= kOwnChunk) {
      chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(n));
      lastOwn_ = true;
      return chunks_.back().get();
    }
    // With 100 bytes left, a Take of 200 abandons them until Release.
    if (n > left_) {
      chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkSize));
      next_ = chunks_.back().get();
      left_ = kChunkSize;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint8_t* block = next_;
  next_ += n;
  left_ -= n;
  lastSize_ = n;
  return block;
}

void TableArena::GiveBackLast() {
  if (lastOwn_) {
    chunks_.pop_back();
  } else {
    next_ -= lastSize_;
    left_ += lastSize_;
  }
  // A repeated call then moves nothing.
  lastSize_ = 0;
  lastOwn_ = false;
}

void TableArena::Release() {
  chunks_.clear();
  next_ = nullptr;
  left_ = 0;
  lastSize_ = 0;
  lastOwn_ = false;
}

}  // namespace lx
