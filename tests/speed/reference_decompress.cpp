// The decoder as first written: every bit read through ByteBuffer::At, every
// byte appended alone. Kept for the sameness tests only.
#include "speed/reference_decompress.h"

#include "decode/decompress.h"

namespace lx::test {

namespace {

// The only method this format defines a coding for; 0 to 3 have none and
// 5 to 7 are not used by any writer we know, so both count as invalid.
constexpr uint8_t kMethodBitLz = 4;
constexpr uint32_t kMethodBits = 3;
// A next unread bit in this source byte or beyond makes the block invalid.
constexpr uint32_t kSourceLimit = 65000;
// Length code of the end token; codes above it are invalid.
constexpr uint32_t kEndCode = 256;
// A variable-length number with more leading zero bits than this is at least
// 2^18 - 1, beyond every valid length code and distance high part, so its
// reading stops there and the block is invalid.
constexpr uint32_t kMaxPrefixZeros = 16;
constexpr uint32_t kTooLarge = 0xFFFFFFFF;

class BitReader {
 public:
  explicit BitReader(const ByteBuffer& source) : source_(source) {}

  uint32_t Bit() {
    const uint32_t bit = (source_.At(position_ >> 3) >> (position_ & 7)) & 1u;
    ++position_;
    return bit;
  }
  // count bits, the first read the least significant; count is at most 17.
  uint32_t Bits(uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) value |= Bit() << i;
    return value;
  }
  // z zero bits, a 1 bit, then z + 1 bits u: the number 2^(z+1) - 1 + u.
  // kTooLarge when the prefix is too long for any valid field.
  uint32_t Variable() {
    uint32_t zeros = 0;
    while (Bit() == 0) {
      if (++zeros > kMaxPrefixZeros) return kTooLarge;
    }
    const uint32_t width = zeros + 1;
    return (1u << width) - 1 + Bits(width);
  }
  // The index of the source byte that holds the next unread bit.
  uint32_t Byte() const { return position_ >> 3; }
  void Skip(uint32_t bits) { position_ += bits; }

 private:
  const ByteBuffer& source_;
  uint32_t position_ = 0;  // stream bit index: bit b of byte i is 8 * i + b
};

}  // namespace

int32_t DecompressBlockPerBit(ByteBuffer& source, ByteBuffer& destination, uint32_t expectedSize) {
  source.Append(0x00);  // fills the spare byte that the blob reader left
  if ((source.At(0) & 7u) != kMethodBitLz) return -1;
  // Output positions are 16-bit: a larger block cannot be expanded exactly.
  if (expectedSize > kMaxBlockSize) return -1;

  BitReader in(source);
  in.Skip(kMethodBits);
  uint32_t produced = 0;
  const auto finished = [&]() -> int32_t {
    return in.Byte() < kSourceLimit ? static_cast<int32_t>(produced) : -1;
  };

  for (;;) {
    if (in.Bit() == 0) {  // literal
      if (produced >= expectedSize) return finished();
      destination.Append(static_cast<uint8_t>(in.Bits(8)));
      ++produced;
      if (in.Byte() >= kSourceLimit) return -1;
      continue;
    }
    const uint32_t code = in.Bit() == 1 ? 0 : in.Variable();
    if (code == kEndCode) return static_cast<int32_t>(produced);
    if (code > kEndCode) return -1;
    uint32_t high = 0;
    if (code >= 1) {
      high = in.Bit() == 1 ? 0 : in.Variable();
      if (high == kTooLarge) return -1;
    }
    const uint32_t low = in.Bits(8);
    // high is below 2^18 here, so the distance cannot overflow.
    const uint32_t distance = high * 256 + low;
    // A distance of 0 names bytes not produced yet: no writer makes one.
    if (distance > produced || distance == 0) return -1;
    uint32_t length = code + 2;
    if (length > expectedSize - produced) length = expectedSize - produced;
    const uint32_t start = produced - distance;
    // Byte by byte: a copy that overlaps its own output repeats the last bytes.
    for (uint32_t k = 0; k < length; ++k) destination.Append(destination.At(start + k));
    produced += length;
    if (produced >= expectedSize) return finished();
    if (in.Byte() >= kSourceLimit) return -1;
  }
}

}  // namespace lx::test
