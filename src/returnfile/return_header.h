// The layout of the return file's 384-byte header and of the first bytes that
// a protected file's decrypted body must hold. Shared by the reader, our
// writer and the container facts for inspection.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "returnfile/cipher.h"

namespace lx {

inline constexpr uint32_t kReturnHeaderSize = 384;

inline constexpr uint32_t kMagicSize = 4;
inline constexpr char kPlainMagic[kMagicSize + 1] = "DIVA";
// The magic of a file written in the other byte order.
inline constexpr char kSwappedMagic[kMagicSize + 1] = "DADA";

inline constexpr uint32_t kIvOffset = 6;
inline constexpr uint32_t kProtectionOffset = 14;
inline constexpr uint8_t kProtectedMark = 0x50;  // "P"
inline constexpr uint32_t kKeyBlockOffset = 15;
inline constexpr uint32_t kKeyBlockSize = 56;
// The first bytes of every decrypted body: the head record's tag and the byte
// after it. A protected file whose body does not start so was opened with the
// wrong password.
inline constexpr uint8_t kBodyHeadMark[2] = {0xC0, 0x45};

static_assert(kIvOffset + kCipherIvSize == kProtectionOffset, "vector, then the flag");
static_assert(kProtectionOffset + 1 == kKeyBlockOffset, "flag, then the key block");
static_assert(kKeyBlockSize % kCipherBlockSize == 0, "the key block is whole blocks");
static_assert(kKeyBlockOffset + kKeyBlockSize <= kReturnHeaderSize, "inside the header");

enum class MagicKind { kUnknown, kPlain, kSwapped };

inline MagicKind ClassifyMagic(std::span<const uint8_t, kMagicSize> magic) {
  if (std::memcmp(magic.data(), kPlainMagic, kMagicSize) == 0) return MagicKind::kPlain;
  if (std::memcmp(magic.data(), kSwappedMagic, kMagicSize) == 0) return MagicKind::kSwapped;
  return MagicKind::kUnknown;
}

struct ReturnHeader {
  uint8_t bytes[kReturnHeaderSize] = {};

  std::span<const uint8_t, kMagicSize> magic() const {
    return std::span<const uint8_t, kMagicSize>(bytes, kMagicSize);
  }
  CipherIv iv() const { return CipherIv(bytes + kIvOffset, kCipherIvSize); }
  bool isProtected() const { return bytes[kProtectionOffset] == kProtectedMark; }
  // The body key: encrypted under the password when protected, plain otherwise.
  std::span<const uint8_t, kKeyBlockSize> keyBlock() const {
    return std::span<const uint8_t, kKeyBlockSize>(bytes + kKeyBlockOffset, kKeyBlockSize);
  }
};

}  // namespace lx
