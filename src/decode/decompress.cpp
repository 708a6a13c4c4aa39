// Method 4 of the compressed blobs: a bit-coded LZ77 stream of literals and
// back-references. The stream is read least significant bit first through a
// 64-bit window that is refilled once per token, and every read of the source
// is bounded by its capacity (0xFF beyond it), so a damaged block can neither
// read outside its buffers nor grow the output past the expected size.
#include "decode/decompress.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lx {

namespace {

// A variable-length number with z leading zero bits is at least 2^(z+1) - 1.
// From 8 zero bits on that is 511 or more: above every valid length code, and
// as a distance high part a distance beyond any output (at most 65535 bytes).
// Such a prefix makes the block invalid, so no field is wider than 8 bits.
constexpr uint32_t kMaxPrefixZeros = 7;
// The longest token with valid fields: flag, length bit, a variable number of
// at most 16 bits, distance bit, another of at most 16, the low byte.
constexpr uint32_t kLongestToken = 1 + 1 + 16 + 1 + 16 + 8;
// A refill leaves at least this many unread bits in the window.
constexpr uint32_t kRefilled = 56;
static_assert(kLongestToken <= kRefilled, "one refill covers a whole token");

constexpr uint32_t kInvalid = 0xFFFFFFFF;
// A literal token: its flag and its byte.
constexpr uint32_t kLiteralBits = 1 + 8;

// The unread bits of the stream, the next one in bit 0. Every refill ORs in
// whole words of the stream at their positions, so the bits at and above
// `count_` are zero or the stream's own bits, and ORing them in again changes
// nothing. Past the source's capacity the stream is all ones.
class BitWindow {
 public:
  explicit BitWindow(const ByteBuffer& source)
      : bytes_(source.data()),
        capacity_(source.capacity()),
        wholeWords_(capacity_ >= kWord ? capacity_ - kWord + 1 : 0) {}

  // At least kLongestToken unread bits in the window: when fewer are left,
  // a refill makes them kRefilled or more. Once a token, so kept inline.
  [[gnu::always_inline]] void Refill() {
    if (count_ >= kLongestToken) return;
    window_ |= WordAt(next_) << count_;
    next_ += (63 - count_) >> 3;
    count_ |= kRefilled;
  }

  // Whether the window holds at least this many unread bits.
  bool Holds(uint32_t bits) const { return count_ >= bits; }
  uint32_t Peek(uint32_t bits) const { return static_cast<uint32_t>(window_) & ((1u << bits) - 1); }
  void Drop(uint32_t bits) {
    window_ >>= bits;
    count_ -= bits;
  }
  uint32_t Take(uint32_t bits) {
    const uint32_t value = Peek(bits);
    Drop(bits);
    return value;
  }
  // z zero bits, a 1 bit, then z + 1 bits u: the number 2^(z+1) - 1 + u, or
  // kInvalid when z exceeds kMaxPrefixZeros.
  uint32_t Variable() {
    constexpr uint32_t kStop = 1u << (kMaxPrefixZeros + 1);  // counting stops here
    const auto zeros = static_cast<uint32_t>(std::countr_zero(Peek(kMaxPrefixZeros + 1) | kStop));
    if (zeros > kMaxPrefixZeros) return kInvalid;
    Drop(zeros + 1);
    const uint32_t width = zeros + 1;
    return (1u << width) - 1 + Take(width);
  }
  // The index of the source byte that holds the next unread bit. Decoding
  // stops once it reaches kSourceLimit, so next_ stays far below 2^29.
  uint32_t Byte() const { return (next_ * 8 - count_) >> 3; }

 private:
  // The eight stream bytes from `at` on, the first in the low bits.
  uint64_t WordAt(uint32_t at) const {
    if (at < wholeWords_) return Load(bytes_ + at);
    if (at >= capacity_) return ~uint64_t{0};
    if (capacity_ >= kWord) {
      // The source's last word, moved down to `at`, ones above its end.
      const uint32_t shift = 8 * (at - (capacity_ - kWord));  // 8 to 56
      return Load(bytes_ + capacity_ - kWord) >> shift | ~uint64_t{0} << (64 - shift);
    }
    uint64_t word = 0;  // a source shorter than a word
    for (uint32_t i = 0; i < kWord; ++i)
      word |= uint64_t{at + i < capacity_ ? bytes_[at + i] : uint8_t{0xFF}} << (8 * i);
    return word;
  }
  // Eight bytes, the first in the low bits: one load on a little-endian machine.
  static uint64_t Load(const uint8_t* b) {
    return uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
           uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 |
           uint64_t{b[7]} << 56;
  }

  static constexpr uint32_t kWord = sizeof(uint64_t);

  const uint8_t* bytes_;
  uint32_t capacity_;
  uint32_t wholeWords_;  // the positions from which a whole word lies within the source
  uint32_t next_ = 0;   // the next source byte to load into the window
  uint32_t count_ = 0;  // unread bits in the window
  uint64_t window_ = 0;
};

// The output of the callers' destination: empty at the call, with room for
// the whole block, written in place, kGroup bytes at a time where a copy is
// long enough or the block has room for a whole group after it. Nothing past
// the expected size is written; a group may write bytes past those produced,
// which the following tokens write again (and a failed block is dropped).
class DirectOutput {
 public:
  DirectOutput(ByteBuffer& destination, uint32_t expectedSize)
      : destination_(destination),
        bytes_(destination.data()),
        groupsEnd_(expectedSize >= kGroup ? expectedSize - kGroup : 0) {}

