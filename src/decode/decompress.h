// Expansion of one compressed blob of the return data.
#pragma once

#include <cstdint>

#include "decode/block_coding.h"
#include "decode/byte_buffer.h"

namespace lx {

// Appends one 0x00 byte to the source, then expands it into the destination
// (capacity = expectedSize, length 0). Returns the bytes produced, or -1 for an
// invalid block. Allocates nothing and writes nothing at or past expectedSize;
// of an invalid block only the bytes produced (the destination's length) are
// defined.
int32_t DecompressBlock(ByteBuffer& source, ByteBuffer& destination, uint32_t expectedSize);

}  // namespace lx
