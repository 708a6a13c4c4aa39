// Fuzz target: a batch's passwords file (batch_passwords.h), as its text once
// the file has passed the permission check.
//
// The file is either refused with one message, or gives a book whose lookups
// never fail: every return key finds itself with its password, a return in a
// folder key finds that folder or a deeper entry, a return under no key finds
// the default exactly when there is one, and any path finds only one of the
// keys that could name it.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "batch_passwords.h"
#include "password_text.h"
#include "secret_text.h"

namespace {

using Json = nlohmann::json;
using lx::cli::PasswordBook;

// A key that Find may answer for the path: the path, its part from
// relativeStart, a folder of either ending in "/", or the default.
bool CouldName(std::string_view key, std::string_view path, std::size_t relativeStart) {
  if (key == "*") return true;
  const auto within = [&](std::string_view whole) {
    return key == whole || (key.size() < whole.size() && key.back() == '/' && whole.substr(0, key.size()) == key);
  };
  return within(path) || within(path.substr(relativeStart));
}

const PasswordBook::Match Checked(const PasswordBook& book, std::string_view path, std::size_t relativeStart,
                                  bool mustFind) {
  const auto match = book.Find(path, relativeStart);
  if (mustFind && !match) __builtin_trap();
  if (!match) return {};
  if (!CouldName(match->entry, path, relativeStart)) __builtin_trap();
  if (match->password.size() > lx::cli::SecretText::kMaxBytes) __builtin_trap();
  if (match->forFolder == (match->entry == path || match->entry == path.substr(relativeStart))) __builtin_trap();
  return *match;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string text = original;
  PasswordBook book;
  std::string error;
  if (!book.LoadText(text, "fuzz.json", error)) {
    // One message, naming the file, on one line.
    if (error.rfind("the passwords file fuzz.json ", 0) != 0) __builtin_trap();
    if (error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  if (!text.empty()) __builtin_trap();  // the text is wiped once read
  // The book is this object, read again without bounds.
  std::string utf8 = original;
  std::string ignored;
  if (!lx::cli::TextFileAsUtf8(utf8, ignored)) __builtin_trap();
  const Json document = Json::parse(utf8, nullptr, false);
  if (!document.is_object()) __builtin_trap();
  const bool hasDefault = document.contains("*");
  for (const auto& item : document.items()) {
    const std::string& key = item.key();
    std::string expected = item.value().get<std::string>();
    const auto bytes = lx::cli::MakePasswordBytes(expected.data(), expected.size(), lx::cli::PasswordForm::kText,
                                                  ignored);
    if (!bytes) __builtin_trap();
    expected.resize(*bytes);
    if (key.empty()) continue;
    if (key.back() == '/') {
      // A return in the folder, and one a folder deeper.
      for (const std::string name : {"\x01.ret", "\x01/\x01.ret"}) {
        const std::string path = key + name;
        if (document.contains(path)) continue;  // then it is a return's own key
        const auto match = Checked(book, path, 0, true);
        if (match.entry.size() < key.size() || !match.forFolder) __builtin_trap();
        if (match.entry == key && match.password != expected) __builtin_trap();
      }
      continue;
    }
    const auto match = Checked(book, key, 0, true);
    if (match.entry != key || match.forFolder || match.password != expected) __builtin_trap();
    // The same return under an INPUT folder, by its relative path.
    const std::string given = "\x02/" + key;
    const auto under = Checked(book, given, 2, true);
    if (under.forFolder) __builtin_trap();
  }
  // A path under no key finds the default exactly when there is one.
  const auto nowhere = book.Find("\x03/\x03.ret", 2);
  if (nowhere.has_value() != hasDefault) __builtin_trap();
  if (nowhere && nowhere->entry != "*") __builtin_trap();
  return 0;
}
