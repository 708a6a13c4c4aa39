// Our own writer of return files: the container that OpenReturnFile reads,
// around a decrypted body made elsewhere. Used by the tests and by
// `lximport pack`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lx {

struct ContainerOptions {
  // "DADA" magic and the byte-reversed cipher variant.
  bool swapped = false;
  // nullopt: unprotected; "" is a valid password (a key of length 0).
  std::optional<std::string> password;
  // 0: fresh randomness for the vector, the body key and the unread header
  // bytes; any other value gives the same bytes on every run and platform.
  uint64_t seed = 0;
};

// The whole file: header, then the body encrypted in chaining mode (a tail of
// fewer than 8 bytes stays plain). Empty when the body cannot be written so
// that the reader accepts it: an empty body, one too long for a 32-bit size,
// a protected body that does not begin 0xC0 0x45, or no memory.
std::vector<uint8_t> WriteReturnContainer(std::span<const uint8_t> body,
                                          const ContainerOptions& options);

}  // namespace lx
