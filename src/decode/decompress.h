// Expansion of one compressed blob of the return data.
#pragma once

#include <cstdint>

#include "decode/byte_buffer.h"

namespace lx {

// The largest block: output positions and distances are 16-bit.
inline constexpr uint32_t kMaxBlockSize = 65535;

// The method of a block, in the low three bits of its first byte. 4 is the
// only method this format defines a coding for; 0 to 3 have none and 5 to 7
// are not used by any writer we know, so both count as invalid.
inline constexpr uint8_t kMethodBitLz = 4;
constexpr uint8_t BlockMethod(uint8_t firstByte) { return firstByte & 7u; }

// Appends one 0x00 byte to the source, then expands it into the destination
// (capacity = expectedSize, length 0). Returns the bytes produced, or -1 for an
// invalid block. Allocates nothing.
int32_t DecompressBlock(ByteBuffer& source, ByteBuffer& destination, uint32_t expectedSize);

}  // namespace lx
