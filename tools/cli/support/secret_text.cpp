/*
 * Tracks the length of a password written straight into a fixed buffer, converts it in place and
 * wipes it.
 */
#include "secret_text.h"

#include <optional>

#include "base/secure_wipe.h"
#include "password_text.h"

namespace lx::cli {

void SecretText::Grow(size_t n) {
  // A count above room() is cut to it, so the zero lands at index kMaxBytes at most.
  size_ += n <= room() ? n : room();
  bytes_[size_] = '\0';
}

bool SecretText::MakePasswordBytes(std::string& error) {
  const std::optional<size_t> size = lx::cli::MakePasswordBytes(bytes_.data(), size_, PasswordForm::kSource, error);
  size_ = size.value_or(0);
  return size.has_value();
}

void SecretText::Clear() {
  SecureWipe(bytes_.data(), bytes_.size());
  size_ = 0;
}

}  // namespace lx::cli
