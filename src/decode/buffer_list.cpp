#include "decode/buffer_list.h"

#include <new>
#include <utility>

namespace lx {

int BufferList::AddCopy(const ByteBuffer& source) {
  ByteBuffer copy;
  if (!copy.CopyFrom(source)) return 0;
  return Add(std::move(copy));
}

int BufferList::Add(ByteBuffer&& item) {
  if (count_ == 0) {
    oldest_ = std::move(item);
  } else {
    try {
      later_.push_back(std::move(item));  // strong guarantee: unchanged on failure
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  ++count_;
  return 1;
}

int BufferList::AddText(std::string_view text) {
  // The item holds the text and its zero byte; its size must fit the capacity.
  if (text.size() >= UINT32_MAX) return 0;
  ByteBuffer item;
  const uint32_t size = static_cast<uint32_t>(text.size());
  if (!item.Allocate(size + 1)) return 0;
  item.Append(reinterpret_cast<const uint8_t*>(text.data()), size);
  item.Append(0);
  return Add(std::move(item));
}

}  // namespace lx
