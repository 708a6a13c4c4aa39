// The heap of the files users hand the CLI, at and past their bounds: a
// passwords file (64 MiB, read whole), a results file (4 GiB, read through
// one buffer, a line at most 64 KiB), and in each JSON nesting deeper than 64
// and keys over 4 KiB, which the description's parser refuses too. Measured
// with the bounds tests' own operator new, in the bounds tests' style: the
// figures are printed. A file over its size costs nothing; nesting costs the
// text read whole; a long key what any long string costs the parser; a
// results file a buffer, a line and a few words per line it keeps.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "batch_files.h"
#include "batch_passwords.h"
#include "batch_results.h"
#include "bounds/heap_counter.h"
#include "description_json.h"

namespace lx::cli {
namespace {

constexpr std::size_t KiB = std::size_t{1} << 10;
constexpr std::size_t MiB = std::size_t{1} << 20;
// What a parse takes beside its text, whatever the text: the parser's
// state, a few levels of a tree, a message.
constexpr std::size_t kAllowance = 256 * KiB;
// A string of the text costs this many times its length while the parser
// reads it: its token, grown by doubling, and the copies made of it.
constexpr std::size_t kLongStringMultiple = 6;
// The texts past the bounds: far past them, so that a parser that built
// what it reads would show.
constexpr std::size_t kHostileSize = 8 * MiB;

struct Measure {
  std::size_t input = 0;
  std::size_t peak = 0;
  double multiple() const { return static_cast<double>(peak) / static_cast<double>(input); }
};

// The peak of the run, which may keep nothing but the message it puts in error.
Measure Measured(const char* what, std::size_t input, std::string& error, const std::function<void()>& run) {
  Measure m;
  m.input = input;
  error.clear();
  error.shrink_to_fit();
  const std::size_t before = bounds::HeapLive();
  bounds::ResetHeapPeak();
  run();
  m.peak = bounds::HeapPeak() - before;
  EXPECT_LE(bounds::HeapLive(), before + (error.empty() ? 0 : error.capacity() + 1))
      << what << ": heap kept after it returned";
  std::printf("memory: %s: input %zu bytes, peak heap %zu bytes (%.2f x the input)\n", what, m.input, m.peak,
              m.multiple());
  return m;
}

std::string Nested(char opener) {
  std::string text;
  if (opener == '[') return std::string(kHostileSize, '[');
  while (text.size() < kHostileSize) text += "{\"a\":";
  return text;
}

std::string LongKey(std::size_t size) { return "{\"" + std::string(size, 'k') + "\": \"x\"}"; }

class InputBoundsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "lx-input-bounds-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    unlink(Path().c_str());
    rmdir(folder_.c_str());
  }

  std::string Path() const { return folder_ + "/file.json"; }

  // The file, private to its owner; with size past the text, the rest is a
  // hole, which costs no disk.
  void Write(const std::string& text, off_t size = 0) const {
    const int fd = open(Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    if (size > 0) {
      ASSERT_EQ(ftruncate(fd, size), 0);
    }
    close(fd);
  }

  std::string folder_;
};

// ---- The passwords file -------------------------------------------------------

TEST_F(InputBoundsTest, PasswordsFilePastItsNestingOrKeyBoundIsRefusedInBoundedMemory) {
  struct Case {
    const char* what;
    std::string text;
    const char* refusal;
    bool nesting;
  };
  const Case cases[] = {
      {"passwords, 8 MiB of [", Nested('['), "nests JSON deeper than 64 levels", true},
      {"passwords, 8 MiB of {\"a\":", Nested('{'), "nests JSON deeper than 64 levels", true},
      {"passwords, a key of 8 MiB", LongKey(kHostileSize), "has a key longer than 4096 bytes", false},
  };
  for (const Case& c : cases) {
    Write(c.text);
    std::string error;
    const Measure m = Measured(c.what, c.text.size(), error, [&] {
      PasswordBook book;
      EXPECT_FALSE(book.Load(Path(), error));
    });
    EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
    // Nesting is refused before the parse: the text read whole, and no more.
    // A key is refused once read: the parser's token for it, grown by
    // doubling, and its copies, as for any long string of the text.
    EXPECT_LT(m.peak, (c.nesting ? 1 : kLongStringMultiple) * c.text.size() + kAllowance) << c.what;
  }
}

TEST_F(InputBoundsTest, PasswordsFileOverItsSizeIsNotRead) {
  Write("{\"*\": \"secret\"}", static_cast<off_t>(64 * MiB + 1));
  std::string error;
  const Measure m = Measured("passwords, 64 MiB and a byte", 64 * MiB + 1, error, [&] {
    PasswordBook book;
    EXPECT_FALSE(book.Load(Path(), error));
  });
  EXPECT_NE(error.find("larger than 67108864 bytes"), std::string::npos) << error;
  EXPECT_LT(m.peak, 4 * KiB);
}

// At the bound the file is read whole, and the passwords' buffer and the
// one password being spelled are reserved at the text's size, so that
// neither moves and leaves a copy unwiped: three times the text.
TEST_F(InputBoundsTest, PasswordsFileAtItsSizeCostsThreeTimesItsText) {
  std::string text = "{\"*\": \"secret\"";
  text += std::string(64 * MiB - text.size() - 1, ' ');
  text += '}';
  Write(text);
  std::string error;
  const Measure m = Measured("passwords, 64 MiB accepted", text.size(), error, [&] {
    PasswordBook book;
    EXPECT_TRUE(book.Load(Path(), error)) << error;
  });
  EXPECT_LT(m.peak, 3 * text.size() + kAllowance);
}

// ---- The results file ---------------------------------------------------------

BatchTree Tree() {
  BatchTree tree;
  tree.inputs = {{"in", "in", true}};
  BatchFile file;
  file.relative = "a.ret";
  file.kind = BatchFileKind::kReturn;
  tree.files = {file};
  tree.Index();
  return tree;
}

// What reading a results file holds beside its entries: the read buffer and
// one line, both of 64 KiB, and the parse of the line, whose stacks grow with
// its nesting (16 bytes a level), whatever the file's size or its lines'.
constexpr std::size_t kResultsReading = 2 * 64 * KiB + 16 * 64 * KiB + kAllowance;

TEST_F(InputBoundsTest, ResultsLinesPastTheirBoundsCostABufferAndALine) {
  const std::string entry = R"({"input": "in/a.ret", "status": "failed"})";
  struct Case {
    const char* what;
    std::string text;
  };
  std::string manyLong;  // 8 MiB of lines of 100 KiB
  while (manyLong.size() < kHostileSize) manyLong += std::string(100 * KiB, '[') + "\n";
  const Case cases[] = {
      {"results, one line of 8 MiB", R"({"input": "in/a.ret", "status": ")" + std::string(kHostileSize, 's') + "\"}\n"},
      {"results, 8 MiB of [ on one line", Nested('[') + "\n"},
      {"results, lines of 100 KiB of [", manyLong},
      {"results, 60 KiB of [ on a line", std::string(60 * KiB, '[') + "\n"},
      {"results, a key of 60 KiB", R"({"input": "in/a.ret", ")" + std::string(60 * KiB, 'k') + "\": 1}\n"},
  };
  for (const Case& c : cases) {
    Write(entry + "\n" + c.text);
    const BatchTree tree = Tree();
    std::string error;
    const Measure m = Measured(c.what, c.text.size(), error, [&] {
      ResultsFile results;
      ASSERT_TRUE(results.Open(Path(), true, tree, error)) << error;
      // The line past a bound is no entry: the earlier one stands.
      EXPECT_EQ(results.Earlier(0), BatchStatus::kFailed) << c.what;
    });
    EXPECT_LT(m.peak, kResultsReading) << c.what;
  }
}

