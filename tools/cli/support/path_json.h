// Paths in JSON, as people and their tools read them: a path that is valid
// UTF-8 is a JSON string of its characters. Any other keeps a readable form,
// with U+FFFD where bytes were invalid, and beside it, under the key with
// "Bytes" after it, the exact bytes in base64, so that no path is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

bool IsUtf8(std::string_view bytes);
// The text with each maximal invalid sequence replaced by U+FFFD.
std::string LossyUtf8(std::string_view bytes);

// Standard base64, padded.
std::string Base64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);

// object[key] = the readable form, and object[key + "Bytes"] = the exact
// bytes when they are not valid UTF-8.
template <class Json>
void PutPath(Json& object, const std::string& key, std::string_view path) {
  object[key] = LossyUtf8(path);
  if (!IsUtf8(path)) object[key + "Bytes"] = Base64(path);
}

// The path PutPath wrote: the exact bytes when given, else the text.
template <class Json>
std::optional<std::string> GetPath(const Json& object, const std::string& key) {
  const auto bytes = object.find(key + "Bytes");
  if (bytes != object.end()) return bytes->is_string() ? FromBase64(bytes->template get<std::string>()) : std::nullopt;
  const auto text = object.find(key);
  if (text == object.end() || !text->is_string()) return std::nullopt;
  return text->template get<std::string>();
}

}  // namespace lx::cli
