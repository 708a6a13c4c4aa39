// Paths in JSON: text where the bytes are UTF-8, U+FFFD for each maximal
// invalid part (as Python's "replace" gives), and the exact bytes in base64.
#include "path_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lx::cli {
namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(PathJson, EachMaximalInvalidPartBecomesOneReplacement) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"in/Jos\xC3\xA9/\xE6\x9D\x8E.ret", "in/Jos\xC3\xA9/\xE6\x9D\x8E.ret"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},    // four bytes
      {"caf\xE9.ret", "caf" + kBad + ".ret"},       // a Latin-1 byte
      {"a\xE6\x9D", "a" + kBad},                    // cut short: one part
      {"\xE6\x9Dz", kBad + "z"},
      {"\xC0\xAF", kBad + kBad},                    // overlong: no lead byte
      {"\xE0\x80\xAF", kBad + kBad + kBad},
      {"\xED\xA0\x80", kBad + kBad + kBad},         // a surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // above U+10FFFF
      {"\x80\xBF", kBad + kBad},                    // lone continuations
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LossyUtf8(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(IsUtf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(PathJson, Base64RoundTripsAndRefusesWhatIsNotIt) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xE9\x01", "/+kB"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(Base64(bytes), text);
    EXPECT_EQ(FromBase64(text), bytes) << text;
  }
  for (const char* bad : {"Zg=", "Zg=a", "=Zg=", "Z===", "Zm9v!A==", "Zg==Zg=="}) {
    EXPECT_EQ(FromBase64(bad), std::nullopt) << bad;
  }
}

TEST(PathJson, TheExactBytesStandBesideOnlyAnInvalidName) {
  for (const std::string path : {"in/M\xC3\xBCller.ret", "in/caf\xE9.ret"}) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    PutPath(line, "input", path);
    EXPECT_EQ(line.contains("inputBytes"), !IsUtf8(path)) << line;
    const nlohmann::ordered_json read = nlohmann::ordered_json::parse(line.dump());
    EXPECT_EQ(GetPath(read, "input"), path);
  }
}

}  // namespace
}  // namespace lx::cli
