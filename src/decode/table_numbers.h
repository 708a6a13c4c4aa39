// Numbers inside a form's tables (value entries, name-table field numbers,
// text ids): big-endian when OrderFlag is set, little-endian when it is
// clear. Reads are bounded by the buffer's capacity.
#pragma once

#include <cstdint>

#include "decode/byte_buffer.h"

namespace lx {

inline uint16_t TableWord(const ByteBuffer& table, uint32_t at, bool bigEndian) {
  const uint8_t a = table.At(at);
  const uint8_t b = table.At(at + 1);
  return static_cast<uint16_t>(bigEndian ? a << 8 | b : b << 8 | a);
}

inline uint32_t TableLong(const ByteBuffer& table, uint32_t at, bool bigEndian) {
  const uint32_t first = TableWord(table, at, bigEndian);
  const uint32_t second = TableWord(table, at + 2, bigEndian);
  return bigEndian ? first << 16 | second : second << 16 | first;
}

}  // namespace lx
