/*
 * Keeps the text's length and its terminating zero in step as bytes are appended, trimmed or
 * wiped.
 */
#include "secret_text.h"

#include "base/secure_wipe.h"

namespace lx::cli {

void SecretText::Grow(size_t n) {
  // Capped at room(), so the zero lands within the array.
  size_ += n <= room() ? n : room();
  bytes_[size_] = '\0';
}

void SecretText::StripLineEnd() {
  if (size_ > 0 && bytes_[size_ - 1] == '\n') {
    bytes_[--size_] = '\0';
    if (size_ > 0 && bytes_[size_ - 1] == '\r') bytes_[--size_] = '\0';
  }
}

void SecretText::Clear() {
  SecureWipe(bytes_.data(), bytes_.size());
  size_ = 0;
}

}  // namespace lx::cli
