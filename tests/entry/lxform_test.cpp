// The reference form-writing library, loaded as the entry point loads a host
// library: its JSON document byte for byte, its refusals, and its atomic
// replacement of the output path.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "returnfile/temp_files.h"
#include "target/target_binding.h"

namespace lx::test {
namespace {

// Binary mode keeps line endings as the library wrote them, so comparisons are byte for byte on
// Windows too. A file that cannot be opened reads as an empty string, not as a failure.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Folders are listed along with files. The order of a directory listing is unspecified, so a
// comparison with more than one expected name would need sorting first.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// The code points of a UTF-8 text; empty with valid false when it is not
// well-formed UTF-8 (overlong forms, surrogates and stray bytes included).
struct Decoded {
  bool valid = true;
  std::vector<char32_t> codePoints;
};

Decoded DecodeUtf8(const std::string& text) {
  Decoded decoded;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the sequence length: 0xE2 has the high bits 1110 and so starts
    // three bytes. A continuation byte such as 0x80 matches no pattern and gets 0, which is
    // refused below.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                     : (lead >> 3) == 0x1E ? 4 : 0;
    // Checking the whole sequence against the end here keeps the reads of text[i + k] below inside
    // the text.
    if (length == 0 || i + length > text.size()) return {false, {}};
    // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return {false, {}};
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C1 81 decodes to
    // 0x41, below 0x80, so it is refused as overlong.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {false, {}};
    decoded.codePoints.push_back(c);
    i += length;
  }
  return decoded;
}

// The value of the first JSON string after `"text":` with its escapes
// undone (the library writes only \", \\ and \u00XX).
std::string FirstText(const std::string& json) {
  const std::string key = "\"text\":\"";
  std::size_t i = json.find(key);
  if (i == std::string::npos) return {};
  std::string out;
  // Only an unescaped quote ends the text; an escaped one is consumed together with its backslash
  // in the branches below.
  for (i += key.size(); i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\') {
      out.push_back(json[i]);
    } else if (json[i + 1] == 'u') {
      // The four hex digits become a single byte, which is right for values below 0x80; a higher
      // one would be a lone byte and not UTF-8. Adding 5 here and 1 in the loop header steps over
      // all six characters of the escape.
      out.push_back(static_cast<char>(std::stoi(json.substr(i + 2, 4), nullptr, 16)));
      i += 5;
    } else {
      out.push_back(json[++i]);
    }
  }
  return out;
}

class LxformTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture, and so its own load of the library and its own folder. A fatal
  // failure here keeps the test body from running with unbound functions.
  void SetUp() override {
    ASSERT_TRUE(library_.Load(LX_LXFORM_PATH));
    ASSERT_TRUE(BindTargetApi(library_, api_));
  }

  // The document of a return with one form holding the writes that `write` makes.
  template <typename Write>
  std::string OneForm(Write write) {
    // EXPECT is used throughout because the ASSERT macros cannot return from a function with a
    // result. The file is read after lxClose, since the output path is not replaced before that.
    EXPECT_EQ(api_.lxOpen(output_.c_str()), 1);
    EXPECT_EQ(api_.lxBeginForm(1, 0), 1);
    write();
    EXPECT_EQ(api_.lxEndForm(), 1);
    EXPECT_EQ(api_.lxClose(), 1);
    return ReadText(output_);
  }

  // The order matters: output_ is initialised from folder_, and members are destroyed in reverse,
  // so library_ goes before the folder it writes to.
  TempFolder folder_;
  std::string output_ = folder_.PathOf("out.json");
  DynamicLibrary library_;
  TargetApi api_;
};

TEST_F(LxformTest, WritesEveryInstanceInTheOrderBegun) {
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  EXPECT_EQ(api_.lxBeginForm(52, 0), 1);
  EXPECT_EQ(api_.lxWriteNum(123.45, 455, 1), 1);
  EXPECT_EQ(api_.lxWriteStr("12-3", 464, 1), 1);
  EXPECT_EQ(api_.lxEndForm(), 1);
  // Begun and never ended: accepted, and marked so when the next one begins.
  EXPECT_EQ(api_.lxBeginForm(170, 1), 1);
  // 65535 must come out unsigned, as the largest 16-bit copy number and not as -1.
  EXPECT_EQ(api_.lxWriteNum(-250, 10, 65535), 1);
  // A child form is recorded with a "parent" object, here form 7 copy 2, in the place where other
  // forms have "arg".
  EXPECT_EQ(api_.lxBeginChildForm(31, 7, 2), 1);
  EXPECT_EQ(api_.lxWriteStr("X", 5, 1), 1);
  EXPECT_EQ(api_.lxEndForm(), 1);
  EXPECT_EQ(api_.lxBeginForm(9, 0), 1);
  EXPECT_EQ(api_.lxEndForm(), 1);
  EXPECT_EQ(api_.lxClose(), 1);
  EXPECT_EQ(ReadText(output_),
            "{\"forms\":[\n"
            "{\"form\":52,\"arg\":0,\"ended\":true,\"writes\":["
            "{\"line\":455,\"copy\":1,\"number\":123.45},"
            "{\"line\":464,\"copy\":1,\"text\":\"12-3\"}]},\n"
            "{\"form\":170,\"arg\":1,\"ended\":false,\"writes\":["
            "{\"line\":10,\"copy\":65535,\"number\":-250}]},\n"
            "{\"form\":31,\"parent\":{\"form\":7,\"copy\":2},\"ended\":true,\"writes\":["
            "{\"line\":5,\"copy\":1,\"text\":\"X\"}]},\n"
            "{\"form\":9,\"arg\":0,\"ended\":true,\"writes\":[]}\n"
            "]}\n");
}

