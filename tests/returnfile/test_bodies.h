// Decrypted bodies whose head passes the check, and the offsets of the bytes
// the check reads, so that a test can break one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lx::test {

struct HeadShape {
  bool order = false;    // counts stored low byte first, offsets high byte first
  bool layout = false;   // layout byte 4
  uint8_t run = 3;       // n, the length of the run after byte 9
  uint16_t entries = 1;  // top directory entries
  std::string signature = "S2005";
};

// Offsets in a body made by MakeBody.
struct HeadOffsets {
  uint32_t directory;   // 12 + n: the 0xC7 tag
  uint32_t count;       // 13 + n
  uint32_t firstEntry;  // 17 + n
  uint32_t record;      // the signature record's 0xDC tag
};

inline HeadOffsets OffsetsOf(const HeadShape& shape) {
  const uint32_t directory = 12u + shape.run;
  return {directory, directory + 1, directory + 5, directory + 5 + 4u * shape.entries};
}

// Head record, top directory whose first entry points at the signature record
// right after the directory, the signature record, then `trailing` more bytes.
inline std::vector<uint8_t> MakeBody(const HeadShape& shape, uint32_t trailing = 0) {
  const HeadOffsets at = OffsetsOf(shape);
  std::vector<uint8_t> body(at.record + 17 + trailing, 0x5A);
  body[0] = 0xC0;
  body[1] = 0x45;
  body[2] = shape.layout ? 4 : 1;
  body[9] = shape.run;
  body[at.directory] = 0xC7;
  const uint8_t high = static_cast<uint8_t>(shape.entries >> 8);
  const uint8_t low = static_cast<uint8_t>(shape.entries);
  // With the order flag a count is its low byte followed by 0, so it is below 256.
  for (uint32_t copy = 0; copy < 2; ++copy) {
    body[at.count + 2 * copy] = shape.order ? low : high;
    body[at.count + 2 * copy + 1] = shape.order ? 0 : low;
  }
  for (uint32_t i = 0; i < shape.entries; ++i) {
    const uint32_t e = at.record - at.directory + 8 * i;
    for (uint32_t b = 0; b < 4; ++b) {
      const uint32_t shift = shape.order ? 24 - 8 * b : 8 * b;
      body[at.firstEntry + 4 * i + b] = static_cast<uint8_t>(e >> shift);
    }
  }
  body[at.record] = 0xDC;
  body[at.record + 1] = 0;
  body[at.record + 2] = 5;
  for (uint32_t i = 0; i < 5 && i < shape.signature.size(); ++i)
    body[at.record + 3 + i] = static_cast<uint8_t>(shape.signature[i]);
  return body;
}

}  // namespace lx::test
