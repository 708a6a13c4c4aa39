// The fake host's log format and refusals: the golden comparisons and the
// entry tests read its logs, so the format is checked here line for line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakehost/fake_host_control.h"
#include "platform/dynamic_library.h"
#include "returnfile/temp_files.h"
#include "target/target_binding.h"

namespace lx::test {
namespace {

// Members are destroyed in reverse order, so the library object goes before the folder. A session
// declared within a test ends before either.
class FakeHostTest : public ::testing::Test {
 protected:
  void Load() {
    ASSERT_TRUE(library_.Load(FakeHostPath().c_str()));
    ASSERT_TRUE(BindTargetApi(library_, api_));
  }

  TempFolder folder_;
  DynamicLibrary library_;
  TargetApi api_;
};

TEST_F(FakeHostTest, LogsEveryCallInTheGoldenFormat) {
  FakeHostSession session(folder_.PathOf("calls.jsonl"));
  Load();
  // The path is not part of the log line; only the call itself is recorded.
  EXPECT_EQ(api_.lxOpen("out.json"), 1);
  EXPECT_EQ(api_.lxBeginForm(52, 0), 1);
  EXPECT_EQ(api_.lxWriteNum(123.45, 455, 1), 1);
  EXPECT_EQ(api_.lxWriteStr("12-3", 464, 1), 1);
  // Bytes above 0x7F, a quote and a backslash would need care in JSON; as hex they are plain
  // digits, 80ff225c.
  EXPECT_EQ(api_.lxWriteStr("\x80\xff\"\\", 465, 2), 1);
  EXPECT_EQ(api_.lxWriteStr("", 466, 65535), 1);
  EXPECT_EQ(api_.lxEndForm(), 1);
  EXPECT_EQ(api_.lxBeginChildForm(31, 7, 2), 1);
  EXPECT_EQ(api_.lxBeginForm(-1, 1), 1);
  EXPECT_EQ(api_.lxClose(), 1);
  const std::vector<std::string> expected = {
      R"({"f":"lxOpen"})",
      R"({"f":"lxBeginForm","form":52,"arg":0})",
      R"({"f":"lxWriteNum","value":"123.45","line":455,"copy":1})",
      R"({"f":"lxWriteStr","hex":"31322d33","line":464,"copy":1})",
      R"({"f":"lxWriteStr","hex":"80ff225c","line":465,"copy":2})",
      R"({"f":"lxWriteStr","hex":"","line":466,"copy":65535})",
      R"({"f":"lxEndForm"})",
      R"({"f":"lxBeginChildForm","form":31,"parent":7,"pcopy":2})",
      R"({"f":"lxBeginForm","form":-1,"arg":1})",
      R"({"f":"lxClose"})",
  };
  EXPECT_EQ(session.Log(), expected);
}

// The values as glibc's printf("%.17g") prints them, on every platform.
TEST_F(FakeHostTest, PrintsValuesAsPrintfWithSeventeenDigits) {
  // The cases sit on the edges of %.17g, which turns to an exponent below 1e-4 or from 1e17 on:
  // 1e16 and 0.0001 are written out, 1e17 and 0.00001 are not. The last two are the smallest and
  // the largest positive finite double, and -0.0 must keep its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.10000000000000001"},
      {1.0 / 3.0, "0.33333333333333331"},
      {-250.0, "-250"},
      {-0.0, "-0"},
      {1e16, "10000000000000000"},
      {1e17, "1e+17"},
      {0.0001, "0.0001"},
      {0.00001, "1.0000000000000001e-05"},
      {5e-324, "4.9406564584124654e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  FakeHostSession session(folder_.PathOf("values.jsonl"));
  Load();
  // There is no lxOpen here: the host configures itself at the first call of any kind, and with no
  // refusals set it answers 1.
  for (const auto& c : cases) EXPECT_EQ(api_.lxWriteNum(c.value, 1, 1), 1);
  const std::vector<std::string> log = session.Log();
  // Must stop the test on a mismatch, because the loop indexes cases by the log's length.
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i], std::string(R"({"f":"lxWriteNum","value":")") + cases[i].text +
                          R"(","line":1,"copy":1})");
  }
}

TEST_F(FakeHostTest, RefusesTheNamedCallsAndCountsAnewFromEachOpen) {
  // Malformed and unknown entries are passed over.
  FakeHostSession session(folder_.PathOf("refuse.jsonl"),
                          "lxEndForm:2,lxWriteStr:1,lxBogus:1,lxClose:x,lxWriteNum:0");
  Load();
  // The second round proves the restart. Without it, the round's first lxWriteStr would be the
  // third in all and would be answered with 1.
  for (int conversion = 0; conversion < 2; ++conversion) {
    SCOPED_TRACE(conversion);
    EXPECT_EQ(api_.lxOpen("out"), 1);
    EXPECT_EQ(api_.lxBeginForm(1, 0), 1);
    EXPECT_EQ(api_.lxWriteStr("a", 1, 1), 0);
    EXPECT_EQ(api_.lxWriteStr("b", 1, 1), 1);
    EXPECT_EQ(api_.lxWriteNum(1.0, 2, 1), 1);
    EXPECT_EQ(api_.lxEndForm(), 1);
    EXPECT_EQ(api_.lxBeginForm(2, 0), 1);
    EXPECT_EQ(api_.lxEndForm(), 0);
    // A refusal strikes the nth call alone: the second lxEndForm is refused and the third
    // succeeds.
    EXPECT_EQ(api_.lxEndForm(), 1);
    EXPECT_EQ(api_.lxClose(), 1);
  }
  // A refused call is logged like any other.
  EXPECT_EQ(session.Log().size(), 20u);
}

TEST_F(FakeHostTest, RefusesTheOpeningWhenToldEitherWay) {
  const struct {
    const char* refuse;
    bool openFails;
  } cases[] = {{"lxOpen:1", false}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refuse);
    FakeHostSession session(folder_.PathOf("open.jsonl"), c.refuse, c.openFails);
    Load();
    EXPECT_EQ(api_.lxOpen("out"), 0);
    // Both rounds use the same log name, yet one line is expected each time, because a new session
    // deletes the old log.
    EXPECT_EQ(session.Log(), std::vector<std::string>{R"({"f":"lxOpen"})"});
    // The next round calls Load on the same library object, so it is released first.
    library_.Unload();
  }
}

}  // namespace
}  // namespace lx::test
