// OpenReturnFile's steps for the empty password, without the work whose
// outcome no one reads: an unprotected file's result does not depend on its
// decrypted body, and a protected file's only on the first two bytes of it,
// which the first block's decryption gives (chaining decrypts each block from
// its own ciphertext and the one before). What could still fail an opening is
// kept: the allocation of the body (taken and given back untouched) and a file
// that ends before the size it reported (its last byte is read).
#include "returnfile/protection_probe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "base/secure_wipe.h"
#include "returnfile/cipher.h"
#include "returnfile/opening_secrets.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace lx {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Whether an allocation of the body's size would succeed, as the opening's does.
bool BodyFits(uint32_t size) {
  LargeBlock room;
  return room.Allocate(std::size_t{size} + kBodySpare);
}

}  // namespace

int ProbeWithEmptyPassword(const char* path) {
  if (path == nullptr) return 0;
  const OpenFile file(std::fopen(path, "rb"));
  if (!file) return 0;

  Wiped<OpeningSecrets> guarded;
  OpeningSecrets& secrets = guarded.get();
  ReturnHeader& header = secrets.header;
  bool swapped = false;
  uint32_t size = 0;
  if (!ReadReturnHeader(file.get(), header, &swapped, size)) return 0;
  if (!BodyFits(size)) return 0;

  // The first block (or the whole body, when shorter), then the last byte.
  uint8_t head[kCipherBlockSize] = {};
  const uint32_t headSize = std::min<uint32_t>(size, kCipherBlockSize);
  if (std::fread(head, 1, headSize, file.get()) != headSize) return 0;
  if (size > headSize) {
    if (std::fseek(file.get(), -1, SEEK_END) != 0) return 0;
    if (std::fgetc(file.get()) == EOF) return 0;
  }
  if (!header.isProtected()) return 1;

  // The empty password: a key of length 0.
  KeyCipher(secrets.passwordState, nullptr, 0, swapped);
  std::memcpy(secrets.keyBlock, header.keyBlock().data(), kKeyBlockSize);
  DecryptChained(secrets.passwordState, secrets.keyBlock, header.iv(), swapped);
  KeyCipher(secrets.bodyState, secrets.keyBlock, kKeyBlockSize, swapped);
  DecryptChained(secrets.bodyState, std::span<uint8_t>(head, headSize), header.iv(), swapped);
  const bool bodyHead =
      size >= sizeof kBodyHeadMark && std::memcmp(head, kBodyHeadMark, sizeof kBodyHeadMark) == 0;
  return bodyHead ? 1 : 0;
}

}  // namespace lx
