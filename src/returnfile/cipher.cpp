// The block cipher: initial tables, key schedule, block operations and the
// chaining mode, whose decryption runs several blocks at once.
#include "returnfile/cipher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace lx {

namespace {

uint32_t ReverseBytes(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

inline uint32_t Round(const CipherState& state, uint32_t x) {
  return ((state.s[0][x >> 24] + state.s[1][(x >> 16) & 0xFF]) ^ state.s[2][(x >> 8) & 0xFF]) +
         state.s[3][x & 0xFF];
}

// Where general registers are 64 bits wide, both halves of a block share one
// register: the round takes the function's input bytes from the low half and
// trades the halves by rotation. Narrower registers hold a half each.
constexpr bool kWideRegisters = sizeof(std::uintptr_t) >= sizeof(uint64_t);

// Blocks decrypted side by side: enough independent chains of table lookups
// to cover their latency without spilling more than the loads can hide. The
// widths are measured (every width from 3 to 12 built into one program and
// timed round-robin, best of 300 decryptions of 1 MiB each, both byte orders):
// on x86-64 10 blocks beat 7 (the most that fit
// the sixteen registers) by 5 to 9 per cent, gains end past 10; on i686, with
// eight registers and a block in two, 7 is the fastest and wider ones lose.
constexpr std::size_t kLanes = kWideRegisters ? 10 : 7;
using LaneIndices = std::make_index_sequence<kLanes>;

// The variant's byte order of block and vector halves, fixed at compile time
// so that loads and stores compile to plain (byte-swapped) moves.
template <bool kSwapped>
inline uint32_t LoadHalf(const uint8_t* bytes) {
  if constexpr (kSwapped) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  } else {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
  }
}

template <bool kSwapped>
inline void StoreHalf(uint8_t* bytes, uint32_t word) {
  if constexpr (kSwapped) {
    bytes[0] = static_cast<uint8_t>(word);
    bytes[1] = static_cast<uint8_t>(word >> 8);
    bytes[2] = static_cast<uint8_t>(word >> 16);
    bytes[3] = static_cast<uint8_t>(word >> 24);
  } else {
    bytes[0] = static_cast<uint8_t>(word >> 24);
    bytes[1] = static_cast<uint8_t>(word >> 16);
    bytes[2] = static_cast<uint8_t>(word >> 8);
    bytes[3] = static_cast<uint8_t>(word);
  }
}

uint32_t ReadHalf(const uint8_t* bytes, bool swapped) {
  return swapped ? LoadHalf<true>(bytes) : LoadHalf<false>(bytes);
}

void WriteHalf(uint8_t* bytes, uint32_t word, bool swapped) {
  if (swapped) {
    StoreHalf<true>(bytes, word);
  } else {
    StoreHalf<false>(bytes, word);
  }
}

// A block as one number: the first half in the low 32 bits, the second in the
// high 32 bits. The plain variant is the swapped one with the bytes of each
// half reversed; so written, both compile to moves (and byte swaps).
inline uint64_t ReverseHalves(uint64_t block) {
  return uint64_t{ReverseBytes(static_cast<uint32_t>(block))} |
         uint64_t{ReverseBytes(static_cast<uint32_t>(block >> 32))} << 32;
}

template <bool kSwapped>
inline uint64_t LoadBlock(const uint8_t* bytes) {
  const uint64_t block =
      uint64_t{LoadHalf<true>(bytes)} | uint64_t{LoadHalf<true>(bytes + 4)} << 32;
  return kSwapped ? block : ReverseHalves(block);
}

template <bool kSwapped>
inline void StoreBlock(uint8_t* bytes, uint64_t block) {
  const uint64_t stored = kSwapped ? block : ReverseHalves(block);
  StoreHalf<true>(bytes, static_cast<uint32_t>(stored));
  StoreHalf<true>(bytes + 4, static_cast<uint32_t>(stored >> 32));
}

// One round on a block held as (right << 32) | left: the result holds
// (left << 32) | (right ^ F(left)), the halves already traded.
inline uint64_t RoundWide(const CipherState& state, uint64_t x) {
  const uint32_t d = static_cast<uint8_t>(x);
  const uint32_t c = static_cast<uint8_t>(x >> 8);
  x = std::rotr(x, 16);
  const uint32_t b = static_cast<uint8_t>(x);
  const uint32_t a = static_cast<uint8_t>(x >> 8);
  x = std::rotr(x, 16);
  return x ^ (((state.s[0][a] + state.s[1][b]) ^ state.s[2][c]) + state.s[3][d]);
}

// DecryptBlock on kLanes blocks at once, round by round; blocks in and out as
// LoadBlock gives them. The folds over n expand to straight-line code, so the
// lanes live in registers rather than in an array.
template <std::size_t... n>
void DecryptLanes(const CipherState& state, uint64_t (&blocks)[kLanes],
                  std::index_sequence<n...>) {
  if constexpr (kWideRegisters) {
    uint64_t x[kLanes] = {blocks[n]...};
    for (std::size_t i = kCipherRounds + 1; i > 1; --i) {
      const uint64_t key = state.p[i];
      ((x[n] ^= key), ...);
      ((x[n] = RoundWide(state, x[n])), ...);
    }
    const uint64_t whitening = uint64_t{state.p[1]} << 32 | state.p[0];
    ((blocks[n] = std::rotr(x[n], 32) ^ whitening), ...);
  } else {
    uint32_t l[kLanes] = {static_cast<uint32_t>(blocks[n])...};
    uint32_t r[kLanes] = {static_cast<uint32_t>(blocks[n] >> 32)...};
    for (std::size_t i = kCipherRounds + 1; i > 1; i -= 2) {
      ((l[n] ^= state.p[i]), ...);
      ((r[n] ^= Round(state, l[n])), ...);
      ((r[n] ^= state.p[i - 1]), ...);
      ((l[n] ^= Round(state, r[n])), ...);
    }
    ((blocks[n] = uint64_t{l[n] ^ state.p[1]} << 32 | (r[n] ^ state.p[0])), ...);
  }
}

template <bool kSwapped>
void DecryptChainedAs(const CipherState& state, std::span<uint8_t> data, CipherIv iv) {
  uint64_t previous = LoadBlock<kSwapped>(iv.data());
  uint8_t* block = data.data();
  std::size_t left = data.size() / kCipherBlockSize;

  for (; left >= kLanes; left -= kLanes, block += kLanes * kCipherBlockSize) {
    uint64_t plain[kLanes];
    for (std::size_t n = 0; n < kLanes; ++n)
      plain[n] = LoadBlock<kSwapped>(block + n * kCipherBlockSize);
    DecryptLanes(state, plain, LaneIndices{});
    // Each block chains from the ciphertext of the one before it, still in
    // place while the blocks are written from the last to the first; the
    // group's last ciphertext chains into the next group.
    const uint64_t last = LoadBlock<kSwapped>(block + (kLanes - 1) * kCipherBlockSize);
    for (std::size_t n = kLanes - 1; n > 0; --n) {
      const uint64_t chain = LoadBlock<kSwapped>(block + (n - 1) * kCipherBlockSize);
      StoreBlock<kSwapped>(block + n * kCipherBlockSize, plain[n] ^ chain);
    }
    StoreBlock<kSwapped>(block, plain[0] ^ previous);
    previous = last;
  }

  // The last blocks of a body whose block count is not a multiple of kLanes.
  for (; left > 0; --left, block += kCipherBlockSize) {
    const uint64_t cipher = LoadBlock<kSwapped>(block);
    uint32_t d1 = static_cast<uint32_t>(cipher);
    uint32_t d2 = static_cast<uint32_t>(cipher >> 32);
    DecryptBlock(state, d1, d2);
    StoreBlock<kSwapped>(block, (uint64_t{d2} << 32 | d1) ^ previous);
    previous = cipher;
  }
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

// Chaining decryption parallelises across blocks: every plaintext block needs
// only its own ciphertext and the one before it. kLanes blocks are therefore
// decrypted side by side, round by round, so that their S-box lookups overlap
// instead of waiting on each other; the data is decrypted in place in one
// pass, with no copy of it beyond one group's blocks.
void DecryptChained(const CipherState& state, std::span<uint8_t> data, CipherIv iv, bool swapped) {
  if (swapped) {
    DecryptChainedAs<true>(state, data, iv);
  } else {
    DecryptChainedAs<false>(state, data, iv);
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
