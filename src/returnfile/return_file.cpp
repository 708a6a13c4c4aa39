// Opening a return file: magic, header, the whole body in one read, and its
// decryption in place, keyed from the header alone or, for a protected file,
// from the header and the password.
#include "returnfile/return_file.h"

#include <cstring>
#include <new>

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

  // Zeroed throughout, spare bytes included, before the body is read into it.
  file.body.reset(new (std::nothrow) uint8_t[size + kBodySpare]());
  if (!file.body) return 0;
  file.size = size;
  if (std::fread(file.body.get(), 1, size, file.file) != size) return 0;

  const std::span<uint8_t> body(file.body.get(), size);
  if (header.isProtected()) {
    const auto* key = reinterpret_cast<const uint8_t*>(password.data());
    KeyCipher(secrets.passwordState, key, password.size(), swapped);
    std::memcpy(secrets.keyBlock, header.keyBlock().data(), kKeyBlockSize);
    DecryptChained(secrets.passwordState, secrets.keyBlock, header.iv(), swapped);
    KeyCipher(secrets.bodyState, secrets.keyBlock, kKeyBlockSize, swapped);
    DecryptChained(secrets.bodyState, body, header.iv(), swapped);
    if (size >= sizeof kBodyHeadMark &&
        std::memcmp(body.data(), kBodyHeadMark, sizeof kBodyHeadMark) == 0)
      return 1;
    if (wrongPassword != nullptr) *wrongPassword = true;
    return 0;
  }

  KeyCipher(secrets.bodyState, header.keyBlock().data(), kKeyBlockSize, swapped);
  DecryptChained(secrets.bodyState, body, header.iv(), swapped);
  return 1;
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
  file.body.reset();
  file.size = 0;
  file.position = 0;
}

}  // namespace lx
