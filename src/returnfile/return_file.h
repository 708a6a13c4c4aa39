// The return file: a 384-byte header and an encrypted body, read whole into
// memory and decrypted in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/file_name.h"
#include "platform/large_block.h"
#include "returnfile/return_header.h"

namespace lx {

// Spare bytes after the body in its allocation, zeroed.
inline constexpr uint32_t kBodySpare = 16;
// The body length is a 32-bit number, and its allocation adds the spare bytes.
inline constexpr uint32_t kMaxBodySize = UINT32_MAX - kBodySpare;

struct ReturnFile {
  LargeBlock body;    // size + kBodySpare bytes
  uint32_t size = 0;  // body length: file size - 384
  uint32_t position = 0;
  std::FILE* file = nullptr;

  ReturnFile() = default;
  ReturnFile(const ReturnFile&) = delete;
  ReturnFile& operator=(const ReturnFile&) = delete;
  ~ReturnFile();
};

// 1 when the body was read and decrypted, 0 otherwise. wrongPassword (may be
// null) is cleared on entry and set only when a protected file's body does not
// begin as it must; swappedMagic is cleared on entry and set for "DADA". The
// file is closed before returning; the body stays until ReleaseReturnFile.
int OpenReturnFile(ReturnFile& file, FileName path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic);
void CloseReturnFile(ReturnFile& file);
void ReleaseReturnFile(ReturnFile& file);

}  // namespace lx
