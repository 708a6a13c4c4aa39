// Cross-platform equivalence: the corpus (corpus.h) converted natively through
// liblximport.so and liblxform.so, and under Wine through lximport.dll and
// lxform.dll of the mingw build tree, must give the same result codes and
// byte-identical output returns. The Windows half is skipped when the mingw
// tree has not been built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"
#include "forms/form_schedule.h"
#include "manifest.h"

namespace lx::equivalence {
namespace {

namespace fs = std::filesystem;

// At least a hundred generated returns; 128 gives each of the 32 variants
// (three flags, a password or none, compressed or stored tables) four times.
constexpr int kGenerated = 128;

// Holds the corpus, its manifest and an output folder for each platform. SetUpTestSuite deletes
// the whole tree, so the macro must name a folder that keeps nothing else.
const fs::path kWork = LX_EQUIVALENCE_WORK;

// The single quotes make the path one shell word even when it has spaces; the path itself must
// hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Binary mode keeps the bytes as they lie on disk for the comparison. A file that cannot be opened
// reads as an empty string, so callers must test for that themselves.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The converter's command line over the corpus, for the given libraries.
std::string ConvertCommand(const std::string& program, const std::string& library,
                           const std::string& host, const fs::path& out) {
  // The output folder is made here, before the command runs. The program goes in unquoted because
  // it may be several words, as with the Wine call and its variable assignments.
  fs::create_directories(out);
  return program + " " + Quoted(kWork / "corpus") + " " + Quoted(kWork / "manifest.txt") + " " +
         Quoted(library) + " " + Quoted(host) + " " + Quoted(out);
}

class EquivalenceTest : public ::testing::Test {
 protected:
  // Runs once, before the first test, so all tests share one corpus and one manifest. When
  // WriteCorpus fails the corpus is empty, no manifest is written, and each test stops at its
  // first assertion with error_ as the reason.
  static void SetUpTestSuite() {
    std::error_code ignored;
    // Clearing the tree also removes the results of an earlier run, which
    // WindowsOutputsAreByteIdentical would otherwise reuse as the native half. The error code
    // keeps a failed removal from throwing.
    fs::remove_all(kWork, ignored);
    fs::create_directories(kWork / "corpus");
    corpus_ = new std::vector<CorpusCase>(WriteCorpus((kWork / "corpus").string(), LX_SAMPLE_PATH,
                                                       LX_SAMPLE_PASSWORD_PATH, kGenerated, error_));
    std::vector<ManifestEntry> entries;
    for (const CorpusCase& c : *corpus_) entries.push_back(c.entry);
    if (!entries.empty()) WriteManifest((kWork / "manifest.txt").string(), entries);
  }
  static void TearDownTestSuite() {
    delete corpus_;
    corpus_ = nullptr;
  }

