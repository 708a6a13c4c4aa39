// The interleaved chaining decryption against the plain per-block loop: random
// keys, vectors and data of every length up to several groups of lanes, both
// byte-order variants, and a whole body's worth of blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "returnfile/cipher.h"
#include "speed/reference_cipher.h"

namespace lx {
namespace {

std::vector<uint8_t> RandomBytes(std::mt19937& random, std::size_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

struct Keyed {
  CipherState state;
  std::vector<uint8_t> iv;
};

Keyed RandomKeyed(std::mt19937& random, bool swapped) {
  Keyed keyed;
  const std::vector<uint8_t> key = RandomBytes(random, 1 + random() % kMaxCipherKeyBytes);
  KeyCipher(keyed.state, key.data(), key.size(), swapped);
  keyed.iv = RandomBytes(random, kCipherIvSize);
  return keyed;
}

// Decrypts a copy with each implementation; the tail past the whole blocks
// must come out untouched by both.
void ExpectSameAsPerBlock(const Keyed& keyed, const std::vector<uint8_t>& cipher, bool swapped) {
  std::vector<uint8_t> fast = cipher;
  std::vector<uint8_t> plain = cipher;
  const CipherIv iv(keyed.iv.data(), kCipherIvSize);
  DecryptChained(keyed.state, fast, iv, swapped);
  test::DecryptChainedPerBlock(keyed.state, plain, iv, swapped);
  ASSERT_EQ(fast, plain) << "length " << cipher.size() << (swapped ? " swapped" : " plain");
  const std::size_t whole = cipher.size() / kCipherBlockSize * kCipherBlockSize;
  for (std::size_t i = whole; i < cipher.size(); ++i) ASSERT_EQ(fast[i], cipher[i]);
}

TEST(CipherLanesTest, EveryLengthMatchesThePerBlockLoopInBothVariants) {
  // Up to 40 blocks and a tail: no group of lanes, one, several, each followed
  // by every count of left-over blocks and every tail length (groups are of
  // at most 8 blocks).
  constexpr std::size_t kLongest = 40 * kCipherBlockSize + kCipherBlockSize - 1;
  std::mt19937 random(20061013);
  for (const bool swapped : {false, true}) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
      const Keyed keyed = RandomKeyed(random, swapped);
      ExpectSameAsPerBlock(keyed, RandomBytes(random, length), swapped);
    }
  }
}

TEST(CipherLanesTest, LargeBodiesMatchThePerBlockLoop) {
  std::mt19937 random(384);
  for (const bool swapped : {false, true}) {
    for (const std::size_t length : {std::size_t{1} << 16, (std::size_t{1} << 20) + 5}) {
      const Keyed keyed = RandomKeyed(random, swapped);
      ExpectSameAsPerBlock(keyed, RandomBytes(random, length), swapped);
    }
  }
}

TEST(CipherLanesTest, ChainingAcrossGroupsInvertsEncryption) {
  // Encryption is sequential and shares no code with the interleaved loop;
  // a round trip over several groups shows each group chains from the last
  // ciphertext block of the group before it.
  std::mt19937 random(56);
  for (const bool swapped : {false, true}) {
    const Keyed keyed = RandomKeyed(random, swapped);
    const std::vector<uint8_t> plain = RandomBytes(random, 37 * kCipherBlockSize + 3);
    std::vector<uint8_t> data = plain;
    const CipherIv iv(keyed.iv.data(), kCipherIvSize);
    EncryptChained(keyed.state, data, iv, swapped);
    DecryptChained(keyed.state, data, iv, swapped);
    EXPECT_EQ(data, plain);
  }
}

}  // namespace
}  // namespace lx
