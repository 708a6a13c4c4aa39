/*
 * Makes damaged copies of a valid body, using a map of where its offsets, numbers and compressed
 * streams lie. Each draw copies the base, and the chosen mutations then edit that copy in place
 * and add to its label; a kind that finds nothing to damage flips bits instead. No mutation
 * changes the body's length, so positions mapped on the base still hold when mutations are
 * stacked. The draws share one generator, so a mutant depends on the seed and on the calls to Next
 * before it.
 */
#include "mutations.h"

#include <cstdio>

namespace lx::malformed {
namespace {

constexpr uint32_t kMaxFlippedBits = 4;
constexpr uint32_t kMaxStackedMutations = 3;
// Counts and lengths are set to these: none, one, and the largest.
constexpr uint32_t kNumberValues[] = {0, 1, 0xFFFF};
// Offsets that lie past any body: at the end, a little past it, far past it.
constexpr uint32_t kFarOffsets[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

void Append(std::string& label, const std::string& what) {
  if (!label.empty()) label += "; ";
  label += what;
}

}  // namespace

// Draws nothing at random, so calling it leaves the sequence of Next unchanged. Each boundary must
// be no greater than the body's size; a boundary of 0 gives an empty body.
std::vector<Mutant> Mutator::Truncations() const {
  std::vector<Mutant> cuts;
  for (const uint32_t at : map_.boundaries) {
    cuts.push_back({std::vector<uint8_t>(base_.begin(), base_.begin() + at),
                    "cut at " + std::to_string(at)});
  }
  return cuts;
}

Mutant Mutator::Next() {
  Mutant m{base_, {}};
  // Seven draws in ten give one mutation; the rest give one to three evenly, so about 80% of
  // mutants carry one, 10% two and 10% three.
  const uint32_t count = 1 + (Below(10) < 7 ? 0 : Below(kMaxStackedMutations));
  // A later mutation can overwrite an earlier one's bytes; the label still lists both, in the
  // order applied.
  for (uint32_t i = 0; i < count; ++i) {
    switch (Below(6)) {
      case 0: FlipBits(m); break;
      case 1: OffsetIntoEnclosing(m); break;
      case 2: OffsetOutOfRange(m); break;
      case 3: OffsetAtItself(m); break;
      case 4: SetNumber(m); break;
      default: DamageStream(m); break;
    }
  }
  return m;
}

void Mutator::FlipBits(Mutant& m) {
  const uint32_t n = 1 + Below(kMaxFlippedBits);
  for (uint32_t i = 0; i < n; ++i) {
    // Needs a body of at least one byte, as Below(0) would wrap to the full 32-bit range.
    // Positions can repeat, and two flips of the same bit cancel out.
    const uint32_t at = Below(static_cast<uint32_t>(m.body.size()));
    const uint32_t bit = Below(8);
    m.body[at] ^= static_cast<uint8_t>(1u << bit);
    Append(m.label, "flip bit " + std::to_string(bit) + "@" + std::to_string(at));
  }
}

// The four bytes from field.at must lie inside the body. With the order flag, 0x12345678 is stored
// as 12 34 56 78, without it as 78 56 34 12.
void Mutator::WriteOffset(Mutant& m, const OffsetField& field, uint32_t value) const {
  for (uint32_t i = 0; i < 4; ++i) {
    // Offsets are stored high byte first with OrderFlag, low byte first without.
    const uint32_t shift = map_.flags.order ? 8 * (3 - i) : 8 * i;
    m.body[field.at + i] = static_cast<uint8_t>(value >> shift);
  }
}

// An entry that names a record enclosing it (a cycle), or a byte inside one.
void Mutator::OffsetIntoEnclosing(Mutant& m) {
  if (map_.offsets.empty()) return FlipBits(m);
  const OffsetField& field = Pick(map_.offsets);
  if (field.enclosing.empty()) return FlipBits(m);
  uint32_t target = Pick(field.enclosing);
  const bool inside = Below(2) == 0;
  if (inside) target += 1 + Below(8);
  // The stored value is relative to field.base: target 12 with base 100 is written as 0xFFFFFFA8,
  // and adding 100 in 32 bits gives 12 again.
  WriteOffset(m, field, target - field.base);  // backwards: wraps modulo 2^32
  Append(m.label, "offset@" + std::to_string(field.at) + (inside ? " -> inside " : " -> ") +
                      "enclosing " + std::to_string(target));
}

void Mutator::OffsetOutOfRange(Mutant& m) {
  if (map_.offsets.empty()) return FlipBits(m);
  const OffsetField& field = Pick(map_.offsets);
  const auto size = static_cast<uint32_t>(m.body.size());
  uint32_t value = 0;
  // With a size of 1000 and a base of 200, the first case writes 800 and the second 801 to 864.
  // The far values are written as they are, without subtracting the base.
  switch (Below(3)) {
    case 0: value = size - field.base; break;               // exactly the end
    case 1: value = size - field.base + 1 + Below(64); break;  // just past it
    default: value = kFarOffsets[Below(3)]; break;
  }
  WriteOffset(m, field, value);
  Append(m.label, "offset@" + std::to_string(field.at) + " = " + Hex(value));
}

void Mutator::OffsetAtItself(Mutant& m) {
  if (map_.offsets.empty()) return FlipBits(m);
  const OffsetField& field = Pick(map_.offsets);
  // Offsets count from field.base, so 0 resolves to the base.
  WriteOffset(m, field, 0);
  Append(m.label, "offset@" + std::to_string(field.at) + " = 0 (itself)");
}

void Mutator::SetNumber(Mutant& m) {
  if (map_.numbers.empty()) return FlipBits(m);
  const NumberField& field = Pick(map_.numbers);
  // The mask turns 0xFFFF into 0xFF for a one-byte field, so the label shows the value really
  // stored.
  const uint32_t value = field.width == 1 ? kNumberValues[Below(3)] & 0xFF : kNumberValues[Below(3)];
  if (field.width == 1) {
    m.body[field.at] = static_cast<uint8_t>(value);
  } else {
    const auto low = static_cast<uint8_t>(value);
    const auto high = static_cast<uint8_t>(value >> 8);
    // Byte order comes from the field here, not from the map's order flag that offsets follow. It
    // matters only for 1, stored as 01 00 or 00 01.
    m.body[field.at] = field.littleEndian ? low : high;
    m.body[field.at + 1] = field.littleEndian ? high : low;
  }
  Append(m.label, "number@" + std::to_string(field.at) + " = " + Hex(value));
}

// A compressed stream with flipped bits, another method, or a tail that runs
// on (all 1 bits) or stops (all 0 bits) where its end token was.
void Mutator::DamageStream(Mutant& m) {
  std::vector<BlobSpan> streams;
  for (const BlobSpan& blob : map_.blobs) {
    // Skipping empty streams keeps length at 1 or more, which the draws and the write to the first
    // byte below rely on.
    if (blob.compressed && blob.dataEnd > blob.dataBegin) streams.push_back(blob);
  }
  if (streams.empty()) return FlipBits(m);
  const BlobSpan& blob = Pick(streams);
  const uint32_t length = blob.dataEnd - blob.dataBegin;
  switch (Below(3)) {
    case 0: {
      const uint32_t at = blob.dataBegin + Below(length);
      const uint32_t bit = Below(8);
      m.body[at] ^= static_cast<uint8_t>(1u << bit);
      Append(m.label, "stream bit " + std::to_string(bit) + "@" + std::to_string(at));
      break;
    }
    case 1: {
      const uint32_t method = Below(8);
      // Replaces the low three bits and keeps the upper five: 0x78 with method 3 becomes 0x7B. The
      // draw can equal the present method, which leaves the byte as it was.
      m.body[blob.dataBegin] = static_cast<uint8_t>((m.body[blob.dataBegin] & 0xF8) | method);
      Append(m.label, "stream@" + std::to_string(blob.dataBegin) + " method " +
                          std::to_string(method));
      break;
    }
    default: {
      // One to four bytes, but never more than the stream holds, so the fill cannot start before
      // dataBegin.
      const uint32_t tail = 1 + Below(length < 4 ? length : 4);
      const uint8_t fill = Below(2) == 0 ? 0xFF : 0x00;
      for (uint32_t i = blob.dataEnd - tail; i < blob.dataEnd; ++i) m.body[i] = fill;
      Append(m.label, "stream tail " + std::to_string(tail) + "@" + std::to_string(blob.dataBegin) +
                          " = " + Hex(fill));
      break;
    }
  }
}

}  // namespace lx::malformed
