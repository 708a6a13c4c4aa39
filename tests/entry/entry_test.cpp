// The conversion entry point in-process, over the recording fake host: every
// result code, the order of the host calls, and the host library unloaded on
// every path (checked after each test).
#include "entry/conversion_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "entry/library_path.h"
#include "entry/result_codes.h"
#include "fakehost/fake_host_control.h"
#include "return_files.h"
#include "support/recording_trace.h"

namespace lx::test {
namespace {

// The same file as path, spelled with exactly `length` characters: separators
// and "./" steps are inserted before the file's name.
std::string PaddedPath(const std::string& path, std::size_t length) {
  // Needs a length no smaller than path.size(), because pad is unsigned. For "/a/h.so" (7
  // characters) and length 12, pad is 5: one extra '/' makes it even, then two "./" steps fill the
  // other 4, giving "/a//././h.so".
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = path.substr(0, slash + 1);
  const std::string name = path.substr(slash + 1);
  std::string padded = folder;
  std::size_t pad = length - folder.size() - name.size();
  if (pad % 2 == 1) {
    padded += '/';
    --pad;
  }
  for (; pad > 0; pad -= 2) padded += "./";
  padded += name;
  EXPECT_EQ(padded.size(), length);
  return padded;
}

// Whether the platform's loader takes a path as long as the entry point
// accepts: the Windows loader stops at MAX_PATH (260), so there an accepted
// long path reaches the loader and fails there, as the host library cannot be
// loaded.
#if defined(_WIN32)
constexpr bool kLoaderTakesLongPaths = false;
#else
constexpr bool kLoaderTakesLongPaths = true;
#endif
// MAX_PATH counts the terminating NUL, so a path must be shorter than 260 characters to load
// there; hence the strict comparison where this is used.
constexpr std::size_t kWindowsMaxPath = 260;

// Each test gets its own folder, host session and trace. The Convert helpers fill in the output
// path and the trace, so a test names only what it varies.
class EntryTest : public ::testing::Test {
 protected:
  // This runs before the members are destroyed, so the unloading it checks for must have happened
  // during the test itself.
  void TearDown() override {
    EXPECT_FALSE(IsLibraryLoaded(FakeHostPath())) << "the host library was left loaded";
    EXPECT_FALSE(IsLibraryLoaded(FakeHostWithoutWriteStrPath()));
  }

