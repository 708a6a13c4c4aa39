// The word-buffered decoder against the per-bit one it replaces: the same
// result and the same bytes in the destination (for a failed block, those
// it produced and those from its expected size on) and the source, on
// blocks of our compressor, on their mutations, on random streams, on every
// committed fuzz input, and with destinations and sources of unusual shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decode/byte_buffer.h"
#include "decode/decompress.h"
#include "speed/reference_decompress.h"
#include "writer/compress.h"

namespace lx {
namespace {

using Bytes = std::vector<uint8_t>;

// 32-bit draws on every platform (the engine's result type is wider on some).
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t operator()() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// A source as the blob reader makes it (capacity = bytes + spare), or of any
// other capacity; a destination of the given capacity holding `prefilled`
// bytes already.
struct Shape {
  uint32_t spare = 1;
  uint32_t destinationCapacity = 0;
  uint32_t prefilled = 0;
};

ByteBuffer Source(const Bytes& bytes, uint32_t spare) {
  ByteBuffer source;
  EXPECT_TRUE(source.Allocate(static_cast<uint32_t>(bytes.size()) + spare));
  source.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return source;
}

ByteBuffer Destination(uint32_t capacity, uint32_t prefilled) {
  ByteBuffer destination;
  EXPECT_TRUE(destination.Allocate(capacity));
  for (uint32_t i = 0; i < prefilled; ++i) destination.Append(static_cast<uint8_t>(0xA5 ^ i));
  return destination;
}

Bytes Contents(const ByteBuffer& buffer) {
  if (buffer.capacity() == 0) return {};
  return Bytes(buffer.data(), buffer.data() + buffer.capacity());
}

// Runs both decoders on equal copies and compares all they leave behind.
void ExpectSame(const Bytes& stream, uint32_t expectedSize, const Shape& shape) {
  ByteBuffer fastSource = Source(stream, shape.spare);
  ByteBuffer plainSource = Source(stream, shape.spare);
  ByteBuffer fastOut = Destination(shape.destinationCapacity, shape.prefilled);
  ByteBuffer plainOut = Destination(shape.destinationCapacity, shape.prefilled);
  const int32_t fast = DecompressBlock(fastSource, fastOut, expectedSize);
  const int32_t plain = test::DecompressBlockPerBit(plainSource, plainOut, expectedSize);
  ASSERT_EQ(fast, plain) << "stream of " << stream.size() << " bytes, expected " << expectedSize;
  ASSERT_EQ(fastOut.length(), plainOut.length());
  if (fast == static_cast<int32_t>(expectedSize)) {
    ASSERT_EQ(Contents(fastOut), Contents(plainOut));
  } else {
    // A failed block is dropped: its bytes produced are the same, and
    // nothing at or past the expected size is written, while bytes between
    // may hold a copy's group that a later token would have written again.
    const Bytes fastBytes = Contents(fastOut);
    const Bytes plainBytes = Contents(plainOut);
    const uint32_t produced = fastOut.length();
    const uint32_t untouched = std::max(produced, std::min(expectedSize, fastOut.capacity()));
    ASSERT_TRUE(std::equal(fastBytes.begin(), fastBytes.begin() + produced, plainBytes.begin()));
    ASSERT_TRUE(std::equal(fastBytes.begin() + untouched, fastBytes.end(),
                           plainBytes.begin() + untouched));
  }
  ASSERT_EQ(fastSource.length(), plainSource.length());
  ASSERT_EQ(Contents(fastSource), Contents(plainSource));
}

// The callers' shape: a spare byte in the source, an empty destination of
// exactly the expected size.
void ExpectSame(const Bytes& stream, uint32_t expectedSize) {
  ExpectSame(stream, expectedSize, Shape{.destinationCapacity = expectedSize});
}

Bytes Compressed(const Bytes& data) {
  const std::optional<Bytes> block = CompressBlock(data.data(), static_cast<uint32_t>(data.size()));
  return block.value_or(Bytes{});
}

// Data of the kinds the tables hold: value entries, texts, long runs, noise.
Bytes ValueTable(Random& random, uint32_t entries) {
  Bytes table;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t value = random() % 3 == 0 ? random() : random() % 1000;
    const uint8_t entry[16] = {0,
                               0,
                               0,
                               0,
                               static_cast<uint8_t>(value >> 24),
                               static_cast<uint8_t>(value >> 16),
                               static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value),
                               0,
                               static_cast<uint8_t>(random() % 3),
                               0,
                               static_cast<uint8_t>(1 + i % 40),
                               0,
                               0xCC,
                               1,
                               0};
    table.insert(table.end(), std::begin(entry), std::end(entry));
  }
  return table;
}

Bytes TextLike(Random& random, uint32_t size) {
  static const char* const kWords[] = {"ACME ", "Payroll ",   "Street ", "0000",   "Springfield ",
                                       "EIN ",  "12-3456789", "  ",      "Wages ", "Tips "};
  Bytes text;
  while (text.size() < size) {
    const std::string word = kWords[random() % std::size(kWords)];
    text.insert(text.end(), word.begin(), word.end());
    if (random() % 7 == 0) text.push_back(0);
  }
  text.resize(size);
  return text;
}

Bytes Runs(Random& random, uint32_t size) {
  Bytes data;
  while (data.size() < size)
    data.insert(data.end(), 1 + random() % 300, static_cast<uint8_t>(random()));
  data.resize(size);
  return data;
}

