/*
 * The parts of ByteStream that need no system calls of their own: move assignment and the
 * exact-size read built on ReadSome.
 */
#include "byte_stream.h"

#include <string>
#include <utility>

namespace lx::cli {

ByteStream& ByteStream::operator=(ByteStream&& other) noexcept {
  if (this != &other) {
    // Closes the old stream while owned_ still describes it; copying the new flag first could leak
    // or wrongly close it.
    Close();
    native_ = std::exchange(other.native_, kNone);
    owned_ = other.owned_;
    ahead_ = std::exchange(other.ahead_, nullptr);
  }
  return *this;
}

bool ByteStream::ReadExactly(void* data, size_t size) const {
  auto* at = static_cast<char*>(data);
  std::string ignored;
  while (size > 0) {
    const ptrdiff_t n = ReadSome(at, size, ignored);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace lx::cli
