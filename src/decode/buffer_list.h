// A counted list of byte buffers, walked newest first.
#pragma once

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
  void Release() { items_.clear(); }

  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  // The newest item, or null for an empty list.
  const ByteBuffer* Newest() const { return items_.empty() ? nullptr : &items_.back(); }
  // Item i counted from the newest (0 = newest).
  const ByteBuffer& NewestFirst(int32_t i) const { return items_[items_.size() - 1 - i]; }

 private:
  std::vector<ByteBuffer> items_;  // oldest first; the newest is at the back
};

}  // namespace lx