  // The result codes of a converter run: name -> code in hex.
  static std::map<std::string, std::string> Results(const fs::path& folder) {
    // Each line is split at its first tab, so "a<TAB>0000" gives codes["a"] = "0000". Lines
    // without a tab are passed over, a repeated name keeps its last code, and a missing file gives
    // an empty map; the callers' size checks bring such gaps to light.
    std::map<std::string, std::string> codes;
    std::ifstream in(folder / "results.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) codes[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return codes;
  }

  static std::vector<CorpusCase>* corpus_;
  static std::string error_;
};

std::vector<CorpusCase>* EquivalenceTest::corpus_ = nullptr;
std::string EquivalenceTest::error_;

TEST_F(EquivalenceTest, CorpusCoversTheScheduleAndEveryVariant) {
  // Strictly more than kGenerated, so the corpus must hold at least one return besides the
  // generated number.
  ASSERT_GT(corpus_->size(), static_cast<size_t>(kGenerated)) << error_;
  for (const ScheduleRow& row : FormSchedule()) {
    if (row.kind == StepKind::kLoad) continue;
    bool found = false;
    for (const CorpusCase& c : *corpus_) {
      // A prefix is enough, since forms may be renamed within one: a form "FASSEA" would count for
      // a row with the code "FASSE".
      for (const std::string& code : c.codes) found = found || code.starts_with(row.code);
    }
    EXPECT_TRUE(found) << "no return of the corpus holds " << row.code;
  }
  std::map<int, int> variants;
  for (const CorpusCase& c : *corpus_) {
    // Each property has its own bit, so every combination has its own key from 0 to 31. Order and
    // swapped set, with a password and compressed tables, gives 1 + 4 + 8 = 13. An empty password
    // still counts as a password, because only the optional's presence is tested. 32 distinct keys
    // therefore mean that no variant is absent.
    ++variants[(c.flags.order ? 1 : 0) | (c.flags.layout ? 2 : 0) | (c.flags.swapped ? 4 : 0) |
               (c.entry.password ? 8 : 0) | (c.stored ? 16 : 0)];
  }
  EXPECT_EQ(variants.size(), 32u);
}

TEST_F(EquivalenceTest, NativeConversionsSucceed) {
  ASSERT_FALSE(corpus_->empty()) << error_;
  const fs::path out = kWork / "native";
  ASSERT_EQ(std::system(ConvertCommand(Quoted(LX_NATIVE_CONVERTER), LX_NATIVE_LIBRARY,
                                       LX_NATIVE_HOST, out).c_str()),
            0);
  const std::map<std::string, std::string> codes = Results(out);
  // Checked before the loop because at() throws for a name that has no result line.
  ASSERT_EQ(codes.size(), corpus_->size());
  for (const CorpusCase& c : *corpus_) {
    EXPECT_EQ(codes.at(c.entry.name), "0000") << c.entry.name;
    EXPECT_TRUE(fs::exists(out / (c.entry.name + ".json"))) << c.entry.name;
  }
}

TEST_F(EquivalenceTest, WindowsOutputsAreByteIdentical) {
  ASSERT_FALSE(corpus_->empty()) << error_;
  // The mingw tree names its converter, DLL and reference library here.
  std::ifstream locations(fs::path(LX_MINGW_BUILD_DIR) / "equivalence-windows.txt");
  std::string program, library, host;
  std::getline(locations, program);
  std::getline(locations, library);
  std::getline(locations, host);
  // If the locations file is missing, all three strings stay empty and the test is skipped rather
  // than failed. The lines are read in a fixed order: converter, DLL, reference library.
  if (program.empty() || !fs::exists(program) || !fs::exists(library) || !fs::exists(host)) {
    GTEST_SKIP() << "no built mingw tree at " << LX_MINGW_BUILD_DIR
                 << " (cmake --preset mingw && cmake --build --preset mingw)";
  }
  if (std::string(LX_WINE).empty()) GTEST_SKIP() << "wine is not installed";

  const fs::path native = kWork / "native";
  // NativeConversionsSucceed leaves these results when it has run before. When a filter selects
  // this test alone they are made here, so it does not depend on the other test.
  if (!fs::exists(native / "results.txt")) {
    ASSERT_EQ(std::system(ConvertCommand(Quoted(LX_NATIVE_CONVERTER), LX_NATIVE_LIBRARY,
                                         LX_NATIVE_HOST, native).c_str()),
              0);
  }
  const fs::path windows = kWork / "windows";
  // The shell sets both variables for this one command only. WINEDEBUG=-all silences Wine's debug
  // output, and the prefix gives the run its own Wine environment instead of the user's.
  const std::string wine = "WINEDEBUG=-all WINEPREFIX=" + Quoted(kWork.parent_path() / "wineprefix") +
                           " " + Quoted(LX_WINE) + " " + Quoted(program);
  ASSERT_EQ(std::system(ConvertCommand(wine, library, host, windows).c_str()), 0);

  const std::map<std::string, std::string> nativeCodes = Results(native);
  const std::map<std::string, std::string> windowsCodes = Results(windows);
  ASSERT_EQ(windowsCodes.size(), corpus_->size());
  int identical = 0;
  for (const CorpusCase& c : *corpus_) {
    const std::string& name = c.entry.name;
    EXPECT_EQ(windowsCodes.at(name), nativeCodes.at(name)) << name << ": result codes differ";
    const std::string a = ReadFile(native / (name + ".json"));
    const std::string b = ReadFile(windows / (name + ".json"));
    // Two missing files would both read as empty and compare equal, so an empty native output is a
    // failure in its own right.
    EXPECT_FALSE(a.empty()) << name;
    if (a == b) {
      ++identical;
      continue;
    }
    // Stops at the first difference, or at the shorter length when one output is the start of the
    // other: "abc" against "abcd" gives 3. That is never past either end, so both substr calls
    // below are valid.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    ADD_FAILURE() << name << ": outputs differ from byte " << at << "\n  native:  "
                  << a.substr(at, 80) << "\n  windows: " << b.substr(at, 80);
  }
  std::printf("%d of %zu outputs byte-identical\n", identical, corpus_->size());
}

}  // namespace
}  // namespace lx::equivalence
