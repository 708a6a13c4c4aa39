// Which files a batch converts and under which names: one file is converted
// once, whatever spellings, overlapping INPUTs or links reach it, and a
// --resume typed another way finds what the first batch did; returns of one
// folder that would write the same output keep their whole names; files
// named like returns that are none need a person.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_fixture.h"

namespace lx::clitest {
namespace {

// The batch's outcome by input, from its results file.
std::map<std::string, std::string> StatusByInput(const std::string& results) {
  // Keyed by input, so two lines for one input would fold into one entry with the later status. A
  // comparison with a whole map still shows an input recorded under an unexpected spelling, as
  // that adds a key.
  std::map<std::string, std::string> statuses;
  for (const Json& line : Results(results)) statuses[PathIn(line, "input")] = line["status"];
  return statuses;
}

// Runs in a folder, as an office types relative paths.
class InFolder {
 public:
  // The working directory belongs to the whole process, so the old one is read into before_ before
  // the change. A folder that does not exist makes fs::current_path throw.
  explicit InFolder(const std::string& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  // Runs on a failed ASSERT too, which returns from the test early, so later tests do not start in
  // a folder of this one.
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

class BatchNamesTest : public BatchTest {
 protected:
  void SetUp() override {
    // Packed once and read back, so that Return can write the same bytes under any name. The file
    // lies beside the folders the tests hand to a batch, never inside one, and so is not counted
    // among their inputs.
    Pack(ReadFile(LX_SAMPLE_JSON), "sample.ret");
    sample_ = ReadFile(Path("sample.ret"));
  }
  void Return(const std::string& name) { Write(name, sample_); }
  std::string sample_;
};

TEST_F(BatchNamesTest, EverySpellingOfAFolderResumesTheSameBatch) {
  // The escapes are UTF-8 for accented letters. A hex escape swallows all hex digits that follow
  // it; here a space, an "o" or another escape ends each one. A letter from a to f straight after
  // would need the literal split.
  for (const std::string name : {"clients/A&B Consulting, LLC/2005.ret", "clients/Jos\xc3\xa9 Ni\xc3\xb1o/2005.ret",
                                 "clients/Jos\xc3\xa9 Ni\xc3\xb1o/2006.ret"}) {
    Return(name);
  }
  // Must come before the first run: "clients", "out" and "tb.jsonl" below are relative, both for
  // the command and for the test's own reads.
  InFolder here(Path(""));
  // In byte order of the paths, since the loop below compares line i of the results file with
  // entry i here.
  const std::vector<std::string> relatives = {"A&B Consulting, LLC/2005.ret", "Jos\xc3\xa9 Ni\xc3\xb1o/2005.ret",
                                              "Jos\xc3\xa9 Ni\xc3\xb1o/2006.ret"};
  const CliRun first = RunCli({"batch", "clients", "-o", "out", "--results", "tb.jsonl"});
  ASSERT_EQ(first.status, 0) << first.err;
  struct Spelling {
    std::string typed;
    std::string recorded;  // how the results file names the folder
  };
  // All the spellings resume the same tb.jsonl, each from what the one before it left. The order
  // therefore counts: the plain "clients" at the end checks the way back from a record that holds
  // absolute paths to one with relative paths.
  const std::vector<Spelling> spellings = {
      {"clients/", "clients"}, {"./clients", "clients"}, {"clients//", "clients"},
      {"./clients/./", "clients"}, {Path("clients"), Path("clients")}, {"clients", "clients"}};
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(spelling.typed);
    const CliRun resumed = RunCli({"batch", spelling.typed, "-o", "out/", "--results", "tb.jsonl", "--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("0 converted, 0 partial, 0 failed"), std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find("3 skipped"), std::string::npos) << resumed.err;
    const std::vector<Json> lines = Results("tb.jsonl");
    ASSERT_EQ(lines.size(), 3u) << ReadFile("tb.jsonl");
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(PathIn(lines[i], "input"), spelling.recorded + "/" + relatives[i]);
      // Cuts the four characters of ".ret": "A&B Consulting, LLC/2005.ret" is expected at "out/A&B
      // Consulting, LLC/2005.json". The slash typed after "out/" must not be doubled in the
      // record.
      EXPECT_EQ(PathIn(lines[i], "output"), "out/" + relatives[i].substr(0, relatives[i].size() - 4) + ".json");
      EXPECT_EQ(lines[i]["resumed"], true);
    }
    // Where its relative paths start, so that a page made elsewhere links right.
    const std::vector<Json> records = BatchRecords("tb.jsonl");
    // Still one record after several resumes: a resumed batch does not pile up records of the
    // earlier ones.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["folder"], fs::current_path().string());
    EXPECT_EQ(records[0]["end"], "finished");
  }
  const CliRun overview = RunCli({"overview", "tb.jsonl", "-o", "again.html"});
  EXPECT_NE(overview.err.find(": 3 files"), std::string::npos) << overview.err;
}

TEST_F(BatchNamesTest, AFileReachedTwiceIsConvertedOnceUnderItsSmallestPath) {
  const std::string nino = "clients/Jos\xc3\xa9 Ni\xc3\xb1o";
  Return(nino + "/2005.ret");
  Return("clients/A/2005.ret");
  Return("elsewhere/outside.ret");
  // A link's relative target starts at the link's own folder, so this one leads to
  // clients/A/2005.ret. That path sorts before the link's ("A" before "J"), so the file goes by
  // its own name and the link gets no line.
  fs::create_symlink("../A/2005.ret", Path(nino + "/link to A.ret"));  // inside the tree
  // The target lies outside the tree, so this link is the only way the batch reaches it, and the
  // return is recorded under the link's path.
  fs::create_symlink(Path("elsewhere/outside.ret"), Path("clients/outside.ret"));
  fs::create_symlink("no such return.ret", Path("clients/dangling.ret"));
  // The two links point at each other, so neither can ever be resolved to a file.
  fs::create_symlink("loop2.ret", Path("clients/loop1.ret"));
  fs::create_symlink("loop1.ret", Path("clients/loop2.ret"));
  fs::create_directories(Path("clients/A/deeper"));
  fs::create_directory_symlink("..", Path("clients/A/deeper/up"));  // a loop of folders, not followed
  const std::string clients = Path("clients");
  // One expectation for all the cases below. Links that cannot be resolved are listed as failed
  // rather than dropped, while "link to A.ret" and anything below "up" must not appear at all.
  const std::map<std::string, std::string> expected = {
      {clients + "/A/2005.ret", "converted"},
      {Path(nino + "/2005.ret"), "converted"},
      {clients + "/outside.ret", "converted"},
      {clients + "/dangling.ret", "failed"},
      {clients + "/loop1.ret", "failed"},
      {clients + "/loop2.ret", "failed"},
  };
  struct Case {
    const char* what;
    std::vector<std::string> inputs;
  };
  // The inputs overlap in different orders, yet inputs and output names must come out the same.
  // Output names follow the outer folder: 2005.ret below the accented folder keeps that folder in
  // its output path even where the folder, or the return itself, is given first.
  const std::vector<Case> cases = {
      {"the folder", {clients}},
      {"the folder and a folder inside it", {clients, Path(nino)}},
      {"the same, the other way round", {Path(nino), clients}},
      {"the folder, a return of it, and the folder again", {Path(nino + "/2005.ret"), clients, clients + "/"}},
  };
  std::string firstResults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Path("out");
    // Emptied so that the outputs seen below are this case's alone. The results file does stay
    // from the case before, and a batch given neither --resume nor --force would refuse it.
    fs::remove_all(out);
    std::vector<std::string> args = {"batch"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    // Each case's record anew.
    args.insert(args.end(), {"-o", out, "--results", Path("r.jsonl"), "--force"});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 20) << run.err;  // the links that lead nowhere need a person
    EXPECT_EQ(StatusByInput(Path("r.jsonl")), expected) << ReadFile(Path("r.jsonl"));
    std::set<std::string> outputs;
    for (const auto& [name, bytes] : FilesUnder(out)) outputs.insert(name);
    EXPECT_EQ(outputs, (std::set<std::string>{"A/2005.json", "Jos\xc3\xa9 Ni\xc3\xb1o/2005.json", "outside.json"}));
    for (const Json& line : Results(Path("r.jsonl"))) {
      if (PathIn(line, "input") == clients + "/dangling.ret") {
        EXPECT_NE(line["message"].get<std::string>().find("a symbolic link that leads to no file"),
                  std::string::npos) << line;
      }
      // The plural tells this message from the dangling link's, which speaks of "a symbolic link".
      if (PathIn(line, "input") == clients + "/loop1.ret") {
        EXPECT_NE(line["message"].get<std::string>().find("symbolic links"), std::string::npos) << line;
      }
    }
  }

  // A return given twice by itself is one file, converted once.
  const CliRun twice = RunCli({"batch", clients + "/A/2005.ret", clients + "/A/./2005.ret", "-o", Path("twice"),
                               "--results", Path("twice.jsonl")});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(StatusByInput(Path("twice.jsonl")),
            (std::map<std::string, std::string>{{clients + "/A/2005.ret", "converted"}}));
}

TEST_F(BatchNamesTest, ReturnsOfOneFolderThatWouldShareAnOutputKeepTheirWholeNames) {
  Return("in/A/2005.ret");
  Return("in/A/2005.bak");  // a backup: a copy, a return too
  // Differs from 2005.ret only in case, so the test needs a file system that tells the two names
  // apart.
  Return("in/A/2005.RET");
  Return("in/B/2005.ret");  // alone in its folder: the name as ever
  Return("in/C/a.ret");
  Return("in/C/a.report.ret");  // its output is a.ret's report
  const std::string out = Path("out");
  // The report option is what makes the pair in C clash: a.ret would write a.json and
  // a.report.json, and a.report.ret would write a.report.json as well.
  const CliRun run = RunCli({"batch", Path("in"), "-o", out, "--results", Path("r.jsonl"), "--report", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> outputs;
  for (const auto& [name, bytes] : FilesUnder(out)) outputs.insert(name);
  // Six returns with an output and a report each make twelve files. In C both returns take their
  // whole names, not just one of them.
  EXPECT_EQ(outputs, (std::set<std::string>{"A/2005.ret.json", "A/2005.ret.report.json", "A/2005.bak.json",
                                            "A/2005.bak.report.json", "A/2005.RET.json", "A/2005.RET.report.json",
                                            "B/2005.json", "B/2005.report.json", "C/a.ret.json",
                                            "C/a.ret.report.json", "C/a.report.ret.json",
                                            "C/a.report.ret.report.json"}));
  // The five are the three in A and the two in C. The message gives one as its example, 2005.RET,
  // which comes first in byte order because capitals sort before small letters.
  EXPECT_NE(run.err.find("5 returns keep their whole name in the output folder, since another file of the same "
                         "folder would write the same output: " + Path("in/A/2005.RET") + " into " + out +
                         "/A/2005.RET.json"),
            std::string::npos)
      << run.err;
  for (const Json& line : Results(Path("r.jsonl"))) {
    const std::string input = PathIn(line, "input");
    // Leaves the path below the input folder: "A/2005.bak" is expected at A/2005.bak.json, while
    // "B/2005.ret", which has no rival, loses its extension and becomes B/2005.json.
    const std::string relative = input.substr(Path("in/").size());
    const bool alone = relative == "B/2005.ret";
    EXPECT_EQ(PathIn(line, "output"), out + "/" + (alone ? "B/2005" : relative) + ".json");
  }

  // A backup that appears later leaves the earlier output where it is.
  Return("later/2005.ret");
  ASSERT_EQ(RunCli({"batch", Path("later"), "-o", Path("o2"), "--results", Path("later.jsonl")}).status, 0);
  // Had both been there from the start, both would have kept their whole names. Here 2005.json is
  // already on record for 2005.ret, so only the newcomer takes the longer name, and the one
  // conversion reported is its own.
  Return("later/2005.bak");
  const CliRun resumed =
      RunCli({"batch", Path("later"), "-o", Path("o2"), "--results", Path("later.jsonl"), "--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("1 converted, 0 partial, 0 failed"), std::string::npos) << resumed.err;
  std::map<std::string, std::string> named;
  for (const Json& line : Results(Path("later.jsonl"))) named[PathIn(line, "input")] = PathIn(line, "output");
  EXPECT_EQ(named, (std::map<std::string, std::string>{{Path("later/2005.ret"), Path("o2/2005.json")},
                                                       {Path("later/2005.bak"), Path("o2/2005.bak.json")}}));
  std::set<std::string> kept;
  for (const auto& [name, bytes] : FilesUnder(Path("o2"))) kept.insert(name);
  // A 2005.ret.json here would mean that the earlier return had been converted again under a new
  // name.
  EXPECT_EQ(kept, (std::set<std::string>{"2005.json", "2005.bak.json"}));
}

TEST_F(BatchNamesTest, AFileNamedLikeAReturnThatIsNoneNeedsAPerson) {
  std::string damaged = sample_;
  // Only the first byte is changed; the rest is still the sample, so the start alone decides that
  // this is no return.
  damaged[0] = 'X';
  struct Case {
    const char* name;
    std::string bytes;
    std::string status;
    std::string says;
  };
  // An empty "says" is found in any message, so the converted case checks its status only.
  // 2003.DAT counts as unreadable because 2004.dat is a return with that extension, case aside; no
  // return here ends in .pdf or lacks an extension, so those two files are merely not returns.
  const std::vector<Case> cases = {
      {"empty.ret", "", "unreadable", "cannot be read as a return: it is empty"},
      {"short.ret", "DI", "unreadable", "cannot be read as a return: it is too short to be a return (2 bytes)"},
      {"first byte.ret", damaged, "unreadable", "cannot be read as a return: it starts with neither"},
      {"UPPER.RET", "scanned", "unreadable", "it starts with neither"},
      // Any extension a return of the batch has names returns too.
      {"2004.dat", sample_, "converted", ""},
      {"2003.DAT", "a damaged copy", "unreadable", "it starts with neither"},
      {"letter.pdf", "%PDF-1.4", "notReturn", "not a return file"},
      {"noextension", "", "notReturn", "not a return file"},
  };
  for (const Case& c : cases) Write(std::string("in/") + c.name, c.bytes);
  const CliRun run = RunCli({"batch", Path("in"), "-o", Path("out"), "--results", Path("r.jsonl")});
  EXPECT_EQ(run.status, 20) << run.err;
  // Counted from the table: empty, short, first byte, UPPER and 2003.DAT are unreadable;
  // letter.pdf and noextension are not returns. A new case changes these numbers.
  EXPECT_NE(run.err.find("0 timed out), 5 unreadable, 2 not returns"), std::string::npos) << run.err;
  std::map<std::string, Json> lines;
  for (const Json& line : Results(Path("r.jsonl"))) lines[PathIn(line, "input")] = line;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json& line = lines[Path(std::string("in/") + c.name)];
    EXPECT_EQ(line["status"], c.status);
    EXPECT_NE(line["message"].get<std::string>().find(c.says), std::string::npos) << line;
    // Unreadable files must also be named on the error output, so that a person learns of them
    // without opening the results file.
    if (c.status == "unreadable") {
      EXPECT_NE(run.err.find(Path(std::string("in/") + c.name) + ": cannot be read as a return"), std::string::npos)
          << run.err;
    }
  }

  // A batch of nothing but such files has failed too.
  Write("only/2005.ret", "");
  const CliRun only = RunCli({"batch", Path("only"), "-o", Path("o2")});
  EXPECT_EQ(only.status, 20) << only.err;
}

}  // namespace
}  // namespace lx::clitest
