// The golden conversions: return files made by an independent writer, each
// converted by TTaxToLedgix in the built shared library (liblximport.so, or
// lximport.dll under Wine) over the recording fake host, with the case's
// password and refusals. The whole logged call sequence must equal the
// expected one, and the result code the expected code. The files are read
// where they lie; the test is skipped when they are absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fakehost/fake_host_control.h"
#include "lximport/lximport.h"
#include "platform/dynamic_library.h"
#include "returnfile/temp_files.h"

namespace lx::test {
namespace {

using Json = nlohmann::json;
using ConvertFn = uint16_t(LXIMPORT_CALL*)(const char*, const char*, const char*, const char*);

const std::string kGoldenDir = LX_GOLDEN_DIR;

// The name is also the stem of the case's files, such as name.ret and name.expected.jsonl. An
// empty name marks the placeholder that only skips.
struct GoldenCase {
  std::string name;
  std::optional<std::string> password;  // nullopt: none is passed
  std::string refuse;
  uint16_t code = 0;
};

// Test names and failure messages show the case by its name.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// A file that cannot be opened and one that is not JSON both give nullopt, so the caller cannot
// tell them apart.
std::optional<Json> ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    return Json::parse(in);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// Gives an empty list when cases.json cannot be read or is not an array. A missing key or a value
// of the wrong type inside an item is not caught here and throws.
std::vector<GoldenCase> LoadCases() {
  std::vector<GoldenCase> cases;
  const std::optional<Json> list = ReadJson(kGoldenDir + "/cases.json");
  if (!list || !list->is_array()) return cases;
  for (const Json& item : *list) {
    GoldenCase c;
    c.name = item.at("name").get<std::string>();
    // JSON null leaves the password unset and is later passed as a null pointer, while "" is
    // passed as an empty string.
    if (!item.at("password").is_null()) c.password = item.at("password").get<std::string>();
    c.refuse = item.at("refuse").get<std::string>();
    // The code is stored as hexadecimal text, with or without 0x: "0xFFFD" becomes 65533.
    c.code = static_cast<uint16_t>(std::stoul(item.at("code").get<std::string>(), nullptr, 16));
    cases.push_back(c);
  }
  return cases;
}

// One call, in the fields that are compared: the lxOpen path is not; values
// compare as doubles, texts as their bytes' hex (either case).
struct Call {
  std::string function;
  std::vector<int64_t> numbers;  // form/arg, form/parent/pcopy, line/copy
  double value = 0.0;
  std::string hex;

