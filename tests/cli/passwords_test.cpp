// One rule for passwords in every command and from every source: a return
// that the host protected with "café-2005" (its Windows-1252 bytes) opens
// with that text from a file, the standard input or the terminal, whatever
// form the text takes, and text the host cannot be given is refused.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {
namespace {

using namespace std::string_literals;

const std::string kUtf8 = "caf\xc3\xa9-2005";
const std::string kWindows1252 = "caf\xe9-2005";
const std::string kUtf16 = "\xff\xfe" "c\0a\0f\0\xe9\0-\0" "2\0" "0\0" "0\0" "5\0"s;

class PasswordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's bytes, as they are: a file that is not UTF-8.
    WriteFile(Path("host-bytes.pw"), kWindows1252);
    ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", cafe_, "--password-file", Path("host-bytes.pw")}).status, 0);
  }
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  std::string File(const std::string& name, const std::string& bytes) {
    WriteFile(Path(name), bytes);
    return Path(name);
  }

  test::TempFolder folder_;
  const std::string cafe_ = Path("cafe.ret");
};

TEST_F(PasswordsTest, EveryCommandTakesTheTextFromEverySource) {
  const std::string utf8 = File("utf8.pw", kUtf8 + "\n");
  const std::string bom = File("bom.pw", "\xef\xbb\xbf" + kUtf8);
  const std::string utf16 = File("utf16.pw", kUtf16 + "\r\0\n\0"s);
  const std::string crlf = File("crlf.pw", kUtf8 + "\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;  // given on the standard input
    bool onTerminal;
  };
  const Case cases[] = {
      {{"convert", cafe_, "-o", Path("c1.json"), "--password-file", utf16}, "", false},
      {{"convert", cafe_, "-o", Path("c2.json"), "--password-stdin"}, kUtf8 + "\r\n", false},
      {{"convert", cafe_, "-o", Path("c3.json")}, "", true},
      {{"report", cafe_, "-o", Path("r1.html"), "--password-file", bom}, "", false},
      {{"report", cafe_, "-o", Path("r2.json"), "--password-stdin"}, "\xef\xbb\xbf" + kUtf8, false},
      {{"report", cafe_, "-o", Path("r3.html")}, "", true},
      {{"inspect", cafe_, "--password-file", crlf}, "", false},
      {{"inspect", cafe_, "--password-stdin"}, kUtf16, false},
      {{"inspect", cafe_}, "", true},
      {{"unpack", cafe_, "--password-file", utf8}, "", false},
      {{"unpack", cafe_}, "", true},
  };
  for (const Case& c : cases) {
    const std::string line = c.args[0] + (c.onTerminal ? " on the terminal" : " " + c.args.back());
    if (c.onTerminal) {
      const TerminalRun run = RunOnTerminal(c.args, {kUtf8 + "\n"});
      EXPECT_EQ(run.status, 0) << line << "\n" << run.screen;
      EXPECT_EQ(run.screen.find("wrong"), std::string::npos) << line << "\n" << run.screen;
    } else {
      const CliRun run = RunCli(c.args, c.stdinText);
      EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
    }
  }
}

// pack makes the same bytes of the same text: a return it protects with the
// UTF-8 text opens with the host's bytes given as they are.
TEST_F(PasswordsTest, PackProtectsWithTheHostsBytes) {
  const std::string file = Path("packed.ret");
  ASSERT_EQ(RunCli({"pack", LX_SAMPLE_JSON, "-o", file, "--password-file", File("u.pw", kUtf8 + "\r\n")}).status, 0);
  const CliRun run = RunCli({"convert", file, "-o", Path("p.json"), "--password-file", Path("host-bytes.pw")});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The batch's passwords file as Notepad saves it: "Unicode" (UTF-16 LE with
// its byte order mark), UTF-8 with its mark, and "ANSI" (Windows-1252).
TEST_F(PasswordsTest, ABatchPasswordsFileAsNotepadSavesIt) {
  const std::string json = "{\"cafe.ret\": \"" + kUtf8 + "\"}";
  std::string utf16 = "\xff\xfe";
  for (const char c : "{\"cafe.ret\": \"caf"s) utf16 += std::string{c, '\0'};
  utf16 += "\xe9\0-\0" "2\0" "0\0" "0\0" "5\0\"\0}\0\r\0\n\0"s;
  const std::string ansi = "{\"cafe.ret\": \"" + kWindows1252 + "\"}";
  for (const auto& [name, text] : {std::pair{"utf16.json", utf16}, std::pair{"bom.json", "\xef\xbb\xbf" + json},
                                   std::pair{"ansi.json", ansi}}) {
    const std::string passwords = File(name, text);
    ::chmod(passwords.c_str(), 0600);
    const std::string results = Path(std::string(name) + ".jsonl");
    const CliRun run = RunCli({"batch", cafe_, "-o", Path(std::string("out-") + name), "--passwords", passwords,
                               "--results", results});
    EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
    // The return's line, after the batch's own record.
    const std::string lines = ReadFile(results);
    const size_t last = lines.rfind('\n', lines.size() - 2);
    const auto line = nlohmann::json::parse(lines.substr(last == std::string::npos ? 0 : last + 1), nullptr, false);
    EXPECT_EQ(line.value("status", ""), "converted") << name << ReadFile(results);
  }
}

TEST_F(PasswordsTest, TextTheHostCannotBeGivenIsRefusedNamingTheCharacter) {
  const std::string secret = "\xce\xa9mega-never-shown";
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string says;
  };
  const Case cases[] = {
      {{"convert", cafe_, "-o", Path("x1.json"), "--password-file", File("greek.pw", secret)}, "",
       "lximport convert: the password in " + Path("greek.pw") +
           " has a character outside Windows-1252, which the host's passwords are written in: \"\xce\xa9\" "
           "(U+03A9)\n"},
      {{"report", cafe_, "-o", Path("x2.html"), "--password-stdin"}, secret,
       "lximport report: the password on the standard input has a character outside Windows-1252"},
      {{"pack", LX_SAMPLE_JSON, "-o", Path("x3.ret"), "--password-file", Path("greek.pw")}, "",
       "(U+03A9)"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args, c.stdinText);
    EXPECT_EQ(run.status, 5) << c.args[0] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << "\n" << run.err;
    EXPECT_EQ(run.err.find("mega"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(c.args[3])) << c.args[0] << " wrote " << c.args[3];
  }
  const TerminalRun typed = RunOnTerminal({"convert", cafe_, "-o", Path("x4.json")}, {secret + "\n"});
  EXPECT_EQ(typed.status, 5) << typed.screen;
  EXPECT_NE(typed.screen.find("the password typed has a character outside Windows-1252"), std::string::npos)
      << typed.screen;
  EXPECT_EQ(typed.screen.find("mega"), std::string::npos) << typed.screen;
}

}  // namespace
}  // namespace lx::clitest
