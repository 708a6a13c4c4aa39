// What a batch keeps of the migration's record: a results file of an earlier
// batch is gone on with or started anew only when asked, a file that is no
// results file is never taken for one, an overview page replaces only a page
// that lximport wrote, and one batch at a time writes into an OUTDIR's shard
// or a results file. Each refusal comes before anything is converted and
// leaves the file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_fixture.h"

namespace lx::clitest {
namespace {

class BatchRecordTest : public BatchTest {
 protected:
  void SetUp() override {
    Pack(ReadFile(LX_SAMPLE_JSON), "in/good.ret");
    Pack(ReadFile(LX_SAMPLE_JSON), "in/other.ret");
  }
  std::vector<std::string> Batch(const std::string& out, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"batch", Path("in"), "-o", Path(out), "--jobs", "2"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(BatchRecordTest, AResultsFileIsGoneOnWithOrStartedAnewOnlyWhenAsked) {
  ASSERT_EQ(RunCli(Batch("earlier", {"--results", Path("earlier.jsonl")})).status, 0);
  const std::string earlier = ReadFile(Path("earlier.jsonl"));
  ASSERT_EQ(Results(Path("earlier.jsonl")).size(), 2u);
  const std::string holds = " holds the results of an earlier batch: give --resume to go on with it, or name "
                            "another file";
  const std::string foreign = " is not a results file of lximport batch";
  struct Case {
    const char* what;
    std::string bytes;  // what the file holds before the batch
    std::vector<std::string> flags;
    int status;
    std::string says;  // after the file's path; empty: the batch runs
    size_t lines;      // the results file's lines after a batch that ran
  };
  const std::vector<Case> cases = {
      {"an earlier batch's results", earlier, {}, 21, holds, 0},
      {"an earlier batch's results, resumed", earlier, {"--resume"}, 0, "", 2},
      {"an earlier batch's results, started anew", earlier, {"--force"}, 0, "", 2},
      {"a whole line without its line end", earlier.substr(0, earlier.find('\n')), {}, 21, holds, 0},
      // A batch killed as it wrote its first line left only part of it.
      {"a first line cut short, resumed", earlier.substr(0, 30), {"--resume"}, 0, "", 2},
      {"zeros where a first line was lost, resumed", std::string(200, '\0'), {"--resume"}, 0, "", 2},
      {"an empty file", "", {}, 0, "", 2},
      {"notes", "call the Smiths on Monday\n", {}, 21, foreign, 0},
      {"notes, resumed", "call the Smiths on Monday\n", {"--resume"}, 21, foreign, 0},
      {"notes, forced", "call the Smiths on Monday\n", {"--force"}, 21, foreign, 0},
      // Damage at its start leaves a record a record.
      {"an earlier batch's results behind a damaged line", std::string(300, '\0') + "\n" + earlier, {}, 21,
       holds, 0},
      {"another JSON lines file", "{\"good.ret\": \"secret\"}\n{\"clients\": 2}\n", {"--resume"}, 21, foreign,
       0},
      {"a line that only names an input", "{\"input\": \"in/good.ret\"}\n", {"--resume"}, 21, foreign, 0},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string results = Path("results" + std::to_string(round) + ".jsonl");
    const std::string out = "out" + std::to_string(round++);
    WriteFile(results, c.bytes);
    std::vector<std::string> more = {"--results", results};
    more.insert(more.end(), c.flags.begin(), c.flags.end());
    const CliRun run = RunCli(Batch(out, more));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.says.empty()) {
      EXPECT_EQ(Results(results).size(), c.lines) << ReadFile(results);
      continue;
    }
    EXPECT_NE(run.err.find("lximport batch: " + results + c.says), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(results), c.bytes);
    EXPECT_FALSE(Exists(Path(out)));  // nothing converted
  }
}

// A page of this version, one of 4.0.0 (which had no mark), an empty file:
// replaced; anything else, through a batch or the overview command, refused
// with the file as it was.
TEST_F(BatchRecordTest, AnOverviewPageReplacesOnlyAPageLximportWrote) {
  ASSERT_EQ(RunCli(Batch("first", {"--results", Path("r.jsonl")})).status, 0);
  const std::string ours = ReadFile(Path("r.html"));
  EXPECT_NE(ours.find("<meta name=\"generator\" content=\"lximport "), std::string::npos);
  const std::string old = ReadFile(LX_BATCH_FIXTURES "/overview-4.0.0.html");
  struct Case {
    const char* what;
    std::string bytes;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"a page of this version", ours, true},
      {"a page of 4.0.0", old, true},
      {"an empty file", "", true},
      {"a page of the user's", "<!DOCTYPE html>\n<html><head><title>Our clients</title></head></html>\n", false},
      {"notes", "call the Smiths on Monday\n", false},
      {"a page of 4.0.0 that lost its end", old.substr(0, old.size() / 2), false},
      {"a page with our mark past its head",
       "<!DOCTYPE html>\n<html><head></head><body><meta name=\"generator\" content=\"lximport 4\"></body></html>\n",
       false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = Path("page" + std::to_string(round) + ".html");
    const std::string out = "out" + std::to_string(round++);
    const std::vector<std::vector<std::string>> commands = {
        Batch(out, {"--overview", page}), {"overview", Path("r.jsonl"), "-o", page}};
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command[0]);
      WriteFile(page, c.bytes);
      const CliRun run = RunCli(command);
      if (c.replaced) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(ReadFile(page).find("<h1>2 files: nothing needs a person</h1>"), std::string::npos);
        continue;
      }
      EXPECT_EQ(run.status, command[0] == "batch" ? 21 : 4) << run.err;
      EXPECT_NE(run.err.find(page + " is a file that lximport did not write"), std::string::npos) << run.err;
      EXPECT_EQ(ReadFile(page), c.bytes);
      EXPECT_FALSE(Exists(Path(out)));
    }
  }
  // The page beside the results file, which the batch names by itself.
  WriteFile(Path("keep.html"), "<p>our office's own page</p>\n");
  const CliRun beside = RunCli(Batch("beside", {"--results", Path("keep.jsonl")}));
  EXPECT_EQ(beside.status, 21) << beside.err;
  EXPECT_NE(beside.err.find(Path("keep.html") + " is a file that lximport did not write"), std::string::npos);
  EXPECT_FALSE(Exists(Path("keep.jsonl")));
}

