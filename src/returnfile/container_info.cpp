/*
 * Measures a return file and reads its header without decrypting, recording each finding in
 * ContainerInfo before the next test can refuse. A refusal therefore still leaves what was learned
 * so far, with its reason in problem. The path overload opens and closes the file and leaves the
 * tests to the stream overload.
 */
#include "returnfile/container_info.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/secure_wipe.h"
#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace lx {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Only the pointer is kept, so problem must outlive info; the callers pass string literals.
int Refuse(ContainerInfo& info, const char* problem) {
  info.problem = problem;
  return 0;
}

}  // namespace

int ReadContainerInfo(FileName path, ContainerInfo& info) {
  info = ContainerInfo{};
  if (path.IsNull()) return Refuse(info, "no path");
  const std::unique_ptr<std::FILE, FileCloser> file(path.OpenForReading());
  return ReadContainerInfo(file.get(), info);
}

int ReadContainerInfo(std::FILE* file, ContainerInfo& info) {
  info = ContainerInfo{};
  if (file == nullptr) return Refuse(info, "cannot open the file");

  if (std::fseek(file, 0, SEEK_END) != 0) return Refuse(info, "cannot find the file size");
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return Refuse(info, "cannot find the file size");
  info.fileSize = static_cast<uint64_t>(size);

  // The unprotected file's key block is its body key in the clear.
  Wiped<ReturnHeader> header;
  // A short read is not refused yet: 4 to 383 bytes still identify the magic.
  const std::size_t got = std::fread(header.get().bytes, 1, kReturnHeaderSize, file);
  if (got < kMagicSize) return Refuse(info, "shorter than the 4-byte magic");
  info.magicRead = true;
  std::memcpy(info.magic, header.get().bytes, kMagicSize);
  const MagicKind magic = ClassifyMagic(header.get().magic());
  if (magic == MagicKind::kUnknown) return Refuse(info, "magic is neither DIVA nor DADA");
  info.magicKnown = true;
  info.swapped = magic == MagicKind::kSwapped;
  if (got < kReturnHeaderSize) return Refuse(info, "shorter than the 384-byte header");
  info.headerRead = true;
  info.isProtected = header.get().isProtected();

  if (info.fileSize <= kReturnHeaderSize) return Refuse(info, "no body after the header");
  info.bodySize = info.fileSize - kReturnHeaderSize;
  // A 1005-byte file has a 621-byte body: 77 whole blocks and a tail of 5.
  info.wholeBlocks = info.bodySize / kCipherBlockSize;
  info.plainTail = static_cast<uint32_t>(info.bodySize % kCipherBlockSize);
  // Tested last, so an oversized body still has its sizes reported.
  if (info.bodySize > kMaxBodySize) return Refuse(info, "body longer than a 32-bit size");
  return 1;
}

}  // namespace lx
