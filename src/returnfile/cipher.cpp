#include "returnfile/cipher.h"

#include <algorithm>

namespace lx {

namespace {

uint32_t ReverseBytes(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

uint32_t ReadHalf(const uint8_t* bytes, bool swapped) {
  if (swapped)
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

void WriteHalf(uint8_t* bytes, uint32_t word, bool swapped) {
  for (int i = 0; i < 4; ++i) {
    const int shift = swapped ? 8 * i : 24 - 8 * i;
    bytes[i] = static_cast<uint8_t>(word >> shift);
  }
}

inline uint32_t Round(const CipherState& state, uint32_t x) {
  return ((state.s[0][x >> 24] + state.s[1][(x >> 16) & 0xFF]) ^ state.s[2][(x >> 8) & 0xFF]) +
         state.s[3][x & 0xFF];
}

}  // namespace

void LoadInitialTables(CipherState& state, bool swapped) {
  std::copy_n(kInitialP, kPWords, state.p);
  for (std::size_t box = 0; box < kSBoxes; ++box)
    std::copy_n(kInitialS[box], kSBoxWords, state.s[box]);
  if (!swapped) return;
  for (uint32_t& word : state.p) word = ReverseBytes(word);
  for (auto& box : state.s)
    for (uint32_t& word : box) word = ReverseBytes(word);
}

void ExpandKey(CipherState& state, const uint8_t* key, std::size_t keyLength) {
  const std::size_t used = std::min(keyLength, kMaxCipherKeyBytes);
  std::size_t next = 0;
  for (uint32_t& word : state.p) {
    uint32_t keyWord = 0;
    for (int i = 0; i < 4; ++i) {
      keyWord = keyWord << 8 | (used == 0 ? 0u : key[next]);
      if (++next == used) next = 0;
    }
    word ^= keyWord;
  }

  uint32_t left = 0;
  uint32_t right = 0;
  for (std::size_t i = 0; i < kPWords; i += 2) {
    EncryptBlock(state, left, right);
    state.p[i] = left;
    state.p[i + 1] = right;
  }
  for (auto& box : state.s) {
    for (std::size_t i = 0; i < kSBoxWords; i += 2) {
      EncryptBlock(state, left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void KeyCipher(CipherState& state, const uint8_t* key, std::size_t keyLength, bool swapped) {
  LoadInitialTables(state, swapped);
  ExpandKey(state, key, keyLength);
}

void EncryptBlock(const CipherState& state, uint32_t& left, uint32_t& right) {
  uint32_t l = left;
  uint32_t r = right;
  // Two rounds a step, so the halves trade places by naming, not by copying.
  for (std::size_t i = 0; i < kCipherRounds; i += 2) {
    l ^= state.p[i];
    r ^= Round(state, l);
    r ^= state.p[i + 1];
    l ^= Round(state, r);
  }
  left = r ^ state.p[kCipherRounds + 1];
  right = l ^ state.p[kCipherRounds];
}

void DecryptBlock(const CipherState& state, uint32_t& left, uint32_t& right) {
  uint32_t l = left;
  uint32_t r = right;
  for (std::size_t i = kCipherRounds + 1; i > 1; i -= 2) {
    l ^= state.p[i];
    r ^= Round(state, l);
    r ^= state.p[i - 1];
    l ^= Round(state, r);
  }
  left = r ^ state.p[0];
  right = l ^ state.p[1];
}

void DecryptChained(const CipherState& state, std::span<uint8_t> data, CipherIv iv, bool swapped) {
  uint32_t v1 = ReadHalf(iv.data(), swapped);
  uint32_t v2 = ReadHalf(iv.data() + 4, swapped);
  const std::size_t whole = data.size() / kCipherBlockSize * kCipherBlockSize;
  for (std::size_t at = 0; at < whole; at += kCipherBlockSize) {
    uint8_t* block = data.data() + at;
    const uint32_t c1 = ReadHalf(block, swapped);
    const uint32_t c2 = ReadHalf(block + 4, swapped);
    uint32_t d1 = c1;
    uint32_t d2 = c2;
    DecryptBlock(state, d1, d2);
    WriteHalf(block, d1 ^ v1, swapped);
    WriteHalf(block + 4, d2 ^ v2, swapped);
    v1 = c1;
    v2 = c2;
  }
}

void EncryptChained(const CipherState& state, std::span<uint8_t> data, CipherIv iv, bool swapped) {
  uint32_t v1 = ReadHalf(iv.data(), swapped);
  uint32_t v2 = ReadHalf(iv.data() + 4, swapped);
  const std::size_t whole = data.size() / kCipherBlockSize * kCipherBlockSize;
  for (std::size_t at = 0; at < whole; at += kCipherBlockSize) {
    uint8_t* block = data.data() + at;
    v1 ^= ReadHalf(block, swapped);
    v2 ^= ReadHalf(block + 4, swapped);
    EncryptBlock(state, v1, v2);
    WriteHalf(block, v1, swapped);
    WriteHalf(block + 4, v2, swapped);
  }
}

}  // namespace lx
