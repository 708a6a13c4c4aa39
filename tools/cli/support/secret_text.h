// A password held in one fixed buffer inside the holder, never copied or
// moved, and wiped when the holder goes away. The buffer never reallocates,
// so no stale copy is left behind in freed memory.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lx::cli {

class SecretText {
 public:
  // A password is a few bytes; a source larger than this is the wrong file.
  static constexpr size_t kMaxBytes = 4096;

  SecretText() = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { Clear(); }

  // Room for more bytes after the current ones (the terminating zero excluded).
  char* end() { return bytes_.data() + size_; }
  size_t room() const { return kMaxBytes - size_; }
  // Takes n bytes written at end(); n must not exceed room().
  void Grow(size_t n);
  // Makes the bytes read from a source the password's Windows-1252 bytes
  // (password_text.h); false, wiped, with the reason in error when they
  // cannot be.
  bool MakePasswordBytes(std::string& error);
  // Wipes every byte and empties the text.
  void Clear();

  const char* c_str() const { return bytes_.data(); }
  size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kMaxBytes + 1> bytes_{};  // always zero-terminated
  size_t size_ = 0;
};

}  // namespace lx::cli
