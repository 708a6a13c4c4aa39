// A counted list of byte buffers, walked newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "decode/byte_buffer.h"

namespace lx {

class BufferList {
 public:
  // Adds a copy of the source (same capacity, same bytes) as the newest item.
  // 0 when memory runs out; the list is then unchanged.
  int AddCopy(const ByteBuffer& source);
  // Adds the buffer itself as the newest item. 0 when memory runs out; the
  // list is then unchanged.
  int Add(ByteBuffer&& item);
  // Adds the text's bytes and one zero byte as the newest item.
  int AddText(std::string_view text);
  void Release() {
    oldest_.Release();
    later_.clear();
    count_ = 0;
  }

  int32_t count() const { return count_; }
  // The newest item, or null for an empty list.
  const ByteBuffer* Newest() const {
    if (count_ == 0) return nullptr;
    return later_.empty() ? &oldest_ : &later_.back();
  }
  // Item i counted from the newest (0 = newest).
  const ByteBuffer& NewestFirst(int32_t i) const {
    const int32_t fromOldest = count_ - 1 - i;
    return fromOldest == 0 ? oldest_ : later_[static_cast<std::size_t>(fromOldest - 1)];
  }

 private:
  // Most lists hold one item (a form's one table of a kind): it is kept here
  // rather than in a block of its own.
  ByteBuffer oldest_;
  std::vector<ByteBuffer> later_;  // oldest first; the newest is at the back
  int32_t count_ = 0;
};

}  // namespace lx
