/*
 * Decrypts whole blocks in place, XORing each with the ciphertext block before it and the first
 * with the IV.
 */
#include "speed/reference_cipher.h"

namespace lx::test {

namespace {

uint32_t ReadHalf(const uint8_t* bytes, bool swapped) {
  if (swapped)
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

void WriteHalf(uint8_t* bytes, uint32_t word, bool swapped) {
  for (int i = 0; i < 4; ++i) {
    // Swapped puts the least significant byte first, with shifts 0, 8, 16, 24 instead of 24, 16,
    // 8, 0.
    const int shift = swapped ? 8 * i : 24 - 8 * i;
    bytes[i] = static_cast<uint8_t>(word >> shift);
  }
}

}  // namespace

void DecryptChainedPerBlock(const CipherState& state, std::span<uint8_t> data, CipherIv iv,
                            bool swapped) {
  uint32_t v1 = ReadHalf(iv.data(), swapped);
  uint32_t v2 = ReadHalf(iv.data() + 4, swapped);
  // Bytes after the last whole block stay untouched: with 8-byte blocks, 20 bytes give 16.
  const std::size_t whole = data.size() / kCipherBlockSize * kCipherBlockSize;
  for (std::size_t at = 0; at < whole; at += kCipherBlockSize) {
    uint8_t* block = data.data() + at;
    const uint32_t c1 = ReadHalf(block, swapped);
    const uint32_t c2 = ReadHalf(block + 4, swapped);
    // DecryptBlock changes its arguments, and c1 and c2 must survive as the next block's chaining
    // value.
    uint32_t d1 = c1;
    uint32_t d2 = c2;
    DecryptBlock(state, d1, d2);
    WriteHalf(block, d1 ^ v1, swapped);
    WriteHalf(block + 4, d2 ^ v2, swapped);
    v1 = c1;
    v2 = c2;
  }
}

}  // namespace lx::test