TEST_F(LxformTest, AnEmptyReturnIsAnEmptyList) {
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  EXPECT_EQ(api_.lxClose(), 1);
  EXPECT_EQ(ReadText(output_), "{\"forms\":[\n]}\n");
}

// Shortest texts that read back exactly, the same on every platform; JSON has
// no non-finite numbers, so those are strings.
TEST_F(LxformTest, NumbersInTheirShortestExactForm) {
  const struct {
    double value;
    const char* json;
  } cases[] = {
      {0.1, "0.1"},
      {123.45, "123.45"},
      {-250.0, "-250"},
      {-0.0, "-0"},
      {2147483647.0 / 100.0, "21474836.47"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.0001, "1e-04"},
      {1e21, "1e+21"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "\"NaN\""},
      {std::numeric_limits<double>::infinity(), "\"Infinity\""},
      {-std::numeric_limits<double>::infinity(), "\"-Infinity\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string json = OneForm([&] { EXPECT_EQ(api_.lxWriteNum(c.value, 3, 1), 1); });
    // The closing brace is part of the search, so a longer number cannot pass: "-250.0" does not
    // match "-250}".
    EXPECT_NE(json.find(std::string("{\"line\":3,\"copy\":1,\"number\":") + c.json + "}"),
              std::string::npos)
        << json;
  }
}

TEST_F(LxformTest, TextsAreValidUtf8AndLoseNoByte) {
  std::string every;
  // Zero is left out because it ends a C string. Byte b therefore stands at index b - 1.
  for (int byte = 1; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::string json = OneForm([&] { EXPECT_EQ(api_.lxWriteStr(every.c_str(), 1, 1), 1); });

  const Decoded document = DecodeUtf8(json);
  ASSERT_TRUE(document.valid);
  for (const char32_t c : document.codePoints)
    EXPECT_TRUE(c == U'\n' || c >= 0x20) << "raw control character " << static_cast<int>(c);

  const Decoded text = DecodeUtf8(FirstText(json));
  ASSERT_TRUE(text.valid);
  ASSERT_EQ(text.codePoints.size(), every.size());
  // 255 different characters for 255 different bytes mean the mapping is one to one, so the
  // original byte can be told from the character.
  EXPECT_EQ(std::set<char32_t>(text.codePoints.begin(), text.codePoints.end()).size(), 255u)
      << "two bytes share a character";
  // The anchors follow Windows-1252: 0x80 is the euro sign, U+20AC. The five bytes that code page
  // leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, keep their own value as code point.
  const struct {
    uint8_t byte;
    char32_t codePoint;
  } anchors[] = {
      {0x01, 0x01},   {0x22, 0x22},   {0x41, 0x41},   {0x5C, 0x5C},   {0x7F, 0x7F},
      {0x80, 0x20AC}, {0x81, 0x81},   {0x8A, 0x0160}, {0x8D, 0x8D},   {0x8F, 0x8F},
      {0x90, 0x90},   {0x93, 0x201C}, {0x9D, 0x9D},   {0x9F, 0x0178}, {0xA0, 0xA0},
      {0xE9, 0xE9},   {0xFF, 0xFF},
  };
  for (const auto& a : anchors)
    EXPECT_EQ(text.codePoints[a.byte - 1], a.codePoint) << "byte " << int{a.byte};
  EXPECT_NE(json.find("\\u0001"), std::string::npos);
  EXPECT_NE(json.find("\\u001f"), std::string::npos);
  // Looked up in the raw document, because FirstText has undone the escapes. The neighbours come
  // from the byte order: 0x21, 0x22, 0x23 give an escaped quote between ! and #.
  EXPECT_NE(json.find("!\\\"#"), std::string::npos);
  EXPECT_NE(json.find("[\\\\]"), std::string::npos);
}

TEST_F(LxformTest, RefusesWhatItCannotTake) {
  const std::string noFolder = folder_.PathOf("no-such-folder/out.json");
  EXPECT_EQ(api_.lxOpen(noFolder.c_str()), 0);
  EXPECT_EQ(api_.lxOpen(folder_.PathOf("").c_str()), 0) << "a folder's own name";
  EXPECT_EQ(api_.lxOpen(nullptr), 0);
  EXPECT_EQ(api_.lxOpen(""), 0);
  // Nothing is open yet.
  EXPECT_EQ(api_.lxBeginForm(1, 0), 0);
  EXPECT_EQ(api_.lxClose(), 0);

  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  // The refused second open must not disturb the first: the calls that follow still reach output_,
  // and second.json is never created.
  EXPECT_EQ(api_.lxOpen(folder_.PathOf("second.json").c_str()), 0) << "one return at a time";
  EXPECT_EQ(api_.lxEndForm(), 0);
  EXPECT_EQ(api_.lxWriteNum(1, 1, 1), 0);
  EXPECT_EQ(api_.lxWriteStr("a", 1, 1), 0);
  EXPECT_EQ(api_.lxBeginForm(1, 0), 1);
  // A null text is refused without harming the form, which can still be ended and shows an empty
  // list of writes.
  EXPECT_EQ(api_.lxWriteStr(nullptr, 1, 1), 0);
  EXPECT_EQ(api_.lxEndForm(), 1);
  EXPECT_EQ(api_.lxEndForm(), 0);
  EXPECT_EQ(api_.lxWriteNum(1, 1, 1), 0);
  EXPECT_EQ(api_.lxClose(), 1);
  EXPECT_EQ(ReadText(output_), "{\"forms\":[\n{\"form\":1,\"arg\":0,\"ended\":true,\"writes\":[]}\n]}\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.PathOf("second.json")));
}

// A host may give any path: a link is followed and stays, and what a file
// must not replace is refused at the open, so the conversion answers 0xFFFE.
TEST_F(LxformTest, FollowsALinkAndNeverReplacesADevice) {
#if defined(_WIN32)
  // Windows reserves these names even with an extension, so nul.json is still the device.
  for (const char* device : {"NUL", "CON", "nul.json", "COM1.json"}) {
    EXPECT_EQ(api_.lxOpen(device), 0) << device;
  }
#else
  folder_.Write("target.json", {'o', 'l', 'd'});
  // The relative target is resolved from the link's own folder, so the link leads to the
  // target.json written above.
  std::filesystem::create_symlink("target.json", folder_.PathOf("link.json"));
  const std::string link = folder_.PathOf("link.json");
  ASSERT_EQ(api_.lxOpen(link.c_str()), 1);
  EXPECT_EQ(api_.lxClose(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(folder_.PathOf("target.json")), "{\"forms\":[\n]}\n");

  std::filesystem::create_symlink("gone.json", folder_.PathOf("dangling.json"));
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so the refusal
  // must also come without blocking.
  ASSERT_EQ(mkfifo(folder_.PathOf("fifo").c_str(), 0644), 0);
  for (const std::string& refused :
       {folder_.PathOf("dangling.json"), folder_.PathOf("fifo"), std::string("/dev/null")}) {
    EXPECT_EQ(api_.lxOpen(refused.c_str()), 0) << refused;
  }
  // A refusal must leave the path itself alone: each is still the kind of object it was before.
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.PathOf("dangling.json")));
  EXPECT_TRUE(std::filesystem::is_fifo(folder_.PathOf("fifo")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
#endif
}

TEST_F(LxformTest, ReplacesTheOutputOnlyAtClose) {
  folder_.Write("out.json", {'o', 'l', 'd'});
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  EXPECT_EQ(api_.lxBeginForm(1, 0), 1);
  // Read while the return is open: the old content must still be there after a form has begun.
  EXPECT_EQ(ReadText(output_), "old");
  EXPECT_EQ(api_.lxClose(), 1);
  // Closing with a form still begun is accepted, and the form is marked "ended":false.
  EXPECT_EQ(ReadText(output_), "{\"forms\":[\n{\"form\":1,\"arg\":0,\"ended\":false,\"writes\":[]}\n]}\n");
  EXPECT_EQ(FolderNames(folder_.PathOf("")), std::vector<std::string>{"out.json"})
      << "no temporary file is left";

  // A second return after the first was closed.
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  EXPECT_EQ(api_.lxClose(), 1);
  EXPECT_EQ(ReadText(output_), "{\"forms\":[\n]}\n");
}

TEST_F(LxformTest, AReturnNeverClosedLeavesThePathAsItWas) {
  folder_.Write("out.json", {'o', 'l', 'd'});
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  EXPECT_EQ(api_.lxBeginForm(1, 0), 1);
  // Unloading without lxClose drops the return, and the listing below shows that no temporary file
  // outlives it. The functions in api_ must not be called after this.
  library_.Unload();
  EXPECT_EQ(ReadText(output_), "old");
  EXPECT_EQ(FolderNames(folder_.PathOf("")), std::vector<std::string>{"out.json"});
}

TEST_F(LxformTest, AFailedCloseKeepsNoTemporaryFile) {
  ASSERT_EQ(api_.lxOpen(output_.c_str()), 1);
  // The path turns into a folder before the close: the document cannot take its place.
  std::filesystem::create_directory(output_);
  EXPECT_EQ(api_.lxClose(), 0);
  // The one name left is the folder made above, so the failed close removed its own temporary
  // file.
  EXPECT_EQ(FolderNames(folder_.PathOf("")), std::vector<std::string>{"out.json"});
  EXPECT_TRUE(std::filesystem::is_directory(output_));
  // A failed close still ends the return, so it cannot be continued or closed again.
  EXPECT_EQ(api_.lxBeginForm(1, 0), 0) << "the return is no longer open";
}

}  // namespace
}  // namespace lx::test
