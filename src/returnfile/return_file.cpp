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

// The file's size, the position left at the body's start; -1 when it cannot
// be found.
long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (std::fseek(file, kReturnHeaderSize, SEEK_SET) != 0) return -1;
  return size;
}

// The body is read and decrypted a chunk at a time, so that each byte is
// decrypted while the read has left it in the cache instead of coming back
// from memory in a second pass. A multiple of the block size; a few hundred
// KiB keeps reads few and the chunk within a core's own cache.
constexpr std::size_t kReadChunk = std::size_t{256} << 10;
static_assert(kReadChunk % kCipherBlockSize == 0, "chunks hold whole blocks");

CipherState KeyedWithNothing(bool swapped) {
  CipherState state;
  KeyCipher(state, nullptr, 0, swapped);
  return state;
}

// The password state of the empty password: the key schedule of no key
// bytes, the same for every file of a byte order, so it is made once. It is
// no secret (anyone can make it); the copy a file's key block is decrypted
// with is wiped as any password state is.
const CipherState& EmptyPasswordState(bool swapped) {
  static const CipherState plain = KeyedWithNothing(false);
  static const CipherState reversed = KeyedWithNothing(true);
  return swapped ? reversed : plain;
}

// The magic, the 384-byte header and the file's size, on a file open at its
// start; 1 with the body's size and the file at the body's start.
int ReadReturnHeader(std::FILE* file, ReturnHeader& header, bool* swappedMagic,
                     uint32_t& bodySize) {
  // The header in one read, magic included; the magic decides before its
  // length does.
  const std::size_t got = std::fread(header.bytes, 1, kReturnHeaderSize, file);
  if (got < kMagicSize) return 0;
  const MagicKind magic = ClassifyMagic(header.magic());
  if (magic == MagicKind::kUnknown) return 0;
  if (swappedMagic != nullptr) *swappedMagic = magic == MagicKind::kSwapped;
  if (got != kReturnHeaderSize) return 0;

  const long fileSize = FileSize(file);
  if (fileSize <= static_cast<long>(kReturnHeaderSize)) return 0;
  const unsigned long size = static_cast<unsigned long>(fileSize) - kReturnHeaderSize;
  if (size > kMaxBodySize) return 0;
  bodySize = static_cast<uint32_t>(size);
  return 1;
}

}  // namespace

OpeningGuard::~OpeningGuard() {
  CloseReturnFile(file_);
  if (header_) SecureWipe(&secrets_.header, sizeof secrets_.header);
  if (body_) SecureWipe(&secrets_.bodyState, sizeof secrets_.bodyState);
  if (password_) {
    SecureWipe(&secrets_.passwordState, sizeof secrets_.passwordState);
    SecureWipe(secrets_.keyBlock, sizeof secrets_.keyBlock);
  }
}

int StartOpening(ReturnFile& file, FileName path, OpeningGuard& guard, OpeningSecrets& secrets,
                 bool* swappedMagic) {
  file.file = path.OpenForReading();
  if (file.file == nullptr) return 0;
  // Every read is of a whole header or a chunk of the body into its place,
  // so the stream's own buffer would only copy them once more (and reread
  // the file's start after the seek that finds its size).
  std::setvbuf(file.file, nullptr, _IONBF, 0);
  guard.HeaderHeld();

  uint32_t size = 0;
  if (!ReadReturnHeader(file.file, secrets.header, swappedMagic, size)) return 0;
  // The body is read over in full before anything reads it: only the spare
  // bytes after it need zeroing.
  if (!file.body.Allocate(std::size_t{size} + kBodySpare)) return 0;
  std::memset(file.body.get() + size, 0, kBodySpare);
  file.size = size;
  return 1;
}

void KeyProtectedBody(OpeningSecrets& secrets, OpeningGuard& guard, std::string_view password,
                      bool swapped) {
  guard.PasswordKeyed();
  guard.BodyKeyed();
  if (password.empty()) {
    secrets.passwordState = EmptyPasswordState(swapped);
  } else {
    KeyCipher(secrets.passwordState, reinterpret_cast<const uint8_t*>(password.data()),
              password.size(), swapped);
  }
  std::memcpy(secrets.keyBlock, secrets.header.keyBlock().data(), kKeyBlockSize);
  DecryptChained(secrets.passwordState, secrets.keyBlock, secrets.header.iv(), swapped);
  KeyCipher(secrets.bodyState, secrets.keyBlock, kKeyBlockSize, swapped);
}

// Each chunk chains from the last ciphertext block of the chunk before.
int ReadDecrypted(std::FILE* in, std::span<uint8_t> body, const CipherState& state, CipherIv iv,
                  bool swapped, uint8_t* firstBlock) {
  uint8_t chain[kCipherIvSize];
  std::memcpy(chain, iv.data(), sizeof chain);
  for (std::size_t at = 0; at < body.size(); at += kReadChunk) {
    const std::span<uint8_t> chunk = body.subspan(at, std::min(kReadChunk, body.size() - at));
    if (std::fread(chunk.data(), 1, chunk.size(), in) != chunk.size()) return 0;
    if (at == 0 && firstBlock != nullptr)
      std::memcpy(firstBlock, chunk.data(), std::min(chunk.size(), kCipherBlockSize));
    uint8_t next[kCipherIvSize] = {};
    // Only the last chunk may end in a partial block, and nothing follows it.
    if (chunk.size() == kReadChunk)
      std::memcpy(next, chunk.data() + kReadChunk - kCipherBlockSize, sizeof next);
    DecryptChained(state, chunk, CipherIv(chain, sizeof chain), swapped);
    std::memcpy(chain, next, sizeof chain);
  }
  return 1;
}

bool BeginsAsBody(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kBodyHeadMark &&
         std::memcmp(bytes.data(), kBodyHeadMark, sizeof kBodyHeadMark) == 0;
}

ReturnFile::~ReturnFile() { CloseReturnFile(*this); }

int OpenReturnFile(ReturnFile& file, FileName path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic, OpeningSecrets& secrets) {
  if (wrongPassword != nullptr) *wrongPassword = false;
  if (swappedMagic != nullptr) *swappedMagic = false;
  OpeningGuard guard(file, secrets);
  CloseReturnFile(file);
  ReleaseReturnFile(file);

  bool swapped = false;
  const int started = StartOpening(file, path, guard, secrets, &swapped);
  if (swappedMagic != nullptr) *swappedMagic = swapped;
  if (!started) return 0;

  const ReturnHeader& header = secrets.header;
  const std::span<uint8_t> body(file.body.get(), file.size);
  if (header.isProtected()) {
    KeyProtectedBody(secrets, guard, password, swapped);
    if (!ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped)) return 0;
    if (BeginsAsBody(body)) return 1;
    if (wrongPassword != nullptr) *wrongPassword = true;
    return 0;
  }

  guard.BodyKeyed();
  KeyCipher(secrets.bodyState, header.keyBlock().data(), kKeyBlockSize, swapped);
  return ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped);
}

int OpenReturnFile(ReturnFile& file, FileName path, std::string_view password,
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
