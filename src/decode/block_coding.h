// The coding of a compressed block, as the decoder reads it and our writer's
// compressor writes it: both take their numbers from here.
//
// A block begins with its method in the low three bits. Then tokens follow,
// least significant bit first: a literal is a 0 flag and 8 bits; a copy of
// length f + kMinCopy at distance H * 256 + L is a 1 flag, the length part (1
// for f = 0, else 0 and the variable number f), the distance high part (only
// for f >= 1: 1 for H = 0, else 0 and the variable number H) and the 8 bits of
// L. The end token is a copy with f = kEndCode.
#pragma once

#include <cstdint>

namespace lx {

// The largest block: output positions and distances are 16-bit.
inline constexpr uint32_t kMaxBlockSize = 65535;

// The method of a block, in the low three bits of its first byte. 4 is the
// only method this format defines a coding for; 0 to 3 have none and 5 to 7
// are not used by any writer we know, so both count as invalid.
inline constexpr uint32_t kMethodBits = 3;
inline constexpr uint8_t kMethodBitLz = 4;
constexpr uint8_t BlockMethod(uint8_t firstByte) { return firstByte & 7u; }

// A next unread bit in this source byte or beyond makes the block invalid.
inline constexpr uint32_t kSourceLimit = 65000;

// The shortest copy (length code 0); a two-byte copy carries no distance
// high part, so it reaches back at most kShortReach bytes.
inline constexpr uint32_t kMinCopy = 2;
inline constexpr uint32_t kShortReach = 255;
// Length code of the end token; codes above it are invalid.
inline constexpr uint32_t kEndCode = 256;

}  // namespace lx
