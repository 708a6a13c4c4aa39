// What a batch keeps of the migration's record: a results file of an earlier
// batch is gone on with or started anew only when asked, a file that is no
// results file is never taken for one, and an overview page replaces only a
// page that lximport wrote. Each refusal comes before anything is converted
// and leaves the file as it was.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace lx::clitest
