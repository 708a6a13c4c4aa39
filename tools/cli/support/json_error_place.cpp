#include "json_error_place.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace lx::cli {
namespace {

using Json = nlohmann::json;

// Takes every event and keeps nothing but where the parse failed.
class ErrorPlace : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // The position counts the characters read, the one the parser could not
  // take included. (The parser's last token is not used: it runs back over
  // earlier ones.)
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    failedAt = position > 0 ? position - 1 : 0;
    return false;
  }

  std::optional<size_t> failedAt;
};

}  // namespace

std::optional<JsonPlace> JsonErrorPlace(std::string_view text) {
  ErrorPlace sax;
  Json::sax_parse(text.begin(), text.end(), &sax);
  if (!sax.failedAt) return std::nullopt;
  const size_t at = std::min(*sax.failedAt, text.size());
  JsonPlace place;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

std::string PlaceText(const JsonPlace& place) {
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

}  // namespace lx::cli
