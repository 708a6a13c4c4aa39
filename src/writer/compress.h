// Our compressor for the blobs of the return data: method 4, the bit-coded
// LZ77 scheme that DecompressBlock expands. Used by our return writer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lx {

// The compressed block of size bytes, ending with the end token, which
// DecompressBlock expands to exactly these bytes when given this size. None
// when the block cannot travel compressed: more than kMaxBlockSize bytes, a
// stream longer than the decoder accepts (its next unread bit must stay below
// byte 65000), or no memory. The caller then stores the block instead.
std::optional<std::vector<uint8_t>> CompressBlock(const uint8_t* data, uint32_t size);

}  // namespace lx
