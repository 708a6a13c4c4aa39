// Method-4 compression with hash chains and one step of lazy matching. The
// tokens and their bit costs are those of the block coding the decoder reads
// (decode/block_coding.h).
#include "writer/compress.h"

#include <new>

#include "decode/block_coding.h"

namespace lx {

namespace {

// The longest copy: length code kEndCode - 1. A stream no longer than
// kSourceLimit keeps every token of ours below the byte where the decoder
// would stop.
constexpr uint32_t kMaxCopy = kMinCopy + kEndCode - 1;
constexpr uint32_t kMaxDistance = kMaxBlockSize;
constexpr uint32_t kHashBits = 15;
constexpr uint32_t kHashSize = 1u << kHashBits;
// Chain steps per position: enough to find the long runs of table data
// without quadratic time on repetitive input.
constexpr uint32_t kMaxChain = 256;
constexpr int32_t kNone = -1;

uint32_t VariableCost(uint32_t v) {
  uint32_t width = 1;
  while (v + 1 >= (2u << width)) ++width;  // v lies in [2^width - 1, 2^(width+1) - 2]
  return 2 * width;
}

uint32_t CopyCost(uint32_t length, uint32_t distance) {
  const uint32_t code = length - kMinCopy;
  if (code == 0) return 1 + 1 + 8;
  const uint32_t high = distance >> 8;
  return 1 + 1 + VariableCost(code) + (high == 0 ? 1 : 1 + VariableCost(high)) + 8;
}

// Bits saved by a copy against the same bytes as literals; 0 or less: no gain.
int32_t Saving(uint32_t length, uint32_t distance) {
  if (length < kMinCopy) return 0;
  return static_cast<int32_t>(9 * length) - static_cast<int32_t>(CopyCost(length, distance));
}

class BitWriter {
 public:
  void Put(uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if ((bits_ & 7) == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<uint8_t>(bytes_.back() | ((value >> i) & 1u) << (bits_ & 7));
      ++bits_;
    }
  }
  void Variable(uint32_t v) {
    uint32_t width = 1;
    while (v + 1 >= (2u << width)) ++width;
    Put(0, width - 1);
    Put(1, 1);
    Put(v - ((1u << width) - 1), width);
  }
  void Literal(uint8_t byte) {
    Put(0, 1);
    Put(byte, 8);
  }
  void Copy(uint32_t code, uint32_t distance) {
    Put(1, 1);
    if (code == 0) {
      Put(1, 1);
    } else {
      Put(0, 1);
      Variable(code);
    }
    if (code >= 1 && code != kEndCode) {
      const uint32_t high = distance >> 8;
      if (high == 0) {
        Put(1, 1);
      } else {
        Put(0, 1);
        Variable(high);
      }
    }
    if (code != kEndCode) Put(distance & 0xFF, 8);
  }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bits_ = 0;
};

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, uint32_t size)
      : data_(data), size_(size), head_(kHashSize, kNone), prev_(size, kNone), pairs_(1u << 16, kNone) {}

  // Records position p as a start of later matches; positions go in order.
  void Insert(uint32_t p) {
    if (p + 1 < size_) pairs_[Pair(p)] = static_cast<int32_t>(p);
    if (p + 2 < size_) {
      const uint32_t h = Hash(p);
      prev_[p] = head_[h];
      head_[h] = static_cast<int32_t>(p);
    }
  }

  // The copy that saves the most bits at p, from positions inserted before p.
  Match Best(uint32_t p) const {
    Match best;
    const uint32_t limit = size_ - p < kMaxCopy ? size_ - p : kMaxCopy;
    if (limit < kMinCopy) return best;
    if (pairs_[Pair(p)] != kNone) {
      const uint32_t distance = p - static_cast<uint32_t>(pairs_[Pair(p)]);
      if (distance <= kShortReach) best = {kMinCopy, distance};
    }
    if (limit < 3) return best;
    int32_t candidate = head_[Hash(p)];
    for (uint32_t steps = 0; candidate != kNone && steps < kMaxChain; ++steps) {
      const auto c = static_cast<uint32_t>(candidate);
      const uint32_t distance = p - c;
      if (distance > kMaxDistance) break;
      uint32_t length = 0;
      while (length < limit && data_[c + length] == data_[p + length]) ++length;
      if (length >= kMinCopy && Saving(length, distance) > Saving(best.length, best.distance)) {
        best = {length, distance};
        if (length == limit) break;
      }
      candidate = prev_[c];
    }
    return best;
  }

 private:
  uint32_t Pair(uint32_t p) const { return data_[p] | uint32_t{data_[p + 1]} << 8; }
  uint32_t Hash(uint32_t p) const {
    const uint32_t v = data_[p] | uint32_t{data_[p + 1]} << 8 | uint32_t{data_[p + 2]} << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* data_;
  uint32_t size_;
  std::vector<int32_t> head_;   // newest position of each 3-byte hash
  std::vector<int32_t> prev_;   // the previous position with the same hash
  std::vector<int32_t> pairs_;  // newest position of each 2-byte value
};

}  // namespace

std::optional<std::vector<uint8_t>> CompressBlock(const uint8_t* data, uint32_t size) {
  if (size > kMaxBlockSize) return std::nullopt;
  try {
    BitWriter out;
    out.Put(kMethodBitLz, kMethodBits);
    MatchFinder finder(data, size);
    uint32_t p = 0;
    while (p < size) {
      Match here = finder.Best(p);
      if (Saving(here.length, here.distance) > 0 && p + 1 < size) {
        // One step of lazy matching: a better copy one byte on wins over this one.
        finder.Insert(p);
        const Match next = finder.Best(p + 1);
        if (Saving(next.length, next.distance) > Saving(here.length, here.distance) + 9) {
          out.Literal(data[p]);
          ++p;
          continue;
        }
        out.Copy(here.length - kMinCopy, here.distance);
        for (uint32_t k = 1; k < here.length; ++k) finder.Insert(p + k);
        p += here.length;
      } else if (Saving(here.length, here.distance) > 0) {
        out.Copy(here.length - kMinCopy, here.distance);
        for (uint32_t k = 0; k < here.length; ++k) finder.Insert(p + k);
        p += here.length;
      } else {
        finder.Insert(p);
        out.Literal(data[p]);
        ++p;
      }
      if (out.size() > kSourceLimit) return std::nullopt;
    }
    out.Copy(kEndCode, 0);
    if (out.size() > kSourceLimit) return std::nullopt;
    return out.Take();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace lx
