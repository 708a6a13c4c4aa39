#include "decode/body_reader.h"

namespace lx {

bool BodyReader::ReadByte(uint8_t& value) { return reader_.Read(&value, 1) == 1; }

bool BodyReader::ReadWord(uint16_t& stored) {
  uint8_t bytes[2];
  if (reader_.Read(bytes, 2) != 2) return false;
  stored = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool BodyReader::ReadLong(uint32_t& value) {
  uint8_t b[4];
  if (reader_.Read(b, 4) != 4) return false;
  const uint32_t big = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  const uint32_t little = uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
  value = flags_.order ? big : little;
  return true;
}

uint16_t BodyReader::FixWord(uint16_t stored) const {
  if (flags_.order) return stored;  // first byte low
  return static_cast<uint16_t>(stored >> 8 | stored << 8);
}

bool BodyReader::ReadCount(uint16_t& value) {
  uint16_t stored = 0;
  if (!ReadWord(stored)) return false;
  value = FixWord(stored);
  return true;
}

bool BodyReader::ReadBytes(ByteBuffer& buffer, uint32_t n) {
  const uint8_t* at = nullptr;
  const uint32_t got = reader_.Take(n, at);
  buffer.Append(at, got);
  return got == n;
}

bool BodyReader::Skip(uint32_t n) {
  const uint8_t* at = nullptr;
  return reader_.Take(n, at) == n;
}

bool BodyReader::Borrow(uint32_t n, const uint8_t*& at) { return reader_.Take(n, at) == n; }

bool BodyReader::ReadBlobHead(uint8_t& tag, uint32_t& n) {
  n = 0;
  if (!ReadByte(tag)) return false;
  if (tag != kBlobCompressed && tag != kBlobStored) return true;
  uint16_t a = 0;
  uint16_t b = 0;
  if (!ReadWord(a) || !ReadWord(b)) return false;
  if (tag == kBlobCompressed) {
    uint16_t unused = 0;
    if (!ReadWord(unused)) return false;
  }
  // Which of the two length fields counts depends on how the file was written.
  const bool useA = flags_.layout || (flags_.order != flags_.swapped);
  n = FixWord(useA ? a : b);
  return true;
}

bool BodyReader::ReadCompressed(ByteBuffer& blob, uint32_t n) {
  // Filled in full before it is read: n bytes here, the spare one by
  // DecompressBlock; a blob cut short fails the read and is dropped.
  if (!blob.AllocateUnfilled(n + 1)) return false;
  return ReadBytes(blob, n);
}

}  // namespace lx
