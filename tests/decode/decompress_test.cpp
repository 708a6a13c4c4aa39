// Method-4 expansion on hand-made blocks, and our compressor against it.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decode/byte_buffer.h"
#include "decode/decompress.h"
#include "writer/compress.h"

namespace lx {
namespace {

struct Expanded {
  int32_t result;
  std::vector<uint8_t> bytes;
};

// Expands a block the way the blob reader hands it over: capacity = length + 1.
Expanded Expand(const std::vector<uint8_t>& block, uint32_t expectedSize) {
  ByteBuffer source;
  EXPECT_TRUE(source.Allocate(static_cast<uint32_t>(block.size()) + 1));
  source.Append(block.data(), static_cast<uint32_t>(block.size()));
  ByteBuffer destination;
  EXPECT_TRUE(destination.Allocate(expectedSize));
  const int32_t result = DecompressBlock(source, destination, expectedSize);
  EXPECT_LE(destination.length(), expectedSize);
  return {result, std::vector<uint8_t>(destination.data(), destination.data() + destination.length())};
}

// A block from bits in stream order ('0' and '1'; other characters are
// separators), starting after the method bits of method 4.
std::vector<uint8_t> Bits(const std::string& stream) {
  std::vector<uint8_t> bytes;
  uint32_t n = 0;
  const auto put = [&](bool bit) {
    if (n % 8 == 0) bytes.push_back(0);
    if (bit) bytes.back() = static_cast<uint8_t>(bytes.back() | 1u << (n % 8));
    ++n;
  };
  for (char c : std::string("001") + stream) {
    if (c == '0' || c == '1') put(c == '1');
  }
  return bytes;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(DecompressTest, WorkedExamples) {
  const std::vector<uint8_t> withEnd = {0x14, 0x44, 0x28, 0x2B, 0x10, 0x60, 0x00};
  const std::vector<uint8_t> withoutEnd = {0x14, 0x44, 0x28, 0x2B, 0x00};
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    uint32_t expected;
    int32_t result;
    std::string bytes;
  };
  const Case cases[] = {
      {"end token", withEnd, 8, 8, "ABABABAB"},
      {"copy completes the output", withoutEnd, 8, 8, "ABABABAB"},
      {"early end token", withEnd, 10, 8, "ABABABAB"},
      {"shortened copy", withEnd, 5, 5, "ABABA"},
      {"output complete after literals", withEnd, 2, 2, "AB"},
      {"nothing expected", withEnd, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const Expanded e = Expand(c.block, c.expected);
    EXPECT_EQ(e.result, c.result) << c.name;
    EXPECT_EQ(e.bytes, Text(c.bytes)) << c.name;
  }
}

TEST(DecompressTest, VariableNumbersAndLongDistances) {
  // Literal 'x', then a copy of 257 bytes (f = 255: 0, then seven 0 bits, a 1
  // and the eight bits of 255 - 255) at distance 1 (H = 0: 1; L = 1).
  const std::vector<uint8_t> run = Bits("0 00011110  1 0 0000000 1 00000000  1 10000000");
  EXPECT_EQ(Expand(run, 258).bytes, std::vector<uint8_t>(258, 'x'));
  // 300 literals, then a copy of 3 bytes (f = 1: 0 then V = 1 as 1 0) at
  // distance 300 = H 1 (0 then V = 1: 1 0), L 44.
  std::string stream;
  for (int i = 0; i < 300; ++i) {
    stream += "0";
    for (int b = 0; b < 8; ++b) stream += ((i >> b) & 1) ? '1' : '0';
  }
  stream += "1 0 10 0 10 00110100";  // L = 44, first bit least significant
  const Expanded e = Expand(Bits(stream), 303);
  ASSERT_EQ(e.result, 303);
  EXPECT_EQ(e.bytes[300], 0);
  EXPECT_EQ(e.bytes[302], 2);
}

TEST(DecompressTest, InvalidBlocksGiveMinusOne) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    uint32_t expected;
  };
  std::vector<Case> cases;
  for (int method : {0, 1, 2, 3, 5, 6, 7}) {
    cases.push_back({"method without a coding", {static_cast<uint8_t>(0x40 | method), uint8_t{0x41}}, 4});
  }
  cases.push_back({"empty blob", {}, 4});
  // A first token that copies from before the output.
  cases.push_back({"distance beyond the output", Bits("1 1 00000001"), 4});
  // Literal A, then a two-byte copy at distance 0.
  cases.push_back({"distance 0", Bits("0 10000010 1 1 00000000"), 4});
  // Literal A completes the output; the next token's length code is 257
  // (0, then V = 257: seven 0 bits, a 1, and 2 = 01000000).
  cases.push_back({"length code 257 after the output is complete", Bits("0 10000010 1 0 00000001 01000000"), 1});
  cases.push_back({"length code 257", Bits("0 10000010 1 0 00000001 01000000"), 4});
  cases.push_back({"prefix beyond every valid number", Bits("1 0 000000000000000000000000001"), 4});
  cases.push_back({"larger than a block can be", {0x14, 0x44, 0x28, 0x2B, 0x10, 0x60, 0x00}, 65536});
  for (const Case& c : cases) EXPECT_EQ(Expand(c.block, c.expected).result, -1) << c.name;
}

TEST(DecompressTest, TheNextUnreadBitMustStayBelowByte65000) {
  // Zero bytes after the method are literals of 0, nine bits each: after k of
  // them the next unread bit is in byte (3 + 9k) / 8, which is 64999 for
  // k = 57777 and 65000 for k = 57778.
  std::vector<uint8_t> zeros(66000, 0);
  zeros[0] = 0x04;
  EXPECT_EQ(Expand(zeros, 57777).result, 57777);
  EXPECT_EQ(Expand(zeros, 57778).result, -1);
  EXPECT_EQ(Expand(zeros, 65535).result, -1);
}

TEST(DecompressTest, TheSourceGainsOneZeroByteAndIsReadNoFurther) {
  ByteBuffer source;
  ASSERT_TRUE(source.Allocate(2));
  source.Append(0x04);  // method 4, then bits from the appended 0x00 and 0xFF
  ByteBuffer destination;
  ASSERT_TRUE(destination.Allocate(3));
  // A literal of 0 from the appended byte, then 1 bits without end: copies of
  // two bytes at distance 255, beyond the output.
  EXPECT_EQ(DecompressBlock(source, destination, 3), -1);
  EXPECT_EQ(source.length(), 2u);
  EXPECT_EQ(source.At(1), 0x00);
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(CompressTest, BlocksExpandToExactlyTheirBytes) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
  inputs.emplace_back("empty", std::vector<uint8_t>{});
  inputs.emplace_back("one byte", std::vector<uint8_t>{0x5A});
  inputs.emplace_back("zeros of a whole block", std::vector<uint8_t>(65535, 0));
  inputs.emplace_back("random", Random(5000, 1));
  std::vector<uint8_t> period;  // repeats beyond the reach of two-byte copies
  const std::vector<uint8_t> unit = Random(300, 2);
  for (int i = 0; i < 100; ++i) period.insert(period.end(), unit.begin(), unit.end());
  inputs.emplace_back("period 300", period);
  std::vector<uint8_t> pairs;  // two-byte matches only
  for (int i = 0; i < 2000; ++i) {
    pairs.push_back(static_cast<uint8_t>(i % 7));
    pairs.push_back(static_cast<uint8_t>(i % 11));
    pairs.push_back(static_cast<uint8_t>(i));
  }
  inputs.emplace_back("short matches", pairs);
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += 'L';
    text += std::to_string(i % 97);
    text.append(6, ' ');
  }
  inputs.emplace_back("name-like text", Text(text));
  for (const auto& [name, bytes] : inputs) {
    const std::optional<std::vector<uint8_t>> block =
        CompressBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(block.has_value()) << name;
    const auto size = static_cast<uint32_t>(bytes.size());
    const Expanded e = Expand(*block, size);
    EXPECT_EQ(e.result, static_cast<int32_t>(size)) << name;
    EXPECT_EQ(e.bytes, bytes) << name;
    // It ends with the end token: a larger expected size stops at the end.
    if (size < kMaxBlockSize) {
      EXPECT_EQ(Expand(*block, size + 1).result, static_cast<int32_t>(size)) << name;
    }
  }
}

