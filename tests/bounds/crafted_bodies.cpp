#include "crafted_bodies.h"

#include <string_view>

#include "base/data_flags.h"
#include "decode/record_tags.h"
#include "writer/body_writer.h"

namespace lx::bounds {
namespace {

constexpr uint8_t kHeadMark = 0x45;
constexpr uint8_t kPlainLayout = 3;
constexpr std::string_view kSignature = "S2005";
constexpr uint32_t kSignatureTrailer = 63;
constexpr uint32_t kFormTrailer = 12;
constexpr uint32_t kPartPrefix = 18;
constexpr uint32_t kPoolHeaderSize = 16;
// The kinds of record a chain cycles through.
constexpr uint32_t kChainKinds = 6;
// The largest name table a block holds: whole 10-byte entries up to 65535 bytes.
constexpr uint16_t kLargestNameCount = 6553;

// The head (no creator text), the top directory with the signature record
// first, and the directory's second entry left to the caller.
BodyWriter::Directory Head(BodyWriter& out) {
  out.Byte(kTagHead);
  out.Byte(kHeadMark);
  out.Byte(kPlainLayout);
  out.Fill(6, 0);
  out.Byte(0);   // n: no run follows
  out.Count(0);  // a number the parser drops
  const BodyWriter::Directory top = out.BeginDirectory(kTagTopDirectory, 2, 2);
  out.PointHere(top, 0);
  out.Byte(kTagSignature);
  out.Count(static_cast<uint16_t>(kSignature.size()));
  out.Bytes(kSignature);
  out.Fill(kSignatureTrailer, 0x20);
  out.Byte(kTagFiller);  // the signature's nested record
  out.Byte(0);
  return top;
}

// Bits in stream order: bit b of byte i is stream bit 8i + b, and a field's
// first bit is its least significant.
class BitStream {
 public:
  void Bits(uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << (used_ % 8)));
      ++used_;
    }
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t used_ = 0;
};

// Method 4, a literal, then one copy of 257 bytes at distance 1: 259 bytes
// in five. What follows is the decoder's padding (a zero byte, then 1 bits
// without end), which it reads as 2-byte copies at distance 255, 10 bits
// each, until the expected size is reached, far below the 65000-byte limit.
std::vector<uint8_t> ShortestLargestStream() {
  BitStream bits;
  bits.Bits(4, 3);     // method 4
  bits.Bits(0, 1);     // literal
  bits.Bits('N', 8);
  bits.Bits(1, 1);     // copy
  bits.Bits(0, 1);     // length code follows as a number V
  bits.Bits(0, 7);     // V = 255: seven 0 bits, a 1 bit, eight bits of 0
  bits.Bits(1, 1);
  bits.Bits(0, 8);
  bits.Bits(1, 1);     // distance high part 0
  bits.Bits(1, 8);     // distance low byte 1
  return bits.Take();
}

// A compressed blob of the stream as it stands (BodyWriter would compress it).
void CompressedBlob(BodyWriter& out, const std::vector<uint8_t>& stream) {
  const auto n = static_cast<uint16_t>(stream.size());
  out.Byte(0xF0);
  out.Count(n);  // A and B both, so either length rule reads n
  out.Count(n);
  out.Count(0);  // C, not used
  for (const uint8_t byte : stream) out.Byte(byte);
}

void FormRecord(BodyWriter& out) {
  out.Byte(kTagForm);
  out.Count(3);
  out.Bytes("FW2");
  out.Fill(kFormTrailer, 0);
}

}  // namespace

std::vector<uint8_t> NestedChainBody(uint32_t levels) {
  BodyWriter out(DataFlags{}, false);
  const BodyWriter::Directory top = Head(out);
  out.PointHere(top, 1);
  for (uint32_t i = 0; i < levels; ++i) {
    switch (i % kChainKinds) {
      case 0: {
        const auto directory = out.BeginDirectory(kTagDirectory, 1, 1);
        out.PointHere(directory, 0);
        break;
      }
      case 1:
        FormRecord(out);  // its nested record follows
        break;
      case 2:
        out.Byte(kTagDescribed);
        out.Byte(0);  // no description
        out.Fill(2, 0);
        break;
      case 3: {
        const auto body = out.BeginDirectory(kTagFormBody, 4, 4);
        out.PointHere(body, 0);  // value part: an empty blob and no 0xD8
        out.EmptyBlob();
        out.Byte(0);
        out.PointHere(body, 1);  // text part: a pool header of zeros, no texts
        out.Fill(kPartPrefix, 0);
        out.Count(0);
        out.Fill(kPoolHeaderSize, 0);
        out.PointAt(body, 2, body.position);
        out.PointHere(body, 3);
        break;
      }
      case 4: {
        const auto tables = out.BeginDirectory(kTagFieldTables, 1, 1);
        out.PointHere(tables, 0);
        break;
      }
      default: {
        out.Byte(kTagFieldTable);
        out.Count(0);  // no names
        const auto fields = out.BeginDirectory(kTagFieldDirectory, 1, 1);
        out.PointHere(fields, 0);
        break;
      }
    }
  }
  out.Byte(kTagFiller);
  out.Byte(0);
  return out.Take();
}

// A field table record of the largest name table, from the shortest stream,
// without a field directory.
void LargestFieldTable(BodyWriter& out) {
  out.Byte(kTagFieldTable);
  out.Count(kLargestNameCount);
  CompressedBlob(out, ShortestLargestStream());
  out.Byte(0);
}

// The head and one form whose nested record is a field table directory of
// `entries` entries, for the caller to point.
BodyWriter::Directory FormWithFieldTables(BodyWriter& out, uint32_t entries) {
  const BodyWriter::Directory top = Head(out);
  out.PointHere(top, 1);
  FormRecord(out);
  const auto count = static_cast<uint16_t>(entries);
  return out.BeginDirectory(kTagFieldTables, count, count);
}

std::vector<uint8_t> SmallestTablesBody(uint32_t tables) {
  BodyWriter out(DataFlags{}, false);
  const BodyWriter::Directory directory = FormWithFieldTables(out, tables);
  for (uint32_t i = 0; i < tables; ++i) {
    out.PointHere(directory, static_cast<uint16_t>(i));
    LargestFieldTable(out);
  }
  return out.Take();
}

std::vector<uint8_t> SharedTableBody(uint32_t entries) {
  BodyWriter out(DataFlags{}, false);
  const BodyWriter::Directory directory = FormWithFieldTables(out, entries);
  const uint32_t shared = out.position();
  for (uint32_t i = 0; i < entries; ++i) out.PointAt(directory, static_cast<uint16_t>(i), shared);
  LargestFieldTable(out);
  return out.Take();
}

}  // namespace lx::bounds
