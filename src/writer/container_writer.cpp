/*
 * Builds a return container in one buffer: header first, then the body encrypted in place behind
 * it. A random body key encrypts the body and is itself stored in the header's key block,
 * encrypted under the password when there is one. Both encryptions start from the same vector,
 * taken from the header. A refused body and a thrown exception both come out as an empty vector.
 */
#include "writer/container_writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <random>

#include "base/secure_wipe.h"
#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace lx {

namespace {

// Bytes for the vector, the body key and the filler: from the system's
// random source, or from a fixed sequence (splitmix64) for a given seed.
class RandomBytes {
 public:
  // Throws when seed is 0 and the system's random source cannot be opened.
  explicit RandomBytes(uint64_t seed) : seed_(seed) {
    // Next picks its source by whether the device exists, not by seed_, since SplitMix changes
    // seed_ and may bring it to 0.
    if (seed_ == 0) device_.emplace();
  }

  uint8_t Next() {
    if (available_ == 0) {
      // A device draw gives 32 bits, so two make a word; the first is widened before the shift to
      // keep its bits.
      word_ = device_ ? uint64_t{(*device_)()} << 32 | (*device_)() : SplitMix();
      available_ = 8;
    }
    --available_;
    // Lowest byte first, by value and not by memory layout, so a seed gives the same bytes on
    // either byte order: 0x0807060504030201 yields 01, 02, up to 08.
    const auto byte = static_cast<uint8_t>(word_);
    word_ >>= 8;
    return byte;
  }

  void Fill(uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = Next();
  }

 private:
  uint64_t SplitMix() {
    uint64_t z = (seed_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  uint64_t seed_;
  std::optional<std::random_device> device_;
  uint64_t word_ = 0;
  int available_ = 0;
};

// The writer's secrets, wiped on every path out of it.
struct WriterSecrets {
  uint8_t bodyKey[kKeyBlockSize];
  CipherState bodyState;
  CipherState passwordState;
};

std::vector<uint8_t> Write(std::span<const uint8_t> body, const ContainerOptions& options,
                           WriterSecrets& secrets) {
  if (body.empty() || body.size() > kMaxBodySize) return {};
  const bool isProtected = options.password.has_value();
  // The size test comes first because std::equal reads the whole mark's length from the body.
  if (isProtected && (body.size() < sizeof kBodyHeadMark ||
                      !std::equal(kBodyHeadMark, kBodyHeadMark + sizeof kBodyHeadMark,
                                  body.begin())))
    return {};

  std::vector<uint8_t> out(kReturnHeaderSize + body.size());
  RandomBytes random(options.seed);
  // The fill covers the whole header, so it must precede the fields written over it. The order of
  // draws (header, any redraws, body key) fixes the bytes a seed gives.
  random.Fill(out.data(), kReturnHeaderSize);
  std::memcpy(out.data(), options.swapped ? kSwappedMagic : kPlainMagic, kMagicSize);
  // A random byte may happen to equal kProtectedMark, so an unprotected header draws again until
  // it differs.
  if (isProtected) {
    out[kProtectionOffset] = kProtectedMark;
  } else {
    while (out[kProtectionOffset] == kProtectedMark) out[kProtectionOffset] = random.Next();
  }
  const CipherIv iv(out.data() + kIvOffset, kCipherIvSize);

  random.Fill(secrets.bodyKey, kKeyBlockSize);
  uint8_t* keyBlock = out.data() + kKeyBlockOffset;
  // The header's copy is encrypted in place for a protected file, while the body cipher below
  // needs the plain key, hence two copies.
  std::memcpy(keyBlock, secrets.bodyKey, kKeyBlockSize);
  if (isProtected) {
    const std::string& password = *options.password;
    KeyCipher(secrets.passwordState, reinterpret_cast<const uint8_t*>(password.data()),
              password.size(), options.swapped);
    EncryptChained(secrets.passwordState, std::span<uint8_t>(keyBlock, kKeyBlockSize), iv,
                   options.swapped);
  }

  std::span<uint8_t> encrypted(out.data() + kReturnHeaderSize, body.size());
  std::copy(body.begin(), body.end(), encrypted.begin());
  KeyCipher(secrets.bodyState, secrets.bodyKey, kKeyBlockSize, options.swapped);
  EncryptChained(secrets.bodyState, encrypted, iv, options.swapped);
  return out;
}

}  // namespace

std::vector<uint8_t> WriteReturnContainer(std::span<const uint8_t> body,
                                          const ContainerOptions& options) {
  Wiped<WriterSecrets> secrets;
  try {
    return Write(body, options, secrets.get());
  } catch (const std::exception&) {
    // No memory for the file, or no system random source.
    return {};
  }
}

}  // namespace lx