TEST(CompressTest, RedundantTablesShrink) {
  const std::vector<uint8_t> zeros(65535, 0);
  const auto block = CompressBlock(zeros.data(), 65535);
  ASSERT_TRUE(block.has_value());
  EXPECT_LT(block->size(), 2000u);
}

TEST(CompressTest, NeverMakesABlockTheDecoderRefuses) {
  // Random bytes do not compress: a literal costs nine bits, so around 57777
  // bytes the stream reaches the decoder's limit. Every block we make must
  // expand; when none can be made the caller stores the table.
  bool refusedOne = false;
  for (uint32_t size : {50000u, 57000u, 57700u, 57760u, 57777u, 57800u, 60000u, 65535u}) {
    const std::vector<uint8_t> bytes = Random(size, size);
    const auto block = CompressBlock(bytes.data(), size);
    if (!block) {
      refusedOne = true;
      continue;
    }
    EXPECT_LE(block->size(), 65000u) << size;
    const Expanded e = Expand(*block, size);
    EXPECT_EQ(e.result, static_cast<int32_t>(size)) << size;
    EXPECT_EQ(e.bytes, bytes) << size;
  }
  EXPECT_TRUE(refusedOne);
  const std::vector<uint8_t> tooLarge(65536, 0);
  EXPECT_FALSE(CompressBlock(tooLarge.data(), 65536).has_value());
}

}  // namespace
}  // namespace lx
