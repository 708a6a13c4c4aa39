// The passwords of a batch (--passwords FILE): a JSON object, in UTF-8, in
// UTF-16 with its byte order mark (Notepad's "Unicode") or, when it is not
// UTF-8, in Windows-1252 (password_text.h), whose keys name
// returns, by their path relative to their INPUT or by their path as given
// (the INPUT first), or folders of them, ending in "/", and whose values are
// the passwords. A return takes the entry that names it most closely: its own
// path, else its deepest folder, else the default "*". Keys compare with
// paths as the system compares them: on Windows "\\" is a separator too
// and case does not count. The passwords are held
// as the Windows-1252 bytes the host passes (password_text.h), in one buffer
// that never reallocates and is wiped when the book goes away; the file's
// text and the parsed copies are wiped as soon as they are read. The file
// must be private to its owner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_files.h"

namespace lx::cli {

class PasswordBook {
 public:
  struct Match {
    std::string_view password;
    std::string_view entry;  // its key
    bool forFolder = false;  // a folder's entry or the default, not the return's own
  };

  PasswordBook() = default;
  PasswordBook(const PasswordBook&) = delete;
  PasswordBook& operator=(const PasswordBook&) = delete;
  ~PasswordBook();

  // False with the reason (never containing a password) when the file is
  // readable or writable by others, is not such an object, or gives a
  // password that Windows-1252 cannot spell.
  bool Load(const std::string& path, std::string& error);
  // The same for a file's text already read, named `name` in the reason;
  // wipes the text. Only for text whose file has passed Load's checks.
  bool LoadText(std::string& text, const std::string& name, std::string& error);

  // The entry for the file at this path as given, whose part from
  // relativeStart on is its path relative to its INPUT.
  std::optional<Match> Find(std::string_view path, size_t relativeStart) const;
  std::optional<Match> Find(const BatchTree& tree, const BatchFile& file) const;

  // The keys that apply to no return of the tree, in order.
  std::vector<std::string> Unmatched(const BatchTree& tree) const;

 private:
  struct Entry {
    std::string key;       // as the file writes it
    std::string compared;  // as this system compares paths (ComparedPathText)
    size_t offset;  // of the password in secrets_
    size_t size;
  };
  const Entry* Lookup(std::string_view key) const;

  std::vector<char> secrets_;  // every password, one after another
  std::vector<Entry> entries_;  // by key
};

}  // namespace lx::cli