Bytes Noise(Random& random, uint32_t size) {
  Bytes data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

std::vector<Bytes> Samples(Random& random) {
  std::vector<Bytes> samples;
  for (const uint32_t size :
       {0u, 1u, 2u, 7u, 8u, 9u, 63u, 64u, 255u, 256u, 257u, 1000u, 4096u, 20000u, 65535u}) {
    samples.push_back(TextLike(random, size));
    samples.push_back(Runs(random, size));
    samples.push_back(Noise(random, size));
  }
  for (const uint32_t entries : {1u, 3u, 40u, 400u, 4095u})
    samples.push_back(ValueTable(random, entries));
  // Noise repeated from far back: the longest tokens, a length code of 255
  // and a distance high part above 127 (41 bits together).
  Bytes farRepeat = Noise(random, 40000);
  farRepeat.insert(farRepeat.end(), farRepeat.begin(), farRepeat.begin() + 20000);
  samples.push_back(farRepeat);
  return samples;
}

TEST(DecompressSamenessTest, OurBlocksAtTheirSizeAndAtOthers) {
  Random random(4);
  for (const Bytes& data : Samples(random)) {
    const Bytes block = Compressed(data);
    if (block.empty()) continue;  // travels stored
    const auto size = static_cast<uint32_t>(data.size());
    for (const uint32_t expected : {size, size / 2, size + 1, size + 100, 0u, 65535u, 65536u})
      ExpectSame(block, expected);
  }
}

TEST(DecompressSamenessTest, MutatedBlocks) {
  Random random(65000);
  for (const Bytes& data : Samples(random)) {
    const Bytes block = Compressed(data);
    if (block.size() < 2) continue;
    const auto size = static_cast<uint32_t>(data.size());
    for (int round = 0; round < 40; ++round) {
      Bytes mutated = block;
      switch (random() % 4) {
        case 0:  // flipped bits
          for (int flips = 1 + random() % 4; flips > 0; --flips)
            mutated[random() % mutated.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 1:  // cut short
          mutated.resize(random() % mutated.size());
          break;
        case 2:  // noise over a stretch
          for (size_t at = random() % mutated.size(), n = 1 + random() % 16;
               n > 0 && at < mutated.size(); --n, ++at)
            mutated[at] = static_cast<uint8_t>(random());
          break;
        default:  // another method in the low bits of the first byte
          mutated[0] = static_cast<uint8_t>((mutated[0] & ~7u) | (random() % 8));
          break;
      }
      ExpectSame(mutated, size);
    }
  }
}

TEST(DecompressSamenessTest, RandomStreamsOfMethodFour) {
  Random random(20051);
  for (int round = 0; round < 3000; ++round) {
    Bytes stream = Noise(random, random() % 600);
    if (!stream.empty()) stream[0] = static_cast<uint8_t>((stream[0] & ~7u) | 4u);
    // Mostly copies of short distances: ones in the flag bits, zeros elsewhere.
    if (round % 3 == 0)
      for (uint8_t& byte : stream) byte = static_cast<uint8_t>(byte & (random() | random()));
    ExpectSame(stream, random() % 3 == 0 ? random() % 70000 : random() % 2000);
  }
}

TEST(DecompressSamenessTest, StreamsThatRunPastTheSourceLimit) {
  // Literal after literal until the next unread bit reaches byte 65000, and
  // the same ending at the limit with the output just complete.
  Bytes literals(65100, 0);
  literals[0] = 4;
  for (const uint32_t expected : {10000u, 57777u, 57778u, 57779u, 65535u})
    ExpectSame(literals, expected);
}

TEST(DecompressSamenessTest, UnusualSourcesAndDestinations) {
  Random random(13);
  const Bytes data = TextLike(random, 3000);
  const Bytes block = Compressed(data);
  ASSERT_FALSE(block.empty());
  const Shape shapes[] = {
      {.spare = 0, .destinationCapacity = 3000},                   // no spare byte for the 0x00
      {.spare = 9, .destinationCapacity = 3000},                   // more than one spare byte
      {.spare = 1, .destinationCapacity = 1000},                   // a destination too small
      {.spare = 1, .destinationCapacity = 5000},                   // one larger than needed
      {.spare = 1, .destinationCapacity = 3000, .prefilled = 10},  // not empty
      {.spare = 1, .destinationCapacity = 0},
  };
  for (const Shape& shape : shapes) ExpectSame(block, 3000, shape);
  ExpectSame({}, 10, Shape{.spare = 0, .destinationCapacity = 10});  // a source of capacity 0
}

// Every committed fuzz input. The decompression target's inputs are an
// expected size (two bytes, low first) and a stream; the other targets' inputs
// are bodies and containers, whose compressed blobs start wherever a byte has
// the method bits 4, and are tried from each such byte at several sizes.
TEST(DecompressSamenessTest, FuzzCorpus) {
  const std::filesystem::path root = LX_FUZZ_CORPUS_DIR;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no fuzz corpus at " << root;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    SCOPED_TRACE(entry.path().string());
    if (entry.path().parent_path().filename() == "fuzz_decompress") {
      const uint32_t expected = bytes.size() < 2 ? 0 : bytes[0] | bytes[1] << 8;
      ExpectSame(Bytes(bytes.begin() + std::min<size_t>(2, bytes.size()), bytes.end()), expected);
      continue;
    }
    constexpr size_t kLongestTried = 4096;
    for (size_t at = 0; at < bytes.size(); ++at) {
      if ((bytes[at] & 7u) != 4) continue;
      const Bytes stream(bytes.begin() + at,
                         bytes.begin() + std::min(bytes.size(), at + kLongestTried));
      for (const uint32_t expected : {16u, 128u, 256u, 1000u}) ExpectSame(stream, expected);
    }
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace lx
