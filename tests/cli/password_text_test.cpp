// The one rule for a password's bytes: the text people give, in whatever form
// an editor, a shell or a terminal wrote it, becomes the Windows-1252 bytes
// the host keeps, or is refused by the character it cannot spell.
#include "password_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lx::cli {
namespace {

using namespace std::string_literals;

// "café-2005" as the host keeps it.
const std::string kCafe = "caf\xe9-2005";

// Writes the byte order mark, then two bytes for each code unit, so U+00E9 becomes E9 00 in
// little-endian order and 00 E9 in big-endian. Units are not checked: a surrogate pair goes out as
// its two halves, and a lone half goes out as it is, which the broken-input cases below depend on.
std::string Utf16(const std::u16string& text, bool little) {
  std::string bytes = little ? "\xff\xfe" : "\xfe\xff";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// What one conversion left behind: the result or its error, and the state of the buffer it worked
// in.
struct Converted {
  // None when the source was refused, which is not the same as an empty password.
  std::optional<std::string> bytes;
  std::string error;
  bool wiped = true;  // nothing of the source is left past the result
};

// The conversion happens inside the buffer it is given, so the source is taken by value and the
// caller's text survives for messages. The returned size says how many bytes at the front are the
// password.
Converted Convert(std::string source, PasswordForm form) {
  Converted out;
  const std::optional<size_t> size = MakePasswordBytes(source.data(), source.size(), form, out.error);
  // A refusal keeps nothing, so the check below then covers the whole buffer.
  const size_t kept = size.value_or(0);
  if (size) out.bytes = source.substr(0, kept);
  // The UTF-8 "café-2005" with CR LF is 12 bytes and its result 9, so the last 3 must be zero.
  // When nothing lies past the result, the search finds nothing and this holds too.
  out.wiped = source.find_first_not_of('\0', kept) == std::string::npos;
  return out;
}

TEST(PasswordTextTest, EveryFormOfTheTextGivesTheHostsBytes) {
  struct Case {
    const char* what;
    std::string source;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", "caf\xc3\xa9-2005", kCafe},
      {"UTF-8 with its byte order mark", "\xef\xbb\xbf" "caf\xc3\xa9-2005", kCafe},
      {"UTF-16 LE with its byte order mark (Notepad's Unicode)", Utf16(u"caf\u00e9-2005", true), kCafe},
      {"UTF-16 BE with its byte order mark", Utf16(u"caf\u00e9-2005", false), kCafe},
      {"Windows-1252 bytes, which are not UTF-8, as they are", kCafe, kCafe},
      {"a CR LF line end", "caf\xc3\xa9-2005\r\n", kCafe},
      {"a LF line end", "caf\xc3\xa9-2005\n", kCafe},
      {"UTF-16 with a CR LF line end", Utf16(u"caf\u00e9-2005\r\n", true), kCafe},
      {"Windows-1252 bytes with a line end", kCafe + "\r\n", kCafe},
      // cmd's `echo secret > FILE` writes the space before > too: it is part of the password.
      {"only one line end", "secret \r\n\r\n", "secret \r\n"},
      {"a lone CR is kept", "secret\r", "secret\r"},
      {"the code page's own letters above 0x7F", "\xe2\x82\xac\xc5\x92\xc5\xbe", "\x80\x8c\x9e"},
      {"an undefined byte's C1 control", "\xc2\x81", "\x81"},
      {"a UTF-8 overlong form is not UTF-8: bytes", "\xc0\xa9" "a", "\xc0\xa9" "a"},
      {"an encoded surrogate is not UTF-8: bytes", "\xed\xa0\x80", "\xed\xa0\x80"},
      {"an empty file", "", ""},
      {"only a line end: the empty password", "\r\n", ""},
      {"only a byte order mark", "\xef\xbb\xbf", ""},
  };
  for (const Case& c : cases) {
    const Converted out = Convert(c.source, PasswordForm::kSource);
    // The bytes are dereferenced next, so a refusal has to end the test here.
    ASSERT_TRUE(out.bytes) << c.what << ": " << out.error;
    EXPECT_EQ(*out.bytes, c.bytes) << c.what;
    EXPECT_TRUE(out.wiped) << c.what;
  }
}

// A refusal may quote the one character at fault but nothing else of the password, since the
// message can end up on a screen or in a log.
TEST(PasswordTextTest, TextTheHostCannotBeGivenIsRefusedByItsCharacter) {
  struct Case {
    const char* what;
    std::string source;
    std::string says;
  };
  // In UTF-16, U+1F511 is the pair D83D DD11; the row cut inside a pair holds only its first half.
  const Case cases[] = {
      {"a Greek letter", "\xce\xa9mega-2005", "outside Windows-1252, which the host's passwords are written in: "
                                              "\"\xce\xa9\" (U+03A9)"},
      {"beyond the basic plane, in UTF-8", "pw\xf0\x9f\x94\x91", "\"\xf0\x9f\x94\x91\" (U+1F511)"},
      {"beyond the basic plane, in UTF-16", Utf16(u"pw\U0001F511", true), "\"\xf0\x9f\x94\x91\" (U+1F511)"},
      {"a control character is named by its number alone", Utf16(u"a\u0085b", true), "written in: U+0085"},
      {"a UTF-16 source cut inside a pair", Utf16(u"pw\xd83d", true), "breaks off inside a character"},
      {"a UTF-16 source of an odd length", Utf16(u"pw", true) + "x", "breaks off inside a character"},
      {"a UTF-16 low surrogate alone", Utf16(u"\xdc00pw", false), "breaks off inside a character"},
  };
  for (const Case& c : cases) {
    const Converted out = Convert(c.source, PasswordForm::kSource);
    EXPECT_FALSE(out.bytes) << c.what;
    EXPECT_NE(out.error.find(c.says), std::string::npos) << c.what << ": " << out.error;
    // Every source but the control character's contains "pw" or "mega", so finding either in the
    // message means the password leaked into it.
    EXPECT_EQ(out.error.find("pw"), std::string::npos) << c.what << ": the rest is not shown";
    EXPECT_EQ(out.error.find("mega"), std::string::npos) << c.what << ": the rest is not shown";
    EXPECT_TRUE(out.wiped) << c.what;
  }
}

// A JSON string is already text: its line ends and a leading U+FEFF are
// characters of the password, not a file's marks.
TEST(PasswordTextTest, AStringThatIsTextIsTakenWhole) {
  EXPECT_EQ(Convert("caf\xc3\xa9-2005\n", PasswordForm::kText).bytes, kCafe + "\n");
  // As text, FF FE is no byte order mark; it is not UTF-8 either, so the bytes stay as they are.
  EXPECT_EQ(Convert("\xff\xfe" "a", PasswordForm::kText).bytes, "\xff\xfe" "a");
  // EF BB BF is valid UTF-8 for U+FEFF, which Windows-1252 lacks, so it is refused here, while a
  // source has it dropped as a mark.
  const Converted mark = Convert("\xef\xbb\xbf" "a", PasswordForm::kText);
  EXPECT_FALSE(mark.bytes);
  EXPECT_NE(mark.error.find("U+FEFF"), std::string::npos) << mark.error;
}

// Unlike a single password, a whole file keeps its line end: only the mark goes and the encoding
// changes.
TEST(PasswordTextTest, AFileOfPasswordsIsReadAsUtf8) {
  const std::string json = "{\"caf\xc3\xa9.ret\": \"caf\xc3\xa9-2005\"}\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> utf8;
  };
  const Case cases[] = {
      {"UTF-8", json, json},
      {"UTF-8 with its byte order mark", "\xef\xbb\xbf" + json, json},
      {"UTF-16 LE", Utf16(u"{\"caf\u00e9.ret\": \"caf\u00e9-2005\"}\r\n", true), json},
      {"UTF-16 BE", Utf16(u"{\"\U0001F511\": \"x\"}", false), "{\"\xf0\x9f\x94\x91\": \"x\"}"},
      {"not UTF-8: Windows-1252, as Notepad's ANSI", "{\"caf\xe9.ret\": \"\x80-\x81\"}",
       "{\"caf\xc3\xa9.ret\": \"\xe2\x82\xac-\xc2\x81\"}"},
      {"broken UTF-16", Utf16(u"{\"a\": \"\xd800\"}", true), std::nullopt},
  };
  for (const Case& c : cases) {
    // The text is rewritten in place, so each case works on a copy.
    std::string text = c.text;
    std::string error;
    const bool read = TextFileAsUtf8(text, error);
    EXPECT_EQ(read, c.utf8.has_value()) << c.what << ": " << error;
    if (read) {
      EXPECT_EQ(text, *c.utf8) << c.what;
    } else {
      // A failed read leaves no half-converted passwords behind.
      EXPECT_TRUE(text.empty()) << c.what;
      EXPECT_NE(error.find("breaks off inside a character"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace lx::cli
