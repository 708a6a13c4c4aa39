// Opening a return file: magic, header, the whole body in one read, and its
// decryption in place, keyed from the header alone or, for a protected file,
// from the header and the password.
#include "returnfile/return_file.h"

#include <algorithm>
#include <cstring>

#include "base/secure_wipe.h"
#include "returnfile/opening_secrets.h"

namespace lx {

namespace {

// Closes the file and wipes the secrets on every path out of an opening.
class OpeningGuard {
 public:
  OpeningGuard(ReturnFile& file, OpeningSecrets& secrets) : file_(file), secrets_(secrets) {}
  OpeningGuard(const OpeningGuard&) = delete;
  OpeningGuard& operator=(const OpeningGuard&) = delete;
  ~OpeningGuard() {
    CloseReturnFile(file_);
    SecureWipe(&secrets_, sizeof secrets_);
  }

 private:
  ReturnFile& file_;
  OpeningSecrets& secrets_;
};

// The file's size, the position left at the start; -1 when it cannot be found.
long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

// The body is read and decrypted a chunk at a time, so that each byte is
// decrypted while the read has left it in the cache instead of coming back
// from memory in a second pass. A multiple of the block size; a few hundred
// KiB keeps reads few and the chunk within a core's own cache.
constexpr std::size_t kReadChunk = std::size_t{256} << 10;
static_assert(kReadChunk % kCipherBlockSize == 0, "chunks hold whole blocks");

// Fills the body from the file and decrypts it in place as one chained run:
// each chunk chains from the last ciphertext block of the chunk before. 0 when
// the file ends first.
int ReadDecrypted(std::FILE* in, std::span<uint8_t> body, const CipherState& state, CipherIv iv,
                  bool swapped) {
  uint8_t chain[kCipherIvSize];
  std::memcpy(chain, iv.data(), sizeof chain);
  for (std::size_t at = 0; at < body.size(); at += kReadChunk) {
    const std::span<uint8_t> chunk = body.subspan(at, std::min(kReadChunk, body.size() - at));
    if (std::fread(chunk.data(), 1, chunk.size(), in) != chunk.size()) return 0;
    uint8_t next[kCipherIvSize] = {};
    // Only the last chunk may end in a partial block, and nothing follows it.
    if (chunk.size() == kReadChunk)
      std::memcpy(next, chunk.data() + kReadChunk - kCipherBlockSize, sizeof next);
    DecryptChained(state, chunk, CipherIv(chain, sizeof chain), swapped);
    std::memcpy(chain, next, sizeof chain);
  }
  return 1;
}

}  // namespace

int ReadReturnHeader(std::FILE* file, ReturnHeader& header, bool* swappedMagic,
                     uint32_t& bodySize) {
  if (std::fread(header.bytes, 1, kMagicSize, file) != kMagicSize) return 0;
  const MagicKind magic = ClassifyMagic(header.magic());
  if (magic == MagicKind::kUnknown) return 0;
  if (swappedMagic != nullptr) *swappedMagic = magic == MagicKind::kSwapped;

  const long fileSize = FileSize(file);
  if (std::fread(header.bytes, 1, kReturnHeaderSize, file) != kReturnHeaderSize) return 0;
  if (fileSize <= static_cast<long>(kReturnHeaderSize)) return 0;
  const unsigned long size = static_cast<unsigned long>(fileSize) - kReturnHeaderSize;
  if (size > kMaxBodySize) return 0;
  bodySize = static_cast<uint32_t>(size);
  return 1;
}

ReturnFile::~ReturnFile() { CloseReturnFile(*this); }

int OpenReturnFile(ReturnFile& file, const char* path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic, OpeningSecrets& secrets) {
  if (wrongPassword != nullptr) *wrongPassword = false;
  if (swappedMagic != nullptr) *swappedMagic = false;
  OpeningGuard guard(file, secrets);
  CloseReturnFile(file);
  ReleaseReturnFile(file);

  if (path == nullptr) return 0;
  file.file = std::fopen(path, "rb");
  if (file.file == nullptr) return 0;

  ReturnHeader& header = secrets.header;
  bool swapped = false;
  uint32_t size = 0;
  const int headerRead = ReadReturnHeader(file.file, header, &swapped, size);
  if (swappedMagic != nullptr) *swappedMagic = swapped;
  if (!headerRead) return 0;

  // The body is read over in full before anything reads it: only the spare
  // bytes after it need zeroing.
  if (!file.body.Allocate(std::size_t{size} + kBodySpare)) return 0;
  std::memset(file.body.get() + size, 0, kBodySpare);
  file.size = size;

  const std::span<uint8_t> body(file.body.get(), size);
  if (header.isProtected()) {
    const auto* key = reinterpret_cast<const uint8_t*>(password.data());
    KeyCipher(secrets.passwordState, key, password.size(), swapped);
    std::memcpy(secrets.keyBlock, header.keyBlock().data(), kKeyBlockSize);
    DecryptChained(secrets.passwordState, secrets.keyBlock, header.iv(), swapped);
    KeyCipher(secrets.bodyState, secrets.keyBlock, kKeyBlockSize, swapped);
    if (!ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped)) return 0;
    if (size >= sizeof kBodyHeadMark &&
        std::memcmp(body.data(), kBodyHeadMark, sizeof kBodyHeadMark) == 0)
      return 1;
    if (wrongPassword != nullptr) *wrongPassword = true;
    return 0;
  }

  KeyCipher(secrets.bodyState, header.keyBlock().data(), kKeyBlockSize, swapped);
  return ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped);
}

int OpenReturnFile(ReturnFile& file, const char* path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic) {
  OpeningSecrets secrets;
  return OpenReturnFile(file, path, password, wrongPassword, swappedMagic, secrets);
}

void CloseReturnFile(ReturnFile& file) {
  if (file.file == nullptr) return;
  std::fclose(file.file);
  file.file = nullptr;
}

void ReleaseReturnFile(ReturnFile& file) {
  file.body.Release();
  file.size = 0;
  file.position = 0;
}

}  // namespace lx