  void Put(uint32_t produced, uint8_t byte) { bytes_[produced] = byte; }
  // `length` bytes from `distance` bytes back. A copy that overlaps its own
  // output repeats its last `distance` bytes; each group is read from bytes
  // that lie wholly before it.
  void Copy(uint32_t produced, uint32_t distance, uint32_t length) {
    uint8_t* to = bytes_ + produced;
    const uint8_t* from = to - distance;
    if (distance < kGroup) {
      // The output repeats with period `distance`, so each byte equals the
      // one a whole number of periods of at least kGroup bytes before it.
      const uint32_t step = (kGroup + distance - 1) / distance * distance;
      const uint32_t single = std::min(length, step);
      for (uint32_t k = 0; k < single; ++k) to[k] = from[k];
      to += single;
      from = to - step;
      length -= single;
    }
    if (length < kGroup) {
      // A short copy from a whole group back, with a group's room after
      // it, is one group: its bytes past the copy are written again later.
      if (distance >= kGroup && produced <= groupsEnd_) {
        std::memcpy(to, from, kGroup);
        return;
      }
      for (uint32_t k = 0; k < length; ++k) to[k] = from[k];
      return;
    }
    uint32_t k = 0;
    for (; k + kGroup <= length; k += kGroup) std::memcpy(to + k, from + k, kGroup);
    // The last group ends where the copy does, writing again some bytes the
    // one before wrote, with the same values: what it reads lies before them.
    if (k != length) std::memcpy(to + length - kGroup, from + length - kGroup, kGroup);
  }
  void Finish(uint32_t produced) { destination_.SetWritten(produced); }

 private:
  static constexpr uint32_t kGroup = 8;

  ByteBuffer& destination_;
  uint8_t* bytes_;
  uint32_t groupsEnd_;  // a group written from here on ends within the block
};

// Any other destination (one not empty, or too small): every byte appended
// alone, every copied byte read back through the bounded read, so that the
// result is the same as for any destination.
class BoundedOutput {
 public:
  explicit BoundedOutput(ByteBuffer& destination) : destination_(destination) {}

  void Put(uint32_t /*produced*/, uint8_t byte) { destination_.Append(byte); }
  void Copy(uint32_t produced, uint32_t distance, uint32_t length) {
    const uint32_t start = produced - distance;
    for (uint32_t k = 0; k < length; ++k) destination_.Append(destination_.At(start + k));
  }
  void Finish(uint32_t /*produced*/) {}

 private:
  ByteBuffer& destination_;
};

// Every token but the end produces a byte at least and reads at most
// kLongestToken bits: an output smaller than this cannot be made from a
// stream that reaches kSourceLimit, so its expansion need not look.
constexpr uint32_t kFarFromLimit = (kSourceLimit * 8 - kMethodBits) / kLongestToken - 1;

// The bytes produced are left in `produced`, also when the block is invalid.
template <bool kNearLimit, typename Output>
int32_t Expand(BitWindow& in, Output& out, uint32_t expectedSize, uint32_t& produced) {
  const auto pastLimit = [&]() { return kNearLimit && in.Byte() >= kSourceLimit; };
  const auto finished = [&]() -> int32_t {
    return pastLimit() ? -1 : static_cast<int32_t>(produced);
  };
  for (;;) {
    in.Refill();
    if (in.Take(1) == 0) {  // literal
      // A run of literals is read from the window while it holds the next
      // flag and byte: most tokens are literals, and a refill costs more.
      for (;;) {
        if (produced >= expectedSize) return finished();
        out.Put(produced, static_cast<uint8_t>(in.Take(8)));
        ++produced;
        if (pastLimit()) return -1;
        if (!in.Holds(kLiteralBits) || in.Peek(1) != 0) break;
        in.Drop(1);
      }
      continue;
    }
    const uint32_t code = in.Take(1) == 1 ? 0 : in.Variable();
    if (code == kEndCode) return static_cast<int32_t>(produced);
    if (code > kEndCode) return -1;  // kInvalid included
    uint32_t high = 0;
    if (code >= 1) {
      high = in.Take(1) == 1 ? 0 : in.Variable();
      if (high == kInvalid) return -1;
    }
    const uint32_t low = in.Take(8);
    // high is at most 510 here, so the distance cannot overflow.
    const uint32_t distance = high * 256 + low;
    // A distance of 0 names bytes not produced yet: no writer makes one.
    if (distance > produced || distance == 0) return -1;
    const uint32_t length = std::min(code + kMinCopy, expectedSize - produced);
    out.Copy(produced, distance, length);
    produced += length;
    if (produced >= expectedSize) return finished();
    if (pastLimit()) return -1;
  }
}

template <typename Output>
int32_t ExpandInto(BitWindow& in, Output& out, uint32_t expectedSize) {
  uint32_t produced = 0;
  const int32_t result = expectedSize < kFarFromLimit
                             ? Expand<false>(in, out, expectedSize, produced)
                             : Expand<true>(in, out, expectedSize, produced);
  out.Finish(produced);
  return result;
}

}  // namespace

int32_t DecompressBlock(ByteBuffer& source, ByteBuffer& destination, uint32_t expectedSize) {
  source.Append(0x00);  // fills the spare byte that the blob reader left
  if (BlockMethod(source.At(0)) != kMethodBitLz) return -1;
  // Output positions are 16-bit: a larger block cannot be expanded exactly.
  if (expectedSize > kMaxBlockSize) return -1;

  BitWindow in(source);
  in.Refill();
  in.Drop(kMethodBits);
  // Bytes produced before a failure stay in the destination either way.
  if (destination.length() == 0 && destination.capacity() >= expectedSize &&
      destination.data() != nullptr) {
    DirectOutput out(destination, expectedSize);
    return ExpandInto(in, out, expectedSize);
  }
  BoundedOutput out(destination);
  return ExpandInto(in, out, expectedSize);
}

}  // namespace lx
