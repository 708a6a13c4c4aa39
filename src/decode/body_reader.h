// The parser's primitives over the decrypted body: seeks, reads of 1 and 2
// bytes, 32-bit numbers in the return's byte order, runs of bytes and blobs.
// Every read fails when the body ends first; none reads outside it.
#pragma once

#include <cstdint>

#include "base/data_flags.h"
#include "returnfile/memory_reader.h"

namespace lx {

// The tags of a blob; any other tag ends the blob right after it.
inline constexpr uint8_t kBlobCompressed = 0xF0;
inline constexpr uint8_t kBlobStored = 0x0F;

class BodyReader {
 public:
  BodyReader(MemoryReader& reader, const DataFlags& flags) : reader_(reader), flags_(flags) {}

  bool SeekTo(uint32_t position) { return reader_.Seek(position); }
  uint32_t position() const { return reader_.position(); }
  uint32_t size() const { return reader_.size(); }
  const DataFlags& flags() const { return flags_; }

  // The reads of a few bytes are inline: the parser makes several for every
  // record, and each would otherwise cost a call and a copy.
  bool ReadByte(uint8_t& value) { return reader_.ReadOne(value); }
  // The two bytes as stored: the first in bits 0-7, the second in bits 8-15.
  // Only FixWord gives them a meaning; zero, 0xFFFF and equality need none.
  bool ReadWord(uint16_t& stored) {
    uint8_t first = 0;
    uint8_t second = 0;
    if (!reader_.ReadTwo(first, second)) return false;
    stored = static_cast<uint16_t>(first | second << 8);
    return true;
  }
  // The 32-bit number at b, in a run the parser borrowed: big-endian when
  // OrderFlag is set, little-endian when it is clear.
  uint32_t LongAt(const uint8_t* b) const {
    const uint32_t big = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    const uint32_t little =
        uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
    return flags_.order ? big : little;
  }
  // A stored 16-bit framing number in host order: little-endian when OrderFlag
  // is set, big-endian when it is clear.
  uint16_t FixWord(uint16_t stored) const {
    if (flags_.order) return stored;  // first byte low
    return static_cast<uint16_t>(stored >> 8 | stored << 8);
  }
  // ReadWord then FixWord.
  bool ReadCount(uint16_t& value) {
    uint16_t stored = 0;
    if (!ReadWord(stored)) return false;
    value = FixWord(stored);
    return true;
  }
  // Reads past n bytes.
  bool Skip(uint32_t n) {
    const uint8_t* at = nullptr;
    return reader_.Take(n, at) == n;
  }
  // Reads past n bytes and tells where they lie in the body.
  bool Borrow(uint32_t n, const uint8_t*& at) { return reader_.Take(n, at) == n; }
  // Reads a blob's tag and, for the two blob tags, its header: n is the
  // length of the bytes that follow (0 for any other tag, which ends the blob
  // right after it).
  bool ReadBlobHead(uint8_t& tag, uint32_t& n);

 private:
  MemoryReader& reader_;
  const DataFlags& flags_;
};

}  // namespace lx
