// The passwords of a batch (--passwords FILE): a JSON object from a return's
// path, relative to its INPUT folder, to its password, both byte strings whose
// code points 0 to 255 are the bytes. The file must be private to its owner.
// The passwords are held in one buffer that never reallocates and is wiped
// when the book goes away; the file's text and the parsed copies are wiped as
// soon as they are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lx::cli {

class PasswordBook {
 public:
  PasswordBook() = default;
  PasswordBook(const PasswordBook&) = delete;
  PasswordBook& operator=(const PasswordBook&) = delete;
  ~PasswordBook();

  // False with the reason (never containing a password) when the file is
  // readable or writable by others, or is not such an object.
  bool Load(const std::string& path, std::string& error);

  // The password for the return at this relative path, if the book has one.
  std::optional<std::string_view> Find(std::string_view relative) const;

 private:
  std::vector<char> secrets_;  // every password, one after another
  std::vector<std::pair<std::string, std::pair<size_t, size_t>>> index_;  // path: offset, size
};

}  // namespace lx::cli
