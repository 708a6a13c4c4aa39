// The secrets of one opening of a return file: the copy of the header (whose
// key block is the body key in the clear when the file is not protected), the
// two keyed cipher states and the decrypted key block. OpenReturnFile wipes them on every path before it
// returns; this overload takes their storage from the caller so that a test can
// see the wipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace lx {

struct OpeningSecrets {
  ReturnHeader header;
  CipherState bodyState;
  CipherState passwordState;
  uint8_t keyBlock[kKeyBlockSize];
};

// The first steps of every opening, on a file open at its start: the magic
// (swappedMagic, when given, is set as soon as it is known), the file's size
// and the 384-byte header. 0 for a short read, an unknown magic, a file of 384
// bytes or less, or a body too large to address; else 1, with the body's size.
int ReadReturnHeader(std::FILE* file, ReturnHeader& header, bool* swappedMagic,
                     uint32_t& bodySize);

// OpenReturnFile with the secrets kept in `secrets`, which reads all zero when
// the call returns.
int OpenReturnFile(ReturnFile& file, const char* path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic, OpeningSecrets& secrets);

}  // namespace lx