// Beside a line, reading keeps what the rewrite needs of each path: its
// latest line and the latest that is no skip. The lines of a file of the
// batch, repeated as resumed batches append them, cost nothing more; each
// path the batch does not have costs a few words, as the rewrite keeps it.
TEST_F(InputBoundsTest, ResultsEntriesCostAFewWordsAPath) {
  struct Case {
    const char* what;
    std::function<std::string(size_t)> line;
    bool paths;  // a path a line
  };
  const Case cases[] = {
      {"results, 8 MiB of one file's lines",
       [](size_t i) {
         return R"({"input": "in/a.ret", "status": ")" + std::string(i % 3 == 0 ? "failed" : "skipped") + "\"}";
       },
       false},
      {"results, 8 MiB of lines of other paths",
       [](size_t i) { return R"({"input": "gone/)" + std::to_string(i) + R"(.ret", "status": "failed"})"; }, true},
  };
  for (const Case& c : cases) {
    std::string text;
    size_t lines = 0;
    while (text.size() < kHostileSize) text += c.line(lines++) + "\n";
    Write(text);
    const BatchTree tree = Tree();
    std::string error;
    const Measure m = Measured(c.what, text.size(), error, [&] {
      ResultsFile results;
      ASSERT_TRUE(results.Open(Path(), true, tree, error)) << error;
    });
    if (!c.paths) {
      EXPECT_LT(m.peak, kResultsReading) << c.what;
      continue;
    }
    std::printf("memory: %s: %zu paths, %.0f bytes a path\n", c.what, lines,
                static_cast<double>(m.peak) / static_cast<double>(lines));
    EXPECT_LT(m.peak, kResultsReading + 32 * sizeof(void*) * lines) << c.what;
  }
}

TEST_F(InputBoundsTest, ResultsFileOverItsSizeIsNotRead) {
  const off_t size = static_cast<off_t>((uint64_t{4} << 30) + 1);
  Write(R"({"input": "in/a.ret", "status": "failed"})", size);
  const BatchTree tree = Tree();
  std::string error;
  const Measure m = Measured("results, 4 GiB and a byte", static_cast<std::size_t>(size), error, [&] {
    ResultsFile results;
    EXPECT_FALSE(results.Open(Path(), true, tree, error));
  });
  EXPECT_NE(error.find("larger than 4294967296 bytes"), std::string::npos) << error;
  EXPECT_LT(m.peak, 4 * KiB);
}

// ---- The description ----------------------------------------------------------

// Its nesting is measured beside the parser's other tests; its key here.
TEST(DescriptionBoundsTest, AKeyPastItsBoundCostsAsAnyLongString) {
  const std::string text = R"({"forms": [], ")" + std::string(kHostileSize, 'k') + R"(": 1})";
  std::string error;
  const Measure m = Measured("description, a key of 8 MiB", text.size(), error,
                             [&] { EXPECT_FALSE(ParseDescription(text, DataFlags{}, error)); });
  EXPECT_NE(error.find("a key longer than 4096 bytes"), std::string::npos) << error;
  EXPECT_LT(m.peak, kLongStringMultiple * text.size() + kAllowance);
}

}  // namespace
}  // namespace lx::cli
