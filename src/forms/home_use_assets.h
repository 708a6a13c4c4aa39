// The F8829AssetList: the home-use assets that the asset converters set aside
// for the home-office converters. Each asset is one entry of four items, added
// in this order:
//   1. description: a text item (the asset's "DES     " text)
//   2. link:        a text item ("DL8     ") or a number item (F8829 copy number)
//   3. text:        a text item ("DTPS    "), possibly empty
//   4. depreciation: a number item ("SDADEP  ", or kNoDepreciation)
// A text item holds the text's bytes and one zero byte; a number item holds a
// signed 32-bit value as four bytes, least significant first.
#pragma once

#include <cstdint>
#include <string_view>

#include "decode/buffer_list.h"
#include "decode/byte_buffer.h"

namespace lx {

inline constexpr int32_t kItemsPerAsset = 4;
// The depreciation kept for an asset without "SDADEP  ": 0x7FFFFFFC.
inline constexpr int32_t kNoDepreciation = 2147483644;
static_assert(kNoDepreciation == INT32_MAX - 3);

// Add one entry. 0 when memory ran out (or an earlier entry was cut short by
// it); the entry is then incomplete or missing, and no later one is added, so
// that an incomplete entry can only ever be the newest items of the list.
int AddTextLinkedAsset(BufferList& list, std::string_view description, std::string_view link,
                       std::string_view text, int32_t depreciation);
int AddNumberLinkedAsset(BufferList& list, std::string_view description, int32_t link,
                         std::string_view text, int32_t depreciation);

// The items of one whole entry.
struct HomeUseAsset {
  const ByteBuffer& description;
  const ByteBuffer& link;
  const ByteBuffer& text;
};

// The number of whole entries, and entry i of them counted from the newest.
int32_t HomeUseAssetCount(const BufferList& list);
HomeUseAsset HomeUseAssetNewestFirst(const BufferList& list, int32_t i);

// Whether an item holds exactly the encoding of the text / of the number.
bool ItemHoldsText(const ByteBuffer& item, std::string_view text);
bool ItemHoldsNumber(const ByteBuffer& item, int32_t value);
// The text of a text item: its bytes up to the zero byte; empty if it has none.
std::string_view ItemText(const ByteBuffer& item);

}  // namespace lx