  // Doubles are compared exactly, which works because both sides go through the same strtod:
  // "1.50" equals "1.5". Fields a function does not use keep their defaults on both sides.
  bool operator==(const Call& other) const {
    return function == other.function && numbers == other.numbers && value == other.value &&
           hex == other.hex;
  }
};

// The order of the take calls fixes the order in numbers, which the comparison relies on. A
// function without a branch here is compared by name alone. Bad JSON or a missing field gives
// nullopt, which the test reports with the line's text.
std::optional<Call> ParseCall(const std::string& line) {
  Json json;
  try {
    json = Json::parse(line);
    Call call;
    call.function = json.at("f").get<std::string>();
    const auto take = [&](const char* key) { call.numbers.push_back(json.at(key).get<int64_t>()); };
    if (call.function == "lxBeginForm") {
      take("form");
      take("arg");
    } else if (call.function == "lxBeginChildForm") {
      take("form");
      take("parent");
      take("pcopy");
    } else if (call.function == "lxWriteNum") {
      take("line");
      take("copy");
      call.value = std::strtod(json.at("value").get<std::string>().c_str(), nullptr);
    } else if (call.function == "lxWriteStr") {
      take("line");
      take("copy");
      call.hex = json.at("hex").get<std::string>();
      // The cast to unsigned char is needed because tolower is undefined for negative char values.
      for (char& c : call.hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return call;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// A file that cannot be opened gives an empty list. Blank lines are dropped, so positions count
// calls, not lines of the file.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // The carriage return goes first, so that a line holding nothing else also counts as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Codes are compared as text so that a failure shows 0xFFFD and not 65533.
std::string Hex(uint16_t code) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << code;
  return text.str();
}

// The library is loaded once for all cases. If loading or the lookup fails, convert_ stays null
// and every case with a name fails on its own check.
class GoldenTest : public ::testing::TestWithParam<GoldenCase> {
 protected:
  static void SetUpTestSuite() {
    library_ = new DynamicLibrary;
    if (library_->Load(LX_LIBRARY_PATH)) {
      convert_ = reinterpret_cast<ConvertFn>(library_->Find("TTaxToLedgix"));
    }
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
    // The pointer was found through the library just deleted, so it must not outlive it.
    convert_ = nullptr;
  }

  static DynamicLibrary* library_;
  static ConvertFn convert_;
};

DynamicLibrary* GoldenTest::library_ = nullptr;
ConvertFn GoldenTest::convert_ = nullptr;

TEST_P(GoldenTest, CallSequenceAndResultCode) {
  const GoldenCase& c = GetParam();
  // This comes before the library check, so absent golden files give a skip even where the library
  // cannot be loaded.
  if (c.name.empty()) GTEST_SKIP() << "no golden files at " << kGoldenDir;
  ASSERT_NE(convert_, nullptr) << "TTaxToLedgix not found in " << LX_LIBRARY_PATH;

  TempFolder folder;
  const std::string log = folder.PathOf(c.name + ".log.jsonl");
  const std::string output = folder.PathOf(c.name + ".out");
  const std::string returnPath = kGoldenDir + "/" + c.name + ".ret";
  uint16_t code = 0;
  {
    // The session lives only for this block: it is set up before the conversion and has ended
    // before the log is read.
    const FakeHostSession session(log, c.refuse);
    code = convert_(returnPath.c_str(), output.c_str(), c.password ? c.password->c_str() : nullptr,
                    FakeHostPath().c_str());
  }
  // A wrong code does not stop the test, so the first differing call is still shown.
  EXPECT_EQ(Hex(code), Hex(c.code)) << c.name << ": result code";

  const std::vector<std::string> expected = ReadLines(kGoldenDir + "/" + c.name + ".expected.jsonl");
  const std::vector<std::string> actual = ReadLines(log);
  // Without this check, an empty expected file and an empty log would pass as equal.
  ASSERT_FALSE(expected.empty()) << c.name << ".expected.jsonl is missing or empty";
  const size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; ++i) {
    const std::optional<Call> want = ParseCall(expected[i]);
    const std::optional<Call> got = ParseCall(actual[i]);
    ASSERT_TRUE(want.has_value()) << c.name << ".expected.jsonl line " << i + 1 << ": " << expected[i];
    ASSERT_TRUE(got.has_value()) << c.name << " log line " << i + 1 << ": " << actual[i];
    ASSERT_TRUE(*want == *got) << c.name << ": first difference at call " << i + 1 << " of "
                               << expected.size() << "\n  expected: " << expected[i]
                               << "\n  actual:   " << actual[i];
  }
  // With 10 calls expected and 8 made, common is 8 and the message shows expected[8], the ninth
  // call. The message is built only on failure, when the longer list does have an entry at common.
  ASSERT_EQ(actual.size(), expected.size())
      << c.name << ": the calls agree up to call " << common << ", then "
      << (actual.size() > expected.size() ? "the conversion makes more: " + actual[common]
                                          : "the conversion stops before: " + expected[common]);
}

// A default case keeps one test in the report when no cases are found, where an empty list would
// give none.
std::vector<GoldenCase> CasesOrPlaceholder() {
  std::vector<GoldenCase> cases = LoadCases();
  if (cases.empty()) cases.emplace_back();  // one skipped test says why
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest, ::testing::ValuesIn(CasesOrPlaceholder()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           // GoogleTest needs a unique, non-empty name of letters, digits or
                           // underscores, so the names in cases.json must keep to that.
                           return param.param.name.empty() ? std::string("absent") : param.param.name;
                         });

}  // namespace
}  // namespace lx::test
