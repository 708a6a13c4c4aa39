// What a batch keeps when things go wrong around it: an OUTDIR whose file
// system fills midway, a results file on a full device, a parent killed with
// SIGKILL again and again, a results file whose tail was cut or zeroed by a
// power loss. In every case nothing half-written is left, and --resume
// converts exactly what is missing.
//
// The full file systems are small tmpfs mounts; the tests skip, saying why,
// where mounting is refused (not root, or a container without the right).
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_fixture.h"

namespace lx::clitest {
namespace {

// A tmpfs of the given size at the folder, unmounted again at the end.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, const std::string& size) : folder_(folder) {
    fs::create_directories(folder);
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      refusal_ = std::strerror(errno);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  const std::string& refusal() const { return refusal_; }
  bool Grow(const std::string& size) const {
    const std::string options = "size=" + size + ",mode=0755";
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string refusal_;
};

class BatchLossesTest : public BatchTest {
 protected:
  // n returns, each with its own employer number, so each output differs.
  void PackReturns(int n, const std::string& folder, const std::string& text = "98-76543") {
    for (int i = 0; i < n; ++i) {
      Pack(SampleWithEin(text + std::to_string(10 + i)), folder + "/r" + std::to_string(10 + i) + ".ret");
    }
  }
  std::vector<std::string> Batch(const std::string& out, const std::string& results,
                                 const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"batch", Path("in"), "-o", out, "--results", results, "--jobs", "2"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The outputs of a batch that nothing disturbed.
  std::map<std::string, std::string> CleanRun(const std::vector<std::string>& more = {}) {
    const CliRun clean = RunCli(Batch(Path("clean"), Path("clean.jsonl"), more));
    EXPECT_EQ(clean.status, 0) << clean.err;
    return FilesUnder(Path("clean"));
  }
};

TEST_F(BatchLossesTest, AFullOutputFileSystemFailsOnlyTheReturnsThatDidNotFit) {
  PackReturns(12, "in");
  const std::map<std::string, std::string> clean = CleanRun();
  ASSERT_EQ(clean.size(), 12u);
  // Room for about half of the 23 KB outputs.
  const SmallFileSystem disk(Path("full"), "160k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.refusal();
  const std::string out = Path("full/out");
  const std::string results = Path("results.jsonl");

  const CliRun run = RunCli(Batch(out, results));
  EXPECT_EQ(run.status, 20) << run.err;
  const std::vector<Json> lines = Results(results);  // whole JSON lines, one per file
  ASSERT_EQ(lines.size(), 12u);
  std::set<std::string> failed;
  for (const Json& line : lines) {
    if (line["status"] == "converted") continue;
    EXPECT_EQ(line["status"], "failed") << line;
    EXPECT_NE(line["message"].get<std::string>().find("the output's file system is full"), std::string::npos)
        << line;
    failed.insert(fs::path(PathIn(line, "input")).stem().string() + ".json");
  }
  EXPECT_GE(failed.size(), 2u);
  EXPECT_LE(failed.size(), 10u);
  // No partial output and no staging folder: what is there is whole.
  for (const auto& [name, bytes] : FilesUnder(out)) {
    ASSERT_EQ(clean.count(name), 1u) << name;
    EXPECT_EQ(bytes, clean.at(name)) << name;
    EXPECT_EQ(failed.count(name), 0u) << name;
  }

  ASSERT_TRUE(disk.Grow("4m"));
  const CliRun resumed = RunCli(Batch(out, results, {"--resume"}));
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find(std::to_string(failed.size()) + " converted, 0 partial, 0 failed"), std::string::npos)
      << resumed.err;
  EXPECT_NE(resumed.err.find(std::to_string(12 - failed.size()) + " skipped"), std::string::npos) << resumed.err;
  EXPECT_EQ(FilesUnder(out), clean);
}

TEST_F(BatchLossesTest, AResultsFileOnAFullDeviceStopsTheBatchAndKeepsItsLines) {
  PackReturns(30, "in");
  const SmallFileSystem disk(Path("full"), "8k");  // two pages: a dozen or so lines
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.refusal();
  const std::string results = Path("full/results.jsonl");
  const CliRun run = RunCli(Batch(Path("out"), results));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write the results file " + results), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no return was started after it"), std::string::npos) << run.err;
  const std::vector<Json> lines = Results(results);  // each line whole
  EXPECT_GE(lines.size(), 2u);
  EXPECT_LT(lines.size(), 30u);
  // It stopped at once: a return or two were running when the device filled.
  const size_t outputs = FilesUnder(Path("out")).size();
  EXPECT_LE(outputs, lines.size() + 3) << run.err;
}

TEST_F(BatchLossesTest, KilledFiveTimesAndResumedEachTimeEndsAsACleanRun) {
  // Slow returns, so that each kill finds the batch at work.
  for (int i = 0; i < 16; ++i) {
    Pack(SampleWithEin("TRAP-SLOW-" + std::to_string(100 + i)), "in/r" + std::to_string(100 + i) + ".ret");
  }
  const std::vector<std::string> host = {"--host-lib", LX_TRAP_HOST_PATH};
  const std::map<std::string, std::string> clean = CleanRun(host);
  ASSERT_EQ(clean.size(), 16u);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill moments drawn with seed " + std::to_string(seed));
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> moment(50, 900);  // milliseconds after the start
  const std::string out = Path("out");
  const std::string results = Path("results.jsonl");
  for (int kill = 0; kill < 5; ++kill) {
    std::vector<std::string> args = Batch(out, results, host);
    if (kill > 0) args.push_back("--resume");
    const pid_t child = StartCli(args, Path("err.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(draw)));
    ::kill(child, SIGKILL);
    WaitFor(child);
  }
  std::vector<std::string> last = Batch(out, results, host);
  last.push_back("--resume");
  const CliRun finished = RunCli(last);
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(FilesUnder(out), clean);  // every output whole, no staging folder left
  const std::vector<Json> lines = Results(results);
  std::set<std::string> inputs;
  for (const Json& line : lines) EXPECT_TRUE(inputs.insert(PathIn(line, "input")).second) << line;
  EXPECT_EQ(inputs.size(), 16u);
  EXPECT_EQ(lines.size(), 16u);
}

// Two shards at once in one OUTDIR: each keeps its staging folder locked, so
// neither takes the other's for one a killed batch left.
TEST_F(BatchLossesTest, ShardsSharingAnOutdirLeaveEachOthersStagingAlone) {
  for (int i = 0; i < 12; ++i) {
    Pack(SampleWithEin("TRAP-SLOW-" + std::to_string(100 + i)), "in/r" + std::to_string(100 + i) + ".ret");
  }
  const std::vector<std::string> host = {"--host-lib", LX_TRAP_HOST_PATH};
  const std::map<std::string, std::string> clean = CleanRun(host);
  std::vector<std::string> first = Batch(Path("out"), Path("one.jsonl"), host);
  first.insert(first.end(), {"--shard", "1/2"});
  const pid_t running = StartCli(first, Path("one.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> second = Batch(Path("out"), Path("two.jsonl"), host);
  second.insert(second.end(), {"--shard", "2/2"});
  const CliRun other = RunCli(second);
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(WaitFor(running), 0) << ReadFile(Path("one.txt"));
  EXPECT_EQ(FilesUnder(Path("out")), clean);
}

TEST_F(BatchLossesTest, AResultsFileCutShortOrZeroedIsResumedWithOneWarning) {
  PackReturns(6, "in");
  const std::string results = Path("results.jsonl");
  ASSERT_EQ(RunCli(Batch(Path("out"), results)).status, 0);
  const std::string whole = ReadFile(results);
  const std::vector<Json> before = Results(results);
  const std::string lastInput = PathIn(before.back(), "input");

  struct Tail {
    const char* what;
    std::string text;
  };
  const std::vector<Tail> tails = {
      {"cut inside the last line", whole.substr(0, whole.size() - 40)},
      {"zeros where the last line was", whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1) +
                                            std::string(512, '\0')},
      {"cut, then zeros", whole.substr(0, whole.size() - 40) + std::string(300, '\0')},
  };
  for (const Tail& tail : tails) {
    SCOPED_TRACE(tail.what);
    WriteFile(results, tail.text);
    const CliRun resumed = RunCli(Batch(Path("out"), results, {"--resume"}));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    size_t warnings = 0;
    for (size_t at = resumed.err.find("is no whole result"); at != std::string::npos;
         at = resumed.err.find("is no whole result", at + 1)) {
      ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << resumed.err;
    // The return whose line was lost is converted again; the rest are skipped.
    EXPECT_NE(resumed.err.find("1 converted, 0 partial, 0 failed"), std::string::npos) << resumed.err;
    const std::vector<Json> lines = Results(results);
    ASSERT_EQ(lines.size(), 6u);
    bool found = false;
    for (const Json& line : lines) {
      if (PathIn(line, "input") == lastInput) found = !line.contains("resumed");
    }
    EXPECT_TRUE(found) << ReadFile(results);
  }
}

// A line past the bounds of a results line is no entry, wherever it stands:
// its return is converted again; one just within them is kept.
TEST_F(BatchLossesTest, AResultsLinePastItsBoundsIsNoEntry) {
  PackReturns(3, "in");
  const std::string results = Path("results.jsonl");
  ASSERT_EQ(RunCli(Batch(Path("out"), results)).status, 0);
  // The first line of a file, after the record of the batch.
  const std::string whole = ReadFile(results);
  const size_t recordEnd = whole.find('\n') + 1;
  const size_t firstEnd = whole.find('\n', recordEnd);
  const std::string first = whole.substr(recordEnd, firstEnd - recordEnd);
  const std::string rest = whole.substr(firstEnd);
  const std::string firstInput = PathIn(Json::parse(first), "input");
  // The first line with this member put first.
  const auto with = [&](const std::string& member) { return "{" + member + "," + first.substr(1); };

  struct Case {
    const char* what;
    std::string line;
    bool entry;
  };
  const std::vector<Case> cases = {
      {"a line over 64 KiB", with("\"note\":\"" + std::string(64 << 10, 'n') + "\""), false},
      {"a line of 64 KiB", with("\"note\":\"" + std::string((64 << 10) - first.size() - 10, 'n') + "\""), true},
      {"nested 65 deep", with("\"note\":" + std::string(64, '[') + std::string(64, ']')), false},
      {"nested 64 deep", with("\"note\":" + std::string(63, '[') + std::string(63, ']')), true},
      {"a key over 4 KiB", with("\"" + std::string(4097, 'k') + "\":1"), false},
      {"a key of 4 KiB", with("\"" + std::string(4096, 'k') + "\":1"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(results, c.line + rest);
    const CliRun resumed = RunCli(Batch(Path("out"), results, {"--resume"}));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find(c.entry ? "0 converted" : "1 converted"), std::string::npos) << resumed.err;
    const std::vector<Json> lines = Results(results);
    ASSERT_EQ(lines.size(), 3u);
    for (const Json& line : lines) {
      if (PathIn(line, "input") == firstInput) {
        EXPECT_EQ(line.contains("resumed"), c.entry);
      }
    }
  }
  // A file over 4 GiB (sparse: no disk is used) is refused, not read.
  ASSERT_EQ(::truncate(results.c_str(), (off_t{1} << 32) + 1), 0);
  const CliRun huge = RunCli(Batch(Path("out"), results, {"--resume"}));
  EXPECT_NE(huge.status, 0);
  EXPECT_NE(huge.err.find("larger than 4294967296 bytes"), std::string::npos) << huge.err;
}

}  // namespace
}  // namespace lx::clitest
