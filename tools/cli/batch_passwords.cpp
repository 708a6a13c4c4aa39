/*
 * Loads a private JSON file of paths and passwords into one flat buffer with a sorted index of
 * offsets, and finds passwords in it by binary search. Load checks the file's mode, reads and
 * parses the text, then copies each decoded password into the buffer, wiping the intermediate
 * copies on the way. Find relies on the order Load leaves in the index, and the views it returns
 * point into the buffer, so they must not outlive the book.
 */
#include "batch_passwords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "base/secure_wipe.h"
#include "byte_text.h"
#include "secret_text.h"

namespace lx::cli {
namespace {

using Json = nlohmann::json;

// Thousands of returns with a password each: well below this.
constexpr uint64_t kMaxPasswordsFileBytes = 64u << 20;

// The bytes are overwritten first, because clear alone only sets the length to zero and leaves the
// characters in memory.
void WipeString(std::string& text) {
  SecureWipe(text.data(), text.size());
  text.clear();
}

// Wipes every string the parsed document holds before it is freed.
void WipeDocument(Json& document) {
  if (!document.is_object()) return;
  for (auto& item : document.items()) {
    if (item.value().is_string()) WipeString(item.value().get_ref<std::string&>());
  }
}

}  // namespace

PasswordBook::~PasswordBook() { SecureWipe(secrets_.data(), secrets_.size()); }

bool PasswordBook::Load(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = "cannot read the passwords file " + path + ": " + std::strerror(errno);
    return false;
  }
  // The mask covers the permission bits of group and others: mode 0600 passes, while 0640 leaves
  // 040 and is refused.
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    error = "the passwords file " + path + " can be read or changed by others (mode " + mode +
            "); make it private with chmod 600 and try again";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, kMaxPasswordsFileBytes, text, error)) {
    WipeString(text);
    return false;
  }
  Json document = Json::parse(text, nullptr, false);
  WipeString(text);
  const auto refuse = [&](std::string why) {
    WipeDocument(document);
    error = "the passwords file " + path + " " + why;
    return false;
  };
  if (!document.is_object()) return refuse("is not a JSON object from return paths to passwords");

  // No password decodes to more bytes than its JSON text has: reserving the
  // file's size keeps the buffer from ever moving.
  secrets_.reserve(static_cast<size_t>(info.st_size));
  for (auto& item : document.items()) {
    const std::optional<std::string> key = Utf8ToBytes(item.key());
    if (!key) return refuse("has a path with a character above U+00FF: " + item.key());
    if (!item.value().is_string()) return refuse("gives no text as the password of " + item.key());
    std::optional<std::string> password = Utf8ToBytes(item.value().get_ref<const std::string&>());
    if (!password || password->size() > SecretText::kMaxBytes) {
      if (password) WipeString(*password);
      return refuse("gives a password with a character above U+00FF, or longer than " +
                    std::to_string(SecretText::kMaxBytes) + " bytes, for " + item.key());
    }
    // The offset is the buffer's size before the password is appended, so this must come before
    // the insert: passwords of 5 and 3 bytes get {0, 5} and {5, 3}.
    index_.push_back({*key, {secrets_.size(), password->size()}});
    secrets_.insert(secrets_.end(), password->begin(), password->end());
    WipeString(*password);
  }
  WipeDocument(document);
  std::sort(index_.begin(), index_.end());
  return true;
}

std::optional<std::string_view> PasswordBook::Find(std::string_view relative) const {
  const auto found = std::lower_bound(
      index_.begin(), index_.end(), relative,
      [](const auto& entry, std::string_view key) { return entry.first < key; });
  // lower_bound stops at the first path not below the key, which may be a different one, hence the
  // comparison.
  if (found == index_.end() || found->first != relative) return std::nullopt;
  return std::string_view(secrets_.data() + found->second.first, found->second.second);
}

}  // namespace lx::cli
