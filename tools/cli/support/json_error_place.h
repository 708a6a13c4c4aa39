// Where a JSON text stops being JSON, as a person finds it in an editor: the
// line and the column of the character where the parser gave up (the end of
// a token that does not fit there, or the end of the text).
// Only the place is given: the parser's own message quotes the text it read
// last, which in a passwords file may be a password.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

struct JsonPlace {
  size_t line = 1;    // from 1
  size_t column = 1;  // from 1, in bytes
};

// The place of the first syntax error; none when the text is JSON.
std::optional<JsonPlace> JsonErrorPlace(std::string_view text);

// "line 3, column 14"
std::string PlaceText(const JsonPlace& place);

}  // namespace lx::cli
