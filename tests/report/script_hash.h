// The SHA-256 of a page's script in base64, as its Content-Security-Policy
// names it ('sha256-…'), for the tests that check a page allows its own script.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <string>

namespace lx::cli {

inline std::string Sha256Base64(const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
  std::array<unsigned char, 4 * EVP_MAX_MD_SIZE / 3 + 4> encoded{};
  const int length = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length));
}

}  // namespace lx::cli
