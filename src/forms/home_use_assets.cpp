// Encoding and walking of the F8829AssetList entries (see home_use_assets.h).
#include "forms/home_use_assets.h"

#include <cstring>

namespace lx {
namespace {

constexpr uint32_t kNumberItemBytes = 4;

int AddNumberItem(BufferList& list, int32_t value) {
  ByteBuffer item;
  if (!item.Allocate(kNumberItemBytes)) return 0;
  const auto bits = static_cast<uint32_t>(value);
  for (uint32_t shift = 0; shift < 32; shift += 8) item.Append(static_cast<uint8_t>(bits >> shift));
  return list.AddCopy(item);
}

// Only a list of whole entries takes a new one (see the header).
bool AcceptsEntry(const BufferList& list) { return list.count() % kItemsPerAsset == 0; }

}  // namespace

int AddTextLinkedAsset(BufferList& list, std::string_view description, std::string_view link,
                       std::string_view text, int32_t depreciation) {
  return AcceptsEntry(list) && list.AddText(description) && list.AddText(link) &&
                 list.AddText(text) && AddNumberItem(list, depreciation)
             ? 1
             : 0;
}

int AddNumberLinkedAsset(BufferList& list, std::string_view description, int32_t link,
                         std::string_view text, int32_t depreciation) {
  return AcceptsEntry(list) && list.AddText(description) && AddNumberItem(list, link) &&
                 list.AddText(text) && AddNumberItem(list, depreciation)
             ? 1
             : 0;
}

int32_t HomeUseAssetCount(const BufferList& list) { return list.count() / kItemsPerAsset; }

HomeUseAsset HomeUseAssetNewestFirst(const BufferList& list, int32_t i) {
  // Items of an entry cut short by lack of memory are the newest; pass them by.
  const int32_t first = list.count() % kItemsPerAsset + kItemsPerAsset * i;
  // Newest first, an entry's items come in reverse order of adding.
  return {list.NewestFirst(first + 3), list.NewestFirst(first + 2), list.NewestFirst(first + 1)};
}

bool ItemHoldsText(const ByteBuffer& item, std::string_view text) {
  return item.length() == text.size() + 1 && item.data()[text.size()] == 0 &&
         std::memcmp(item.data(), text.data(), text.size()) == 0;
}

// The item kinds carry no tag: a four-byte item is read as a number here. A
// three-character text link could hold the bytes of a number from 0x010101 up;
// the copy numbers that number links hold stay far below that.
bool ItemHoldsNumber(const ByteBuffer& item, int32_t value) {
  if (item.length() != kNumberItemBytes) return false;
  uint32_t bits = 0;
  for (uint32_t i = kNumberItemBytes; i-- > 0;) bits = bits << 8 | item.At(i);
  return bits == static_cast<uint32_t>(value);
}

std::string_view ItemText(const ByteBuffer& item) {
  const auto* bytes = reinterpret_cast<const char*>(item.data());
  const void* zero = item.length() == 0 ? nullptr : std::memchr(bytes, 0, item.length());
  return zero ? std::string_view(bytes, static_cast<const char*>(zero) - bytes) : std::string_view();
}

}  // namespace lx