  // Takes plain pointers so that tests can pass null for the return path, the password or the
  // library; the std::string overload below cannot express a null path.
  uint16_t Convert(const char* returnPath, const char* password, const char* library) {
    return ConvertReturn(returnPath, output_.c_str(), password, library, trace_);
  }
  uint16_t Convert(const std::string& returnPath, const char* password) {
    return Convert(returnPath.c_str(), password, FakeHostPath().c_str());
  }
  // Matches a whole line, not a part of one. A label and its text form a single line with nothing
  // between them, so callers join the two before asking.
  bool Traced(std::string_view text) const {
    const auto& lines = trace_.lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  // Declared first because host_, output_ and missing_ build their paths from it. Members are
  // destroyed in reverse order, so the folder also outlives the session that logs into it.
  TempFolder folder_;
  FakeHostSession host_{folder_.PathOf("calls.jsonl")};
  RecordingTrace trace_;
  std::string output_ = folder_.PathOf("out.json");
  std::string missing_ = folder_.PathOf("missing.ret");
};

TEST_F(EntryTest, ConvertsAnEmptyReturnThroughEveryStep) {
  const std::string file = WriteEmptyReturn(folder_, "empty.ret");
  EXPECT_EQ(Convert(file, nullptr), kResultOk);
  EXPECT_EQ(host_.Log(), EmptyReturnCalls());
  const std::vector<std::string>& trace = trace_.lines();
  // Eight is the number of lines checked below: five by index, two by search and the last one. The
  // searched lines may have others around them, so their positions are not fixed.
  ASSERT_GE(trace.size(), 8u);
  EXPECT_EQ(trace[0], "Loading LX API library:" + FakeHostPath());
  EXPECT_EQ(trace[1], "API library: loaded");
  EXPECT_EQ(trace[2], "Opening input file:" + file);
  EXPECT_EQ(trace[3], "Input file opened");
  EXPECT_EQ(trace[4], "Checking validity");
  EXPECT_TRUE(Traced("Checking validity: OK. Trying to open output file:" + output_));
  EXPECT_TRUE(Traced("Output file opened. Reading data ..."));
  EXPECT_EQ(trace.back(), "Closing output file");
}

TEST_F(EntryTest, LibraryPathLimitAndTrailingStar) {
  const std::string host = FakeHostPath();
  // The limit applies to the path as passed, before the star is removed: at one above the limit
  // with a star, the path without it would just fit, yet it is refused. The last case is the
  // host's own path plus a star, with no padding.
  const struct {
    std::size_t length;  // of the path as passed, the star included
    bool star;
    bool accepted;
  } cases[] = {
      {kMaxLibraryPathLength, false, true},
      {kMaxLibraryPathLength + 1, false, false},
      {kMaxLibraryPathLength, true, true},
      {kMaxLibraryPathLength + 1, true, false},
      {host.size() + 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.star ? " with *" : ""));
    // A fresh trace for each case; otherwise lines of an earlier case would satisfy the searches
    // and hide that nothing was loaded.
    trace_ = RecordingTrace();
    const std::string loaded = PaddedPath(host, c.length - (c.star ? 1 : 0));
    const std::string passed = loaded + (c.star ? "*" : "");
    // The return file is missing on purpose. An accepted library therefore also ends in
    // kResultFileError once it is loaded, the same code as a refused path, so only the trace tells
    // the two apart.
    const uint16_t code = Convert(missing_.c_str(), nullptr, passed.c_str());
    if (!c.accepted) {
      EXPECT_EQ(code, kResultFileError);
      EXPECT_TRUE(trace_.lines().empty()) << "nothing may be loaded";
      continue;
    }
    ASSERT_FALSE(trace_.lines().empty());
    EXPECT_EQ(trace_.lines()[0], "Loading LX API library:" + loaded);
    // Where the loader stops short, an accepted path still gets its loading line in the trace, but
    // the result becomes kResultHostNotLoaded.
    const bool loads = kLoaderTakesLongPaths || c.length < kWindowsMaxPath;
    EXPECT_EQ(code, loads ? kResultFileError : kResultHostNotLoaded);
    EXPECT_EQ(Traced("API library: loaded"), loads);
  }
  EXPECT_TRUE(host_.Log().empty());
}

TEST_F(EntryTest, HostLibraryThatCannotServe) {
  // A file that exists but holds only text: the loader must refuse it just as it does a missing
  // one.
  const std::string notALibrary = folder_.Write("host.so", {'n', 'o', 't', '\n'});
  const std::string withoutWriteStr = FakeHostWithoutWriteStrPath();
  const std::string missingLibrary = folder_.PathOf("nothing-here.so");
  // The cases keep only pointers, so the strings above are named locals that live as long as the
  // table. A lone star leaves an empty path once it is removed.
  const struct {
    const char* library;
    uint16_t code;
  } cases[] = {
      {withoutWriteStr.c_str(), kResultHostIncomplete},
      {missingLibrary.c_str(), kResultHostNotLoaded},
      {notALibrary.c_str(), kResultHostNotLoaded},
      {"", kResultHostNotLoaded},
      {"*", kResultHostNotLoaded},
      {nullptr, kResultHostNotLoaded},
  };
  // A valid return file, so that each failure below can only come from the library.
  const std::string file = WriteEmptyReturn(folder_, "empty.ret");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library == nullptr ? "(null)" : c.library);
    trace_ = RecordingTrace();
    EXPECT_EQ(Convert(file.c_str(), nullptr, c.library), c.code);
    // This line belongs to a library that loads but lacks a function the conversion needs; one
    // that does not load at all never gets as far.
    EXPECT_EQ(Traced("API library: failed. Throwing kLXBadInput"),
              c.code == kResultHostIncomplete);
    EXPECT_FALSE(Traced("Opening input file:" + file));
  }
  EXPECT_TRUE(host_.Log().empty());
}

