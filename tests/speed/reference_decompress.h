// The plain method-4 decoder, one bit at a time: the reference that the
// word-buffered DecompressBlock must match in its result and its output.
#pragma once

#include <cstdint>

#include "decode/byte_buffer.h"

namespace lx::test {

int32_t DecompressBlockPerBit(ByteBuffer& source, ByteBuffer& destination, uint32_t expectedSize);

}  // namespace lx::test
