// The 64-bit block cipher of the return file (16 Feistel rounds, key-dependent
// S-boxes), its key schedule and its chaining mode.
//
// Two byte-order variants share every step of the algorithm and differ only
// where words meet bytes. With `swapped` clear the state starts from the
// published tables and block and vector halves are stored most significant
// byte first. With `swapped` set (files whose magic reads "DADA") every initial
// table word starts with its four bytes reversed and the halves are stored
// least significant byte first. Key bytes form words the same way in both.
//
// A keyed CipherState is a secret: wipe it (lx::SecureWipe / lx::Wiped) when
// done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "returnfile/cipher_tables.h"

namespace lx {

inline constexpr std::size_t kCipherBlockSize = 8;
inline constexpr std::size_t kCipherIvSize = 8;
// The key schedule consumes this many key bytes; later ones have no effect.
inline constexpr std::size_t kMaxCipherKeyBytes = kPWords * 4;

struct CipherState {
  uint32_t p[kPWords];
  uint32_t s[kSBoxes][kSBoxWords];
};
static_assert(sizeof(CipherState) == 4168, "P-array and S-boxes, no padding");

// A fresh state: the initial tables, each word byte-reversed when swapped.
void LoadInitialTables(CipherState& state, bool swapped);

// The key schedule over the tables the state holds now: P is mixed with the key
// bytes taken cyclically (a key of length 0 gives zero bytes), then P and the
// S-boxes are replaced by successive encryptions of a zero block.
void ExpandKey(CipherState& state, const uint8_t* key, std::size_t keyLength);

// LoadInitialTables followed by ExpandKey: a state keyed for the variant.
void KeyCipher(CipherState& state, const uint8_t* key, std::size_t keyLength, bool swapped);

// One block in place; the halves are numbers, so the variant plays no part here.
void EncryptBlock(const CipherState& state, uint32_t& left, uint32_t& right);
void DecryptBlock(const CipherState& state, uint32_t& left, uint32_t& right);

// Chaining mode over size / 8 whole blocks in place, in one pass; a tail of
// fewer than 8 bytes is left as it is. iv holds the two initial-vector halves,
// read in the variant's byte order like the block halves.
using CipherIv = std::span<const uint8_t, kCipherIvSize>;
void DecryptChained(const CipherState& state, std::span<uint8_t> data, CipherIv iv, bool swapped);
void EncryptChained(const CipherState& state, std::span<uint8_t> data, CipherIv iv, bool swapped);

}  // namespace lx
