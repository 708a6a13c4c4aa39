// What the container tells about itself without a password and without
// decrypting anything, for people debugging a failed import. Nothing secret
// is kept here: neither the key block nor the body.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_name.h"

namespace lx {

struct ContainerInfo {
  // Null when the header could be read and a body follows it; otherwise why not.
  const char* problem = nullptr;
  bool magicRead = false;      // the first four bytes could be read
  uint8_t magic[4] = {};       // as stored
  bool magicKnown = false;     // "DIVA" or "DADA"
  bool swapped = false;        // "DADA": the other byte order
  bool headerRead = false;     // the 384-byte header could be read
  bool isProtected = false;    // protection flag "P"
  uint64_t fileSize = 0;
  uint64_t bodySize = 0;       // file size - 384 when the file is longer
  uint64_t wholeBlocks = 0;    // encrypted 8-byte blocks of the body
  uint32_t plainTail = 0;      // bytes after them, stored unencrypted
};

// Fills info from the file at path; returns 1 when the container can be read
// (the same test OpenReturnFile makes before it decrypts), 0 with
// info.problem otherwise.
int ReadContainerInfo(FileName path, ContainerInfo& info);
// The same from a file its caller opened for reading (null: it could not be
// opened), read from its start; the caller keeps and closes it.
int ReadContainerInfo(std::FILE* file, ContainerInfo& info);

}  // namespace lx