// A batch that is still at work: slow returns through the trap host, one
// at a time.
class LiveBatchTest : public BatchTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 16; ++i) {
      Pack(SampleWithEin("TRAP-SLOW-" + std::to_string(100 + i)), "in/r" + std::to_string(100 + i) + ".ret");
    }
  }
  std::vector<std::string> Batch(const std::string& out, const std::string& results,
                                 const std::vector<std::string>& more = {}, const std::string& jobs = "1") {
    std::vector<std::string> args = {"batch", Path("in"), "-o", Path(out), "--results", Path(results),
                                     "--host-lib", LX_TRAP_HOST_PATH, "--jobs", jobs};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Starts the batch and waits until it holds its lock in OUTDIR.
  pid_t StartHolding(const std::vector<std::string>& args, const std::string& lock) {
    const pid_t child = StartCli(args, Path("first.txt"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until &&
           (!Exists(Path(lock)) || ReadFile(Path(lock)).find("process") == std::string::npos)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Exists(Path(lock))) << ReadFile(Path("first.txt"));
    return child;
  }
  static bool Alive(pid_t child) { return ::waitpid(child, nullptr, WNOHANG) == 0; }
  static std::string Named(pid_t child) {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return "lximport batch on host " + std::string(host) + ", process " + std::to_string(child) + ";";
  }
};

// While a batch runs, another on its OUTDIR and shard, or on its results
// file, is refused, naming it, whatever its options; another shard of the
// same OUTDIR runs beside it.
TEST_F(LiveBatchTest, ASecondBatchOnTheSameOutdirAndShardOrResultsIsRefusedNamingTheFirst) {
  const pid_t first = StartHolding(Batch("out", "first.jsonl", {"--shard", "1/2"}), "out/.lximport-lock-1-of-2");
  const std::string named = Named(first);
  const std::string onOutdir = "another batch is writing into the output folder " + Path("out") + " for shard 1/2: ";
  const std::string onResults = "another batch is writing into the results file " + Path("first.jsonl") + ": ";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string says;  // empty: it runs
    std::string outdir;  // a new OUTDIR that a refusal must not make
  };
  const std::vector<Case> cases = {
      {"the same shard", Batch("out", "second.jsonl", {"--shard", "1/2"}), 21, onOutdir + named, ""},
      {"the same shard, forced", Batch("out", "second.jsonl", {"--shard", "1/2", "--force"}), 21, onOutdir + named,
       ""},
      {"the same results file", Batch("elsewhere", "first.jsonl", {"--shard", "1/2", "--resume"}), 21,
       onResults + named, Path("elsewhere")},
      {"the same results file, another shard", Batch("elsewhere", "first.jsonl", {"--shard", "2/2"}), 21,
       onResults + named, Path("elsewhere")},
      {"the other shard", Batch("out", "other.jsonl", {"--shard", "2/2"}, "4"), 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.says.empty()) {
      EXPECT_NE(run.err.find("lximport batch: " + c.says), std::string::npos) << run.err;
    }
    if (!c.outdir.empty()) {
      EXPECT_FALSE(Exists(c.outdir));
    }
  }
  ASSERT_TRUE(Alive(first)) << "the first batch ended before the others were tried";
  EXPECT_EQ(WaitFor(first), 0) << ReadFile(Path("first.txt"));
  // Every return once, by one shard or the other; no lock left behind.
  std::map<std::string, std::string> outputs = FilesUnder(Path("out"));
  EXPECT_EQ(outputs.size(), 16u);
  for (const auto& [name, bytes] : outputs) EXPECT_TRUE(name.ends_with(".json")) << name;
  EXPECT_EQ(Results(Path("first.jsonl")).size() + Results(Path("other.jsonl")).size(), 16u);
  EXPECT_FALSE(Exists(Path("first.jsonl.lock")));
}

