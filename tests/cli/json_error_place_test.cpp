// Where a JSON text stops being JSON: the line and the column where the
// parser gave up, as an editor counts them, and nothing for JSON.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json_error_place.h"

namespace lx::clitest {
namespace {

TEST(JsonErrorPlaceTest, NamesTheLineAndColumnWhereTheTextStopsBeingJson) {
  struct Case {
    std::string text;
    std::optional<std::string> place;  // none: the text is JSON
  };
  const Case cases[] = {
      {R"({"a.ret": "one", "b.ret": "two"})", std::nullopt},
      {"{\n  \"a.ret\": \"one\"\n  \"b.ret\": \"two\"\n}", "line 3, column 9"},  // a comma missing
      {"{\"a.ret\": \"one\",}", "line 1, column 17"},                            // a comma too many
      {"{\"a.ret\": \"unterminated", "line 1, column 24"},                      // cut in a string
      {"{\r\n\"a.ret\": tru}", "line 2, column 13"},                            // a misspelt literal
      {"", "line 1, column 1"},
      {"{} {}", "line 1, column 4"},  // more after the end
  };
  for (const Case& c : cases) {
    const std::optional<cli::JsonPlace> place = cli::JsonErrorPlace(c.text);
    ASSERT_EQ(place.has_value(), c.place.has_value()) << c.text;
    if (place) {
      EXPECT_EQ(cli::PlaceText(*place), *c.place) << c.text;
    }
  }
}

}  // namespace
}  // namespace lx::clitest
