// The parser's primitives over the decrypted body: seeks, reads of 1, 2 and 4
// bytes in the return's byte order, runs of bytes and blobs. Every read fails
// when the body ends first; none reads outside it.
#pragma once

#include <cstdint>

#include "base/data_flags.h"
#include "decode/byte_buffer.h"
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

  bool ReadByte(uint8_t& value);
  // The two bytes as stored: the first in bits 0-7, the second in bits 8-15.
  // Only FixWord gives them a meaning; zero, 0xFFFF and equality need none.
  bool ReadWord(uint16_t& stored);
  // Big-endian when OrderFlag is set, little-endian when it is clear.
  bool ReadLong(uint32_t& value);
  // A stored 16-bit framing number in host order: little-endian when OrderFlag
  // is set, big-endian when it is clear.
  uint16_t FixWord(uint16_t stored) const;
  // ReadWord then FixWord.
  bool ReadCount(uint16_t& value);
  // Appends n bytes to the buffer (those beyond its capacity are dropped).
  bool ReadBytes(ByteBuffer& buffer, uint32_t n);
  // Reads past n bytes.
  bool Skip(uint32_t n);
  // Reads past n bytes and tells where they lie in the body.
  bool Borrow(uint32_t n, const uint8_t*& at);
  // Reads a blob's tag and, for the two blob tags, its header: n is the
  // length of the bytes that follow (0 for any other tag, which ends the blob
  // right after it).
  bool ReadBlobHead(uint8_t& tag, uint32_t& n);
  // Replaces the buffer's block with the n bytes of a compressed blob, whose
  // head was read (capacity n + 1, the spare byte for DecompressBlock).
  bool ReadCompressed(ByteBuffer& blob, uint32_t n);

 private:
  MemoryReader& reader_;
  const DataFlags& flags_;
};

}  // namespace lx