// A batch that was killed holds nothing: the next one takes its locks over,
// goes on with its results and leaves no lock file. A file in a lock's place
// that no batch wrote is left alone.
TEST_F(LiveBatchTest, ADeadBatchsLockIsTakenOver) {
  const pid_t killed = StartHolding(Batch("out", "r.jsonl"), "out/.lximport-lock");
  // Killed at work, once it is on record in the results file, and so once
  // its staging folder is locked too (a folder a batch made a moment ago and
  // has yet to lock is left alone for a while).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && ReadFile(Path("r.jsonl")).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(killed, SIGKILL);
  WaitFor(killed);
  ASSERT_NE(ReadFile(Path("out/.lximport-lock")).find(Named(killed).substr(0, Named(killed).size() - 1)),
            std::string::npos);
  ASSERT_TRUE(Exists(Path("r.jsonl.lock")));
  const CliRun resumed = RunCli(Batch("out", "r.jsonl", {"--resume"}, "4"));
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(Results(Path("r.jsonl")).size(), 16u);
  EXPECT_FALSE(Exists(Path("out/.lximport-lock")));
  EXPECT_FALSE(Exists(Path("r.jsonl.lock")));
  const std::map<std::string, std::string> outputs = FilesUnder(Path("out"));
  std::string names;
  for (const auto& [name, bytes] : outputs) names += " " + name;
  EXPECT_EQ(outputs.size(), 16u) << names;

  WriteFile(Path("mine.jsonl.lock"), "the office's own notes\n");
  const CliRun inTheWay = RunCli(Batch("other", "mine.jsonl"));
  EXPECT_EQ(inTheWay.status, 21) << inTheWay.err;
  EXPECT_NE(inTheWay.err.find(Path("mine.jsonl.lock") + " is in the way of the lock on the results file"),
            std::string::npos)
      << inTheWay.err;
  EXPECT_EQ(ReadFile(Path("mine.jsonl.lock")), "the office's own notes\n");
  EXPECT_FALSE(Exists(Path("other")));
  // Nor is a FIFO there waited on or replaced.
  ASSERT_EQ(::mkfifo(Path("fifo.jsonl.lock").c_str(), 0600), 0);
  const CliRun fifo = RunCli(Batch("other", "fifo.jsonl"));
  EXPECT_EQ(fifo.status, 21) << fifo.err;
  EXPECT_NE(fifo.err.find(Path("fifo.jsonl.lock")), std::string::npos) << fifo.err;
  struct stat info {};
  EXPECT_TRUE(::stat(Path("fifo.jsonl.lock").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_FALSE(Exists(Path("other")));
}

}  // namespace
}  // namespace lx::clitest