TEST_F(EntryTest, ReturnFileThatCannotBeConverted) {
  // 64 bytes that decrypt to no return's head: the check fails.
  const std::string badHead = WriteReturn(folder_, "bad-head.ret", std::vector<uint8_t>(64, 0xAB),
                                          false);
  const struct {
    const char* name;
    const char* path;
    uint16_t code;
  } cases[] = {
      {"missing", missing_.c_str(), kResultFileError},
      {"null", nullptr, kResultFileError},
      {"bad head", badHead.c_str(), kResultBadReturn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace_ = RecordingTrace();
    EXPECT_EQ(Convert(c.path, nullptr, FakeHostPath().c_str()), c.code);
    // A missing or null path already fails at the opening, so only the bad head reaches the
    // validity check and its message.
    EXPECT_EQ(Traced("Checking validity failed. Wrong version"), c.code == kResultBadReturn);
  }
  EXPECT_TRUE(host_.Log().empty()) << "lxOpen comes only after the checks";
}

TEST_F(EntryTest, Passwords) {
  const std::string plain = WriteEmptyReturn(folder_, "plain.ret");
  const std::string locked = WriteEmptyReturn(folder_, "locked.ret", {}, std::string("s3cret"));
  // Null and an empty password count as the same. The comparison is exact: a missing last
  // character or a trailing space is refused, and so is a password given for a file that has none.
  const struct {
    const std::string* file;
    const char* password;
    uint16_t code;
  } cases[] = {
      {&plain, nullptr, kResultOk},
      {&plain, "", kResultOk},
      {&plain, "x", kResultBadPassword},
      {&locked, "s3cret", kResultOk},
      {&locked, "s3cre", kResultBadPassword},
      {&locked, "s3cret ", kResultBadPassword},
      {&locked, "", kResultBadPassword},
      {&locked, nullptr, kResultBadPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << *c.file << " with " << (c.password ? c.password : "(null)"));
    // A session of its own for each case, so that its log holds the calls of this conversion
    // alone.
    FakeHostSession host(folder_.PathOf("passwords.jsonl"));
    EXPECT_EQ(Convert(*c.file, c.password), c.code);
    // A refused password must leave the log empty, as the password is checked before the output is
    // opened.
    EXPECT_EQ(host.Log(), c.code == kResultOk ? EmptyReturnCalls() : std::vector<std::string>{});
  }
}

TEST_F(EntryTest, EveryFlagCombinationWithAndWithoutPassword) {
  for (int bits = 0; bits < 8; ++bits) {
    // Each bit of the counter drives one flag: 5, for example, is binary 101 and sets order and
    // swapped but not layout.
    const DataFlags flags{.order = (bits & 1) != 0, .layout = (bits & 2) != 0,
                          .swapped = (bits & 4) != 0};
    for (const bool protect : {false, true}) {
      SCOPED_TRACE(testing::Message() << "flags " << bits << (protect ? " protected" : ""));
      const std::optional<std::string> password =
          protect ? std::optional<std::string>("pw") : std::nullopt;
      const std::string file = WriteEmptyReturn(folder_, "flags.ret", flags, password);
      FakeHostSession host(folder_.PathOf("flags.jsonl"));
      EXPECT_EQ(Convert(file, protect ? "pw" : nullptr), kResultOk);
      // The flags and the password change only how the return is stored, so the host must see the
      // same calls in all sixteen rounds.
      EXPECT_EQ(host.Log(), EmptyReturnCalls());
    }
  }
}

TEST_F(EntryTest, OutputRefusedIsNeverClosed) {
  const std::string file = WriteEmptyReturn(folder_, "empty.ret");
  FakeHostSession host(folder_.PathOf("refused.jsonl"), "", /*openFails=*/true);
  EXPECT_EQ(Convert(file, nullptr), kResultOutputRefused);
  // The refused lxOpen is itself logged. No lxClose may follow it, since there is no open output
  // to close.
  EXPECT_EQ(host.Log(), std::vector<std::string>{R"({"f":"lxOpen"})"});
  EXPECT_TRUE(Traced("Error opening output file"));
  EXPECT_FALSE(Traced("Closing output file"));
}

TEST_F(EntryTest, FailedConversionStillClosesTheOutputOnce) {
  // The carryover form is written at the schedule's junction: refusing it
  // fails the conversion.
  const std::string file = WriteEmptyReturn(folder_, "empty.ret");
  // Makes the first lxBeginForm fail. The refused call still appears in the log, and lxClose must
  // come right after it with no further form calls.
  FakeHostSession host(folder_.PathOf("failed.jsonl"), "lxBeginForm:1");
  EXPECT_EQ(Convert(file, nullptr), kResultBadReturn);
  const std::vector<std::string> expected = {
      R"({"f":"lxOpen"})",
      R"({"f":"lxBeginForm","form":152,"arg":0})",
      R"({"f":"lxClose"})",
  };
  EXPECT_EQ(host.Log(), expected);
  // kResultBadReturn is also the code for a failed validity check; this line shows that the
  // failure came later, while the content was being converted.
  EXPECT_TRUE(Traced("Error reading file content"));
  EXPECT_EQ(trace_.lines().back(), "Closing output file");
}

// A trace hook that throws at one text, as a printing hook might run out of
// memory: the call still cleans up and reports the failed conversion.
class ThrowingTrace : public RecordingTrace {
 public:
  // Keeps a view, not a copy, so the text passed must outlive the trace; the test below passes
  // string literals.
  explicit ThrowingTrace(std::string_view at) : at_(at) {}
  void Text(std::string_view text) override {
    RecordingTrace::Text(text);
    if (text == at_) throw std::runtime_error("trace sink failed");
  }
  void LabelText(std::string_view label, std::string_view text) override {
    // Only the label is compared, because the text after it is a path that differs from run to
    // run. The line is recorded before the throw, so the trace still shows the step that failed.
    RecordingTrace::LabelText(label, text);
    if (label == at_) throw std::runtime_error("trace sink failed");
  }

 private:
  std::string_view at_;
};

TEST_F(EntryTest, ExceptionFromAStepIsCleanedUpAndReported) {
  const std::string file = WriteEmptyReturn(folder_, "empty.ret");
  // The cases follow the order of the steps, from before the library is loaded to the closing of
  // the output. In the last one the conversion itself has already finished, and the result is
  // still kResultBadReturn.
  const struct {
    const char* at;
    bool opened;  // lxOpen ran before the throw
  } cases[] = {
      {"Loading LX API library:", false},
      {"Opening input file:", false},
      {"Input file opened", false},
      {"Checking validity: OK. Trying to open output file:", false},
      {"Output file opened. Reading data ...", true},
      {"Closing output file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    FakeHostSession host(folder_.PathOf("throwing.jsonl"));
    ThrowingTrace trace(c.at);
    // Calls the entry point directly, because the fixture's Convert would pass its own trace_,
    // which never throws.
    EXPECT_EQ(ConvertReturn(file.c_str(), output_.c_str(), nullptr, FakeHostPath().c_str(), trace),
              kResultBadReturn);
    const std::vector<std::string> log = host.Log();
    if (c.opened) {
      // Fatal, because front and back need a log that is not empty, and with fewer than two calls
      // the open and the close could not both be there.
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log.front(), R"({"f":"lxOpen"})");
      EXPECT_EQ(log.back(), R"({"f":"lxClose"})");
      // Exactly one close matters most for the throw at "Closing output file", where the cleanup
      // must neither skip lxClose nor repeat it.
      EXPECT_EQ(std::count(log.begin(), log.end(), R"({"f":"lxClose"})"), 1);
    } else {
      EXPECT_TRUE(log.empty());
    }
    // TearDown looks only once, after the last case. Checking here as well names the step whose
    // exception left the library loaded.
    EXPECT_FALSE(IsLibraryLoaded(FakeHostPath()));
  }
}

}  // namespace
}  // namespace lx::test
