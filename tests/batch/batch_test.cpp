// lximport batch as people run it: over a mixed folder every result and
// output is what `lximport convert` gives for the same file; a library that
// crashes or hangs costs only its own returns; an interrupted batch leaves no
// partial file and --resume completes it; what must be refused is refused
// before anything is written; shards split the files without overlap; each
// review report is the one convert writes; progress is one redrawn line on a
// terminal and plain lines in a log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_fixture.h"
#include "batch_files.h"
#include "path_json.h"

namespace lx::clitest {
namespace {

// What `lximport convert` says and leaves for one file, converted into the
// output path the batch used.
struct Converted {
  // Exit status of the run. The tests read 0 as converted in full and 16 as converted in part; the
  // other values count as failed.
  int status = 0;
  // Taken from the first line on standard error, without the command's prefix. It stays empty when
  // there is no such line or the line starts with something else.
  std::string message;
  // Tells a run that left no file from one that left an empty file; output is empty in both cases.
  bool kept = false;
  std::string output;
};

// The caller must clear the output path first, because kept comes only from whether a file is
// there after the run: a leftover of the batch would count as convert's own. The output path
// matters for the message too, which callers compare word for word with the batch's.
Converted ConvertAlone(const std::string& input, const std::string& output, const std::string& passwordFile,
                       const std::string& host = "") {
  std::vector<std::string> args = {"convert", input, "-o", output};
  // An empty name leaves the option out altogether, which is how the case of a protected return
  // without a password is run.
  if (!passwordFile.empty()) args.insert(args.end(), {"--password-file", passwordFile});
  if (!host.empty()) args.insert(args.end(), {"--host-lib", host});
  const CliRun run = RunCli(args);
  Converted converted;
  converted.status = run.status;
  const std::string prefix = "lximport convert: ";
  const std::vector<std::string> lines = run.ErrLines();
  if (!lines.empty() && lines[0].starts_with(prefix)) converted.message = lines[0].substr(prefix.size());
  converted.kept = Exists(output);
  if (converted.kept) converted.output = ReadFile(output);
  return converted;
}

TEST_F(BatchTest, EachResultAndOutputIsWhatConvertGivesForTheFile) {
  const std::string sample = ReadFile(LX_SAMPLE_JSON);
  Pack(sample, "in/good.ret");
  Pack(SampleWithEin("98-7654321"), "in/sub/deep/second.ret");
  Pack(sample, "in/sub/protected.ret", true);
  Pack(sample, "in/sub/no password.ret", true);
  Pack(sample, "in/sub/wrong.ret", true);
  Pack(sample, "in/unprotected-given.ret");
  Pack(sample, "in/with spaces/a return.ret");
  Pack(sample, "in/bytes/caf\xe9-\xc3\xa9.ret");  // not valid UTF-8
  Pack(sample, "in/\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1/\xce\xb4\xce\xae\xce\xbb\xcf\x89.ret");  // Greek
  Pack(sample, "in/\xe6\x9d\x8e\xe6\x98\x8e 04/2005.ret");  // CJK
  Pack(sample, "in/Jos\xc3\xa9 Ni\xc3\xb1o/M\xc3\xbcller.ret");  // Latin-1 letters
  Pack(SampleWithEin("11-1111111"), "lone/lone.dat");
  Write("in/damaged.ret", Damaged());
  Write("in/truncated.ret", ReadFile(Path("in/good.ret")).substr(0, 300));
  Write("in/cut.ret", ReadFile(Path("in/good.ret")).substr(0, 13598));  // converted in part
  Write("in/letter.pdf", "%PDF-1.4 a letter to a client\n");
  Write("in/notes/readme.txt", "not a return\n");
  Write("in/tiny", "DI");
  const std::string passwords = PasswordsFile({{"sub/protected.ret", kPassword},
                                               {"sub/wrong.ret", "not-" + kPassword},
                                               {"unprotected-given.ret", kPassword}});
  const std::string out = Path("out");
  const std::string results = Path("results.jsonl");
  const CliRun run = RunCli({"batch", Path("in"), Path("lone/lone.dat"), "-o", out, "--results", results,
                             "--passwords", passwords, "--jobs", "3"});
  EXPECT_EQ(run.status, 20) << run.err;  // some returns failed
  EXPECT_NE(run.err.find("9 converted, 1 partial, 5 failed (5 with an error, 0 crashed, 0 timed out), "
                         "0 unreadable, 3 not returns"),
            std::string::npos)
      << run.err;
  // The files that are not returns get one line, not one each; the last line
  // says where the results are.
  EXPECT_NE(run.err.find("lximport batch: 3 files are not returns; they are listed in the results file\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("letter.pdf"), std::string::npos) << run.err;
  EXPECT_EQ(run.ErrLines().back(), "lximport batch: the results, one line per file, are in " + Path("results.jsonl"));

  const std::vector<Json> lines = Results(results);
  ASSERT_EQ(lines.size(), 18u);
  // The summary's one count of what was not carried is the lines' own.
  int64_t notCarried = 0, nothingToEnter = 0;
  for (const Json& line : lines) {
    if (!line.contains("totals")) continue;
    notCarried += line["totals"]["notRead"].get<int64_t>();
    nothingToEnter += line["totals"]["nothingToEnter"].get<int64_t>();
  }
  EXPECT_GT(nothingToEnter, 0);
  EXPECT_NE(run.err.find("; of the returns converted, " + std::to_string(notCarried) + " not carried: " +
                         std::to_string(notCarried - nothingToEnter) + " to retype, " +
                         std::to_string(nothingToEnter) + " with nothing to enter\n"),
            std::string::npos)
      << run.err;
  std::vector<std::string> inputs;
  for (const Json& line : lines) inputs.push_back(PathIn(line, "input"));
  std::vector<std::string> sorted(inputs.begin(), inputs.end() - 1);  // the folder's, then the lone file
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), inputs.begin()));
  EXPECT_EQ(inputs.back(), Path("lone/lone.dat"));

  // The batch's outputs, then every file converted alone into the same path.
  const std::map<std::string, std::string> batchOutputs = FilesUnder(out);
  fs::remove_all(out);
  std::map<std::string, std::string> statuses;
  for (const Json& line : lines) {
    const std::string input = PathIn(line, "input");
    statuses[fs::path(input).filename().string()] = line["status"];
    SCOPED_TRACE(input);
    if (line["status"] == "notReturn") {
      EXPECT_TRUE(line["output"].is_null());
      EXPECT_TRUE(line["code"].is_null());
      continue;
    }
    const std::string relative = input.starts_with(Path("in/")) ? input.substr(Path("in/").size()) : "lone.dat";
    const std::string output = out + "/" + cli::OutputName(relative, ".json");
    fs::create_directories(fs::path(output).parent_path());
    std::string passwordFile;
    if (relative == "sub/protected.ret" || relative == "unprotected-given.ret") passwordFile = LX_SAMPLE_PASSWORD;
    if (relative == "sub/wrong.ret") {
      passwordFile = Path("wrong.txt");
      WriteFile(passwordFile, "not-" + kPassword);
    }
    const Converted alone = ConvertAlone(input, output, passwordFile);
    if (line["status"] == "converted" || line["status"] == "partial") {
      // The totals are those of the return's review.
      std::vector<std::string> review = {"report", input, "-o", "-"};
      if (!passwordFile.empty()) review.insert(review.end(), {"--password-file", passwordFile});
      EXPECT_EQ(line["totals"], Json::parse(RunCli(review).out)["totals"]);
    } else {
      EXPECT_FALSE(line.contains("totals"));
    }
    const int code = line["code"].get<int>();
    // Where the password decides, the batch speaks of its passwords file and
    // names the entry that gave the password; otherwise it says what convert says.
    const std::map<std::string, std::string> passwordWords = {
        {"sub/no password.ret", "no password for this protected return: add its path, its folder or \"*\" to "
                                "the passwords file (0xFFFA)"},
        {"sub/wrong.ret", "the password of the passwords file's entry \"sub/wrong.ret\" is wrong"},
        {"unprotected-given.ret", "the passwords file's entry \"unprotected-given.ret\" gives a password, but "
                                  "the return is not protected (0xFFFA)"}};
    const auto words = passwordWords.find(relative);
    if (words != passwordWords.end()) {
      EXPECT_TRUE(line["message"].get<std::string>().starts_with(words->second)) << line["message"];
      EXPECT_EQ(code, 0xFFFA);
    } else {
      EXPECT_EQ(line["message"].get<std::string>(), cli::LossyUtf8(alone.message));
    }
    const bool entryGiven = relative == "sub/protected.ret" || relative == "sub/wrong.ret" ||
                            relative == "unprotected-given.ret";
    EXPECT_EQ(line.value("passwordEntry", ""), entryGiven ? relative : "");
    EXPECT_EQ(line["status"], alone.status == 0 ? "converted" : alone.status == 16 ? "partial" : "failed");
    EXPECT_EQ(code == 0, alone.status == 0 || alone.status == 16);
    if (code != 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
      EXPECT_EQ(line["hex"], hex);
      EXPECT_NE(alone.message.find(std::string("(") + hex + ")"), std::string::npos);
    }
    const std::string key = cli::OutputName(relative, ".json");
    EXPECT_EQ(batchOutputs.count(key) == 1, alone.kept);
    EXPECT_EQ(line["output"].is_null(), !alone.kept);
    if (alone.kept && batchOutputs.count(key) == 1) {
      EXPECT_EQ(batchOutputs.at(key), alone.output);
      EXPECT_EQ(PathIn(line, "output"), output);
    }
  }
  EXPECT_EQ(statuses["good.ret"], "converted");
  EXPECT_EQ(statuses["protected.ret"], "converted");
  EXPECT_EQ(statuses["caf\xe9-\xc3\xa9.ret"], "converted");
  EXPECT_EQ(statuses["no password.ret"], "failed");
  EXPECT_EQ(statuses["cut.ret"], "partial");
  EXPECT_EQ(statuses["tiny"], "notReturn");
  // Nothing but outputs in OUTDIR: no staging folder, no temporary file.
  for (const auto& [name, bytes] : batchOutputs) EXPECT_TRUE(name.ends_with(".json")) << name;

  const std::string everything = run.err + ReadFile(results);
  EXPECT_EQ(everything.find(kPassword), std::string::npos);

  // Any JSON reader gets the names as they are: Python opens every input and
  // output by its text, or by its exact bytes where the name is not UTF-8.
  fs::remove_all(out);
  ASSERT_EQ(RunCli({"batch", Path("in"), Path("lone/lone.dat"), "-o", out, "--results", results,
                    "--passwords", passwords, "--jobs", "3", "--force"})
                .status,
            20);
  WriteFile(Path("open.py"), R"(import base64, json, sys
opened = byBytes = 0
for text in open(sys.argv[1], encoding="utf-8"):
    line = json.loads(text)
    if "batch" in line:
        continue
    for key in ("input", "output"):
        if line[key] is None:
            continue
        path = line[key]
        if key + "Bytes" in line:
            path = base64.b64decode(line[key + "Bytes"])
            byBytes += 1
        with open(path, "rb"):
            opened += 1
print(opened, byBytes)
)");
  const std::string counts = Path("counts.txt");
  ASSERT_EQ(std::system(("python3 " + Path("open.py") + " " + results + " > " + counts).c_str()), 0);
  size_t paths = 0;
  for (const Json& line : Results(results)) paths += 1 + (line["output"].is_null() ? 0 : 1);
  EXPECT_EQ(ReadFile(counts), std::to_string(paths) + " 2\n");  // the invalid name's input and output

  // The invalid name, in full, and what --resume makes of it: it is found by
  // its bytes and skipped, as every converted return is.
  const std::string invalid = Path("in/bytes/caf\xe9-\xc3\xa9.ret");
  const CliRun resumed = RunCli({"batch", Path("in"), Path("lone/lone.dat"), "-o", out, "--results", results,
                                 "--passwords", passwords, "--resume"});
  EXPECT_EQ(resumed.status, 20) << resumed.err;
  bool seen = false;
  for (const Json& line : Results(results)) {
    if (PathIn(line, "input") != invalid) continue;
    seen = true;
    EXPECT_EQ(line["input"], Path("in/bytes/caf\xef\xbf\xbd-\xc3\xa9.ret"));
    EXPECT_EQ(line["inputBytes"], cli::Base64(invalid));
    EXPECT_EQ(PathIn(line, "output"), out + "/bytes/caf\xe9-\xc3\xa9.json");
    EXPECT_EQ(line["status"], "converted");
    EXPECT_EQ(line["resumed"], true);
    EXPECT_TRUE(line["message"].get<std::string>().starts_with(cli::LossyUtf8("converted " + invalid + " into ")))
        << line;
  }
  EXPECT_TRUE(seen);
}

// The EIN packed into a return tells the trap host library how to behave for it. Good returns
// stand before, between and after the bad ones, so a crash or a hang that took its neighbours
// along would show in the statuses.
TEST_F(BatchTest, ACrashOrAHangCostsOnlyItsOwnReturn) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/a-good.ret");
  Pack(SampleWithEin("TRAP-CRASH"), "in/b-crash.ret");
  Pack(SampleWithEin("TRAP-HANG"), "in/c-hang.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/d-good.ret");
  Pack(SampleWithEin("TRAP-CRASH"), "in/e-crash.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/f-good.ret");
  const std::string out = Path("out");
  // The steady clock is not moved by changes of the system time, so the measured duration can be
  // trusted against the bound below.
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = RunCli({"batch", Path("in"), "-o", out, "--results", Path("results.jsonl"), "--host-lib",
                             LX_TRAP_HOST_PATH, "--timeout", "1.5", "--jobs", "2"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 20) << run.err;
  // The hanging return is given up after 1.5 seconds. The bound leaves ample room for the other
  // five and still fails if the batch waits on the hang itself.
  EXPECT_LT(seconds, 10.0);

  // Converted with the same trap library as the batch, so that the bytes are comparable. One
  // reference is enough because the three good returns are packed from the same sample.
  const Converted reference =
      ConvertAlone(Path("in/a-good.ret"), Path("reference.json"), "", LX_TRAP_HOST_PATH);
  std::map<std::string, std::string> statuses;
  for (const Json& line : Results(Path("results.jsonl"))) {
    const std::string name = fs::path(PathIn(line, "input")).filename().string();
    statuses[name] = line["status"];
    // A library that died or was stopped returned nothing, so there is no code to report and no
    // output to name.
    if (line["status"] != "converted") {
      EXPECT_TRUE(line["code"].is_null()) << name;
      EXPECT_TRUE(line["output"].is_null()) << name;
    }
    // Signal 6 is SIGABRT, so the message must name the signal that ended the conversion and not
    // just say that it failed.
    if (line["status"] == "crashed") {
      EXPECT_NE(line["message"].get<std::string>().find("killed by signal 6"), std::string::npos);
    }
    if (line["status"] == "timedOut") {
      EXPECT_NE(line["message"].get<std::string>().find("1.5 seconds"), std::string::npos);
    }
  }
  EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"a-good.ret", "converted"},
                                                          {"b-crash.ret", "crashed"},
                                                          {"c-hang.ret", "timedOut"},
                                                          {"d-good.ret", "converted"},
                                                          {"e-crash.ret", "crashed"},
                                                          {"f-good.ret", "converted"}}));
  const std::map<std::string, std::string> outputs = FilesUnder(out);
  // Compares the whole folder and not only the expected names: a half-written file left by the
  // crashed or stopped conversions would be an extra entry and fail here.
  EXPECT_EQ(outputs, (std::map<std::string, std::string>{{"a-good.json", reference.output},
                                                         {"d-good.json", reference.output},
                                                         {"f-good.json", reference.output}}));
}

TEST_F(BatchTest, AnInterruptedBatchLeavesNoPartialFileAndResumeCompletesIt) {
  for (int i = 0; i < 12; ++i) {
    Pack(SampleWithEin("TRAP-SLOW-" + std::to_string(100 + i)), "in/r" + std::to_string(100 + i) + ".ret");
  }
  const std::vector<std::string> common = {"--host-lib", LX_TRAP_HOST_PATH, "--jobs", "2"};
  auto batch = [&](const std::string& out, const std::string& results, std::vector<std::string> more) {
    std::vector<std::string> args = {"batch", Path("in"), "-o", out, "--results", results};
    args.insert(args.end(), common.begin(), common.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  ASSERT_EQ(RunCli(batch(Path("whole"), Path("whole.jsonl"), {})).status, 0);
  const std::map<std::string, std::string> whole = FilesUnder(Path("whole"));
  ASSERT_EQ(whole.size(), 12u);

  const std::string results = Path("results.jsonl");
  const pid_t child = StartCli(batch(Path("out"), results, {}), Path("err.txt"));
  for (int wait = 0; wait < 1000 && Results(results).size() < 2; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGINT);
  EXPECT_EQ(WaitFor(child), 130) << ReadFile(Path("err.txt"));
  EXPECT_NE(ReadFile(Path("err.txt")).find("interrupted"), std::string::npos);
  const std::map<std::string, std::string> partial = FilesUnder(Path("out"));
  EXPECT_GE(partial.size(), 2u);
  EXPECT_LT(partial.size(), 12u);
  for (const auto& [name, bytes] : partial) {
    ASSERT_EQ(whole.count(name), 1u) << name;  // no staging folder, no temporary file
    EXPECT_EQ(bytes, whole.at(name)) << name;
  }
  EXPECT_EQ(Results(results).size(), partial.size());
  // The results and the page say what is left, and what to do about it.
  const std::string left = std::to_string(12 - partial.size());
  const std::vector<Json> records = BatchRecords(results);
  ASSERT_EQ(records.size(), 1u) << ReadFile(results);
  EXPECT_EQ(records[0]["end"], "interrupted");
  EXPECT_EQ(records[0]["notConverted"].dump(), left);
  EXPECT_NE(ReadFile(Path("results.html"))
                .find("<h1 class=\"unfinished\">Interrupted: " + left + " returns were not converted; run the same "
                      "command with --resume</h1>"),
            std::string::npos);
  // So does a page made again from the results, from another folder.
  fs::create_directories(Path("elsewhere"));
  const CliRun remade = RunCli({"overview", results, "-o", Path("elsewhere/again.html")});
  EXPECT_EQ(remade.status, 0) << remade.err;
  const std::string page = ReadFile(Path("elsewhere/again.html"));
  EXPECT_NE(page.find("Interrupted: " + left + " returns were not converted"), std::string::npos);
  EXPECT_NE(page.find("href=\"../in\""), std::string::npos);

  const CliRun resumed = RunCli(batch(Path("out"), results, {"--resume"}));
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.err.find("warning"), std::string::npos) << resumed.err;  // the record is no torn line
  EXPECT_EQ(BatchRecords(results).at(0)["end"], "finished");
  EXPECT_EQ(FilesUnder(Path("out")), whole);
  // One line per file: those the first run converted keep its line, marked
  // as carried over; the rest are this run's.
  const std::vector<Json> lines = Results(results);
  ASSERT_EQ(lines.size(), 12u) << ReadFile(results);
  std::set<std::string> inputs;
  size_t resumedLines = 0;
  for (const Json& line : lines) {
    EXPECT_TRUE(inputs.insert(line["input"].get<std::string>()).second) << line;
    EXPECT_EQ(line["status"], "converted") << line;
    if (line.contains("resumed")) {
      EXPECT_EQ(line["resumed"], true) << line;
      EXPECT_EQ(partial.count(fs::path(line["output"].get<std::string>()).filename().string()), 1u) << line;
      ++resumedLines;
    }
  }
  EXPECT_EQ(resumedLines, partial.size());
  // Resuming again skips everything and still says each file once; the
  // skipped returns are done, but they cost nothing and set no pace.
  const CliRun skipping = RunCli(batch(Path("out"), results, {"--resume"}));
  ASSERT_EQ(skipping.status, 0) << skipping.err;
  EXPECT_NE(skipping.err.find("12/12 returns (100%), 0 need a person, 0:00 elapsed, 0:00 left, 0.0/s"), std::string::npos)
      << skipping.err;
  const std::vector<Json> again = Results(results);
  ASSERT_EQ(again.size(), 12u);
  for (const Json& line : again) EXPECT_EQ(line.value("resumed", false), true) << line;
}

// An office's passwords file: UTF-8 keys for a return, a folder or every
// return, by the path relative to the INPUT or starting with it; the closest
// entry wins; passwords in Windows-1252; mistakes named, never the passwords.
// The processes that loaded the trap host while the batch ran, one entry a
// load, in the order of the loads.
std::vector<std::string> LoadsDuring(const std::string& record, const std::vector<std::string>& args) {
  ::setenv("LX_TRAP_LOADS", record.c_str(), 1);
  const CliRun run = RunCli(args);
  ::unsetenv("LX_TRAP_LOADS");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> loads;
  std::istringstream lines(Exists(record) ? ReadFile(record) : "");
  for (std::string line; std::getline(lines, line);) loads.push_back(line);
  return loads;
}

size_t Distinct(const std::vector<std::string>& loads) {
  return std::set<std::string>(loads.begin(), loads.end()).size();
}

TEST_F(BatchTest, AWorkerLoadsTheHostLibraryOnceAndIsReplacedAfterItsReturns) {
  const std::string sample = ReadFile(LX_SAMPLE_JSON);
  for (int i = 0; i < 10; ++i) Pack(sample, "in/r" + std::to_string(i) + ".ret");
  const std::vector<std::string> loads =
      LoadsDuring(Path("loads.txt"), {"batch", Path("in"), "-o", Path("out"), "--jobs", "1", "--worker-returns",
                                      "4", "--host-lib", LX_TRAP_HOST_PATH, "-q"});
  // 4 + 4 + 2 returns: three workers, each loading the library once.
  EXPECT_EQ(loads.size(), 3u);
  EXPECT_EQ(Distinct(loads), 3u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Exists(Path("out/r" + std::to_string(i) + ".json"))) << i;
}

TEST_F(BatchTest, WorkersStartAsTheWorkNeedsThem) {
  // Returns that keep a worker busy a third of a second each: while they
  // wait, a worker starts for each job.
  for (int i = 0; i < 8; ++i) Pack(SampleWithEin("TRAP-SLOW"), "slow/r" + std::to_string(i) + ".ret");
  const std::vector<std::string> slow = LoadsDuring(
      Path("slow-loads.txt"), {"batch", Path("slow"), "-o", Path("slow-out"), "--jobs", "4", "--host-lib",
                               LX_TRAP_HOST_PATH, "-q"});
  EXPECT_EQ(Distinct(slow), 4u);
  EXPECT_EQ(slow.size(), 4u);
  // One return needs one worker, whatever --jobs allows.
  Pack(ReadFile(LX_SAMPLE_JSON), "one/r.ret");
  const std::vector<std::string> one = LoadsDuring(
      Path("one-loads.txt"),
      {"batch", Path("one"), "-o", Path("one-out"), "--jobs", "8", "--host-lib", LX_TRAP_HOST_PATH, "-q"});
  EXPECT_EQ(one.size(), 1u);
}

TEST_F(BatchTest, PasswordsGoByFileFolderOrDefaultAndMistakesAreNamed) {
  const std::string jose = "Jos\xc3\xa9 Ni\xc3\xb1o/";
  const std::string li = "\xe6\x9d\x8e\xe6\x98\x8e 04/";
  const std::string oster = "\xc3\x98ster & Co/";
  const std::string muller = "M\xc3\xbcller/";
  PackLocked("clients/" + jose + "a.ret", "folder-jose");
  PackLocked("clients/" + jose + "special.ret", "sp\xe9" "cial-\x80");  // "spécial-€" in Windows-1252
  PackLocked("clients/" + li + "b.ret", "own-li");
  PackLocked("clients/" + oster + "c.ret", "the-default");
  Pack(ReadFile(LX_SAMPLE_JSON), "clients/" + oster + "plain.ret");  // unprotected: given no password
  PackLocked("clients/" + muller + "m.ret", "right-muller");
  PackLocked("clients/bytes/caf\xe9.ret", "the-default");  // a name no key can spell
  PackLocked("clients/deep/inner/d.ret", "deepest");
  PackLocked("clients/zed/z.ret", "its-own");  // only "*" covers it, with the wrong password
  const std::string clients = Path("clients");
  const std::string passwords = PasswordsFile({{jose, "folder-jose"},
                                               {jose + "special.ret", "sp\xc3\xa9" "cial-\xe2\x82\xac"},
                                               {clients + "/" + li + "b.ret", "own-li"},
                                               {"*", "the-default"},
                                               {muller, "wrong-muller"},
                                               {"deep/", "not-this"},
                                               {"deep/inner/", "deepest"},
                                               {"Nobody/x.ret", "unused"},
                                               {"Jos\xc3\x83\xc2\xa9 Ni\xc3\x83\xc2\xb1o/", "old-rule"}});
  const std::string results = Path("results.jsonl");
  const CliRun run = RunCli({"batch", clients, "-o", Path("out"), "--results", results, "--passwords", passwords});
  EXPECT_EQ(run.status, 20) << run.err;
  EXPECT_NE(run.err.find("lximport batch: warning: 2 entries of the passwords file match no return under the "
                         "INPUTs: \"Jos\xc3\x83\xc2\xa9 Ni\xc3\x83\xc2\xb1o/\", \"Nobody/x.ret\";"),
            std::string::npos)
      << run.err;
  struct Expected {
    std::string status;
    std::string entry;  // empty: no password given
  };
  const std::map<std::string, Expected> expected = {
      {jose + "a.ret", {"converted", jose}},
      {jose + "special.ret", {"converted", jose + "special.ret"}},
      {li + "b.ret", {"converted", clients + "/" + li + "b.ret"}},
      {oster + "c.ret", {"converted", "*"}},
      {oster + "plain.ret", {"converted", ""}},
      {muller + "m.ret", {"failed", muller}},
      {"bytes/caf\xe9.ret", {"converted", "*"}},
      {"deep/inner/d.ret", {"converted", "deep/inner/"}},
      {"zed/z.ret", {"failed", "*"}},
  };
  std::map<std::string, Expected> got;
  for (const Json& line : Results(results)) {
    const std::string relative = PathIn(line, "input").substr(clients.size() + 1);
    got[relative] = {line["status"], line.value("passwordEntry", "")};
    if (line["status"] == "failed") {
      EXPECT_EQ(line["code"], 0xFFFA);
      // The default's failure says that nothing closer matched.
      EXPECT_EQ(line["message"],
                relative == "zed/z.ret"
                    ? "no key of the passwords file names this return or one of its folders, and the "
                      "password of the default entry \"*\" is wrong for it, or the file is damaged where the "
                      "password is checked (0xFFFA); add the return's path or its folder with its password"
                    : "the password of the passwords file's entry \"" + muller +
                          "\" is wrong, or the file is damaged where the password is checked (0xFFFA); check "
                          "that entry, and if it is right, look for an undamaged copy of the return");
    }
  }
  for (const auto& [relative, want] : expected) {
    ASSERT_EQ(got.count(relative), 1u) << relative;
    EXPECT_EQ(got[relative].status, want.status) << relative;
    EXPECT_EQ(got[relative].entry, want.entry) << relative;
  }
  EXPECT_EQ(got.size(), expected.size());
  const std::string everything = run.err + ReadFile(results);
  for (const std::string secret : {"folder-jose", "own-li", "the-default", "wrong-muller", "deepest", "its-own"}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }

  // Each shard names the same unmatched entries: they are looked for over every file.
  const CliRun shard = RunCli({"batch", clients, "-o", Path("shard"), "--passwords", passwords, "--shard", "3/3"});
  EXPECT_NE(shard.err.find("2 entries of the passwords file match no return"), std::string::npos) << shard.err;

  // A password the host cannot be passed is refused before anything starts, by its entry.
  const std::string greek = PasswordsFile({{"*", "the-default"}, {muller, "\xce\xa9mega"}});
  const CliRun refused = RunCli({"batch", clients, "-o", Path("refused"), "--passwords", greek});
  EXPECT_EQ(refused.status, 21) << refused.err;
  EXPECT_NE(refused.err.find("gives a password for \"" + muller +
                             "\" that has a character outside Windows-1252, which the host's passwords are "
                             "written in: \"\xce\xa9\" (U+03A9)\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("mega"), std::string::npos);
  EXPECT_FALSE(Exists(Path("refused")));
}

// The first run has no passwords file, so the locked return fails while the plain one converts.
// The second run adds the password and must convert just the one that is missing.
TEST_F(BatchTest, ResumeTriesAgainWhatFailedAndForceOverwrites) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/plain.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/locked.ret", true);
  const std::string out = Path("out");
  const std::string results = Path("results.jsonl");
  EXPECT_EQ(RunCli({"batch", Path("in"), "-o", out, "--results", results}).status, 20);
  EXPECT_FALSE(Exists(out + "/locked.json"));

  const std::string passwords = PasswordsFile({{"locked.ret", kPassword}});
  const CliRun resumed =
      RunCli({"batch", Path("in"), "-o", out, "--results", results, "--passwords", passwords, "--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  std::vector<std::string> statuses;
  for (const Json& line : Results(results)) statuses.push_back(line["status"]);
  EXPECT_EQ(statuses, (std::vector<std::string>{"converted", "converted"}));
  // Both returns hold the same sample, so protection must make no difference to the output.
  EXPECT_EQ(ReadFile(out + "/locked.json"), ReadFile(out + "/plain.json"));

  // The replaced text shows that --force writes again even where an output exists. Any bytes left
  // over from it would break the comparison with locked.json.
  WriteFile(out + "/plain.json", "stale");
  const CliRun forced = RunCli({"batch", Path("in"), "-o", out, "--passwords", passwords, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadFile(out + "/plain.json"), ReadFile(out + "/locked.json"));
}

// A return that leaves no output takes away what an earlier run left only
// when it is a plain file the user may change: never a read-only one, nor a
// link or what it leads to.
TEST_F(BatchTest, AReturnLeftWithoutOutputKeepsAnEarlierReadOnlyOutputOrLink) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/kept.ret", true);
  Pack(ReadFile(LX_SAMPLE_JSON), "in/linked.ret", true);
  Pack(ReadFile(LX_SAMPLE_JSON), "in/stale.ret", true);
  const std::string out = Path("out");
  fs::create_directory(out);
  Write("out/kept.json", "earlier");
  fs::permissions(out + "/kept.json", fs::perms::owner_read);
  Write("elsewhere.json", "earlier");
  fs::create_symlink(Path("elsewhere.json"), out + "/linked.json");
  Write("out/stale.json", "earlier");
  // No password: each fails, and --force lets it go over what is there.
  const CliRun run = RunCli({"batch", Path("in"), "-o", out, "--force"});
  EXPECT_EQ(run.status, 20) << run.err;
  EXPECT_EQ(ReadFile(out + "/kept.json"), "earlier");
  EXPECT_EQ(fs::status(out + "/kept.json").permissions(), fs::perms::owner_read);
  EXPECT_TRUE(fs::is_symlink(out + "/linked.json"));
  EXPECT_EQ(ReadFile(Path("elsewhere.json")), "earlier");
  EXPECT_FALSE(Exists(out + "/stale.json")) << "a plain earlier output would mislead";
}

// The outputs and review pages hold the return's values: no one reads them
// who may not read the return, and a protected return's are its user's
// alone, whatever the umask; the results file and the overview hold no
// values and get the umask's mode.
TEST_F(BatchTest, OutputsAreNoMoreReadableThanTheirReturn) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/locked.ret", true);
  Pack(ReadFile(LX_SAMPLE_JSON), "in/private.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/shared.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/group.ret");
  fs::permissions(Path("in/private.ret"), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(Path("in/group.ret"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string passwordFile = Path("password.txt");
  Write("password.txt", kPassword);
  fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write);
  const std::string passwords = PasswordsFile({{"locked.ret", kPassword}});
  const mode_t was = ::umask(022);
  const auto mode = [](const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
  };
  const std::map<std::string, int> expected = {{"locked", 0600}, {"private", 0600}, {"shared", 0644}, {"group", 0640}};
  for (const auto& [name, made] : expected) {
    SCOPED_TRACE(name);
    const std::string input = Path("in/" + name + ".ret");
    std::vector<std::string> password;
    if (name == "locked") password = {"--password-file", passwordFile};
    const auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), password.begin(), password.end());
      const CliRun run = RunCli(args);
      EXPECT_EQ(run.status, 0) << run.err;
    };
    with({"convert", input, "-o", Path(name + ".json"), "--report", Path(name + ".report.html")});
    with({"report", input, "-o", Path(name + ".review.json")});
    with({"unpack", input, "-o", Path(name + ".description.json")});
    for (const std::string suffix : {".json", ".report.html", ".review.json", ".description.json"}) {
      EXPECT_EQ(mode(Path(name + suffix)), made) << std::oct << suffix;
    }
  }
  const std::string out = Path("out");
  const CliRun batch = RunCli({"batch", Path("in"), "-o", out, "--passwords", passwords, "--report", "html",
                               "--results", Path("results.jsonl")});
  EXPECT_EQ(batch.status, 0) << batch.err;
  for (const auto& [name, made] : expected) {
    EXPECT_EQ(mode(out + "/" + name + ".json"), made) << std::oct << name;
    EXPECT_EQ(mode(out + "/" + name + ".report.html"), made) << std::oct << name;
  }
  EXPECT_EQ(mode(Path("results.jsonl")), 0644);
  EXPECT_EQ(mode(Path("results.html")), 0644);
  ::umask(was);
}

TEST_F(BatchTest, EachReportIsWhatConvertWritesBesideItsOutput) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/sub/good.ret");
  // A return that fails gets a report as well, so both kinds are compared with what convert
  // writes.
  Write("in/truncated.ret", ReadFile(Path("in/sub/good.ret")).substr(0, 300));
  const std::string out = Path("out");
  const CliRun run = RunCli({"batch", Path("in"), "-o", out, "--report", "json"});
  EXPECT_EQ(run.status, 20) << run.err;
  for (const std::string name : {"sub/good", "truncated"}) {
    const std::string report = Path("alone.report.json");
    const CliRun alone =
        RunCli({"convert", Path("in/" + name + ".ret"), "-o", Path("alone.json"), "--report", report});
    ASSERT_TRUE(Exists(report)) << alone.err;
    EXPECT_EQ(ReadFile(out + "/" + name + ".report.json"), ReadFile(report)) << name;
  }
  EXPECT_EQ(FilesUnder(out).size(), 3u);  // two reports, one output
  // A report in the way is an existing output.
  const CliRun again = RunCli({"batch", Path("in"), "-o", out, "--report", "json"});
  // The refusal covers the whole batch and comes from its checks before the start, unlike 20,
  // which means that the batch ran and some returns did not convert fully.
  EXPECT_EQ(again.status, 21);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
}

TEST_F(BatchTest, RefusalsComeBeforeAnythingIsWritten) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/good.ret");
  for (const std::string folder : {"clash1", "clash2"}) {
    Pack(ReadFile(LX_SAMPLE_JSON), folder + "/a.ret");
    Pack(ReadFile(LX_SAMPLE_JSON), folder + "/b.ret");
  }
  Pack(ReadFile(LX_SAMPLE_JSON), "nest/x.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "nest/x.json/y.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "self/a.json");  // a return whose output would be itself
  Write("existing/good.json", "earlier");
  const std::string open = PasswordsFile({{"good.ret", kPassword}}, 0644);
  // Past the parser's bounds, a passwords file is refused as it is read.
  const auto privateFile = [&](const std::string& name, const std::string& text) {
    WriteFile(Path(name), text);
    ::chmod(Path(name).c_str(), 0600);
    return Path(name);
  };
  const std::string deep =
      privateFile("deep.json", "{\"good.ret\": " + std::string(64, '[') + std::string(64, ']') + "}");
  const std::string longKey = privateFile("long-key.json", Json({{std::string(4097, 'k'), kPassword}}).dump());
  const std::string keyAtBound =
      privateFile("key-at-bound.json", Json({{std::string(4096, 'k'), kPassword}, {"good.ret", 7}}).dump());
  // A key is named as a JSON string, so that its line ends stay in the message's one line.
  const std::string broken = privateFile("broken.json", "{\"good.ret\": \"secret-one\",\n"
                                                       " \"other.ret\": \"secret-two\"\n"
                                                       "  \"third.ret\": \"secret-three\"}");
  const std::string lineEnd = privateFile("line-end.json", Json({{"a\nb.ret", "\u03a9"}}).dump());
  WriteFile(Path("private.json"), Json({{"good.ret", kPassword}}).dump());
  ::chmod(Path("private.json").c_str(), 0600);
  std::map<std::string, std::string> readOnly;
  for (const std::string name : {"self/a.json", "in/good.ret", "private.json"}) readOnly[name] = ReadFile(Path(name));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string says;
    std::string outdir;
  };
  const std::vector<Case> cases = {
      // Every collision at once, so that they do not surface one run at a time.
      {"two INPUTs, one output folder", {"batch", Path("clash1"), Path("clash2"), "-o", Path("o1")}, 21,
       Path("clash1/a.ret") + " and " + Path("clash2/a.ret") + " would both write a.json; " + Path("clash1/b.ret") +
           " and " + Path("clash2/b.ret") + " would both write b.json in " + Path("o1") + "; nothing was converted",
       Path("o1")},
      {"an output where a folder must be", {"batch", Path("nest"), "-o", Path("o2")}, 21,
       "would need both a file and a folder named x.json", Path("o2")},
      {"output folder inside an input", {"batch", Path("in"), "-o", Path("in/out")}, 21,
       "is inside the input folder", Path("in/out")},
      {"an output exists", {"batch", Path("in"), "-o", Path("existing")}, 21,
       Path("existing/good.json") + " already exists", ""},
      {"passwords readable by others",
       {"batch", Path("in"), "-o", Path("o3"), "--passwords", open}, 21, "mode 0644", Path("o3")},
      {"passwords nested too deep", {"batch", Path("in"), "-o", Path("o13"), "--passwords", deep}, 21,
       "nests JSON deeper than 64 levels", Path("o13")},
      {"a passwords key too long", {"batch", Path("in"), "-o", Path("o14"), "--passwords", longKey}, 21,
       "has a key longer than 4096 bytes", Path("o14")},
      {"a passwords key with a line end", {"batch", Path("in"), "-o", Path("o16"), "--passwords", lineEnd}, 21,
       "for \"a\\nb.ret\" that has a character outside Windows-1252", Path("o16")},
      // A key at the bound is read: the file is refused only for its number.
      {"a passwords key at the bound", {"batch", Path("in"), "-o", Path("o15"), "--passwords", keyAtBound}, 21,
       "gives no text as the password of \"good.ret\"", Path("o15")},
      {"resume without results", {"batch", Path("in"), "-o", Path("o4"), "--resume"}, 2, "--resume needs --results",
       Path("o4")},
      {"resume and force", {"batch", Path("in"), "-o", Path("o5"), "--results", Path("r"), "--resume", "--force"},
       2, "give --resume or --force, not both", Path("o5")},
      // A JSON mistake by its place, never by the text around it, which may be a password.
      {"passwords that are no JSON", {"batch", Path("in"), "-o", Path("o17"), "--passwords", broken}, 21,
       "the passwords file " + broken + " is not valid JSON at line 3, column 13; nothing was converted", Path("o17")},
      // Each file beside OUTDIR is named for itself.
      {"results in a missing folder",
       {"batch", Path("in"), "-o", Path("o18"), "--results", Path("nodir/r.jsonl")}, 21,
       "the results file's folder " + Path("nodir") + " does not exist; make it first; nothing was converted",
       Path("o18")},
      {"overview in a missing folder",
       {"batch", Path("in"), "-o", Path("o19"), "--overview", Path("nodir/o.html")}, 21,
       "the overview page's folder " + Path("nodir") + " does not exist", Path("o19")},
      {"shard out of range", {"batch", Path("in"), "-o", Path("o6"), "--shard", "4/3"}, 2, "--shard takes K/N",
       Path("o6")},
      {"no such input", {"batch", Path("absent"), "-o", Path("o7")}, 21, "neither a folder nor", Path("o7")},
      {"an output over its own return", {"batch", Path("self/a.json"), "-o", Path("self")}, 21,
       Path("self/a.json") + " would be written over a return of this batch", ""},
      {"results over a return", {"batch", Path("in"), "-o", Path("o9"), "--results", Path("in/good.ret")}, 21,
       "is a return of this batch", Path("o9")},
      {"results over the passwords",
       {"batch", Path("in"), "-o", Path("o10"), "--results", Path("private.json"), "--passwords",
        Path("private.json")},
       21, "is the passwords file", Path("o10")},
      {"outputs to the standard output", {"batch", Path("in"), "-o", "-"}, 2, "the outputs go into a folder", ""},
      {"results to the standard output", {"batch", Path("in"), "-o", Path("o11"), "--results", "-"}, 2,
       "reads the results file back by path", Path("o11")},
      {"passwords from the standard input", {"batch", Path("in"), "-o", Path("o12"), "--passwords", "-"}, 2,
       "the passwords file is read by path", Path("o12")},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_EQ(run.err.find("secret-"), std::string::npos) << c.what << "\n" << run.err;
    if (!c.outdir.empty()) {
      EXPECT_FALSE(Exists(c.outdir)) << c.what;
    }
  }
  EXPECT_EQ(ReadFile(Path("existing/good.json")), "earlier");
  for (const auto& [name, bytes] : readOnly) EXPECT_EQ(ReadFile(Path(name)), bytes) << name;
  EXPECT_FALSE(Exists("-"));
}

// A converter of the first part that fails because the host library refused
// one of its writes: the library still returns 0, and every command says the
// return was converted in part, from the conversion that wrote the output.
TEST_F(BatchTest, AHostThatRefusesAWriteGivesAConversionInPartEverywhere) {
  // This EIN makes the trap library refuse one write. The same return then goes through convert,
  // through a batch with reports, through a batch without and through --resume, and all must agree
  // that it was converted in part.
  Pack(SampleWithEin("TRAP-REFUSE"), "in/refused.ret");
  const CliRun convert = RunCli({"convert", Path("in/refused.ret"), "-o", Path("alone.json"), "--host-lib",
                                 LX_TRAP_HOST_PATH, "--report", Path("alone.report.json")});
  EXPECT_EQ(convert.status, 16) << convert.err;
  EXPECT_NE(convert.err.find("IN PART: the conversion of form FW2 failed at row 12"), std::string::npos)
      << convert.err;
  EXPECT_TRUE(Exists(Path("alone.json")));
  const Json report = Json::parse(ReadFile(Path("alone.report.json")));
  // Code 0 and partial true stand side by side: the library's own result does not show the refused
  // write, so nobody may take a 0 for a full conversion.
  EXPECT_EQ(report["result"]["code"], 0);
  EXPECT_EQ(report["result"]["partial"], true);
  EXPECT_EQ(report["schedule"]["stoppedAt"]["row"], 12);

  const std::string results = Path("results.jsonl");
  const std::vector<std::string> batch = {"batch", Path("in"), "-o", Path("out"), "--results", results,
                                          "--host-lib", LX_TRAP_HOST_PATH, "--report", "json"};
  const CliRun run = RunCli(batch);
  EXPECT_EQ(run.status, 20) << run.err;
  EXPECT_NE(run.err.find("0 converted, 1 partial, 0 failed"), std::string::npos) << run.err;
  std::vector<Json> lines = Results(results);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["status"], "partial");
  EXPECT_EQ(lines[0]["code"], 0);
  EXPECT_EQ(PathIn(lines[0], "output"), Path("out/refused.json"));
  EXPECT_EQ(Json::parse(ReadFile(Path("out/refused.report.json")))["result"]["partial"], true);
  // The refused write carried nothing: the totals counted without a review
  // are the review's.
  EXPECT_EQ(lines[0]["totals"], report["totals"]);
  // Without --report the batch has no review to read the totals from, so this run covers the other
  // way of counting them.
  const CliRun counted = RunCli({"batch", Path("in"), "-o", Path("counted"), "--results", Path("counted.jsonl"),
                                 "--host-lib", LX_TRAP_HOST_PATH});
  EXPECT_EQ(counted.status, 20) << counted.err;
  const std::vector<Json> countedLines = Results(Path("counted.jsonl"));
  ASSERT_EQ(countedLines.size(), 1u);
  EXPECT_EQ(countedLines[0]["totals"], report["totals"]);

  // --resume converts it again, as it does a failed return.
  std::vector<std::string> resumed = batch;
  // The earlier output and report are still in place. --resume has to replace them and not refuse,
  // and the results file must end with one line for the return, not two.
  resumed.push_back("--resume");
  EXPECT_EQ(RunCli(resumed).status, 20);
  lines = Results(results);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["status"], "partial");
}

// A return whose forms no schedule row names converts fully: nothing stopped.
TEST_F(BatchTest, AReturnWithNoScheduledFormIsNotInPart) {
  // Packed from a description with a single form, so that the conversion meets none of the forms
  // it has a row for. This is the edge where "nothing converted" must not be confused with
  // "stopped early".
  Write("only.json", R"({"order": false, "layout": false, "swapped": false,
                       "forms": [{"code": "FTAXHIST", "fields": [{"name": "YEAR", "number": 2004}]}]})");
  const CliRun pack = RunCli({"pack", Path("only.json"), "-o", Path("only.ret")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  const CliRun convert = RunCli({"convert", Path("only.ret"), "-o", Path("only.out.json"), "--report",
                                 Path("only.report.json")});
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_EQ(convert.err.find("IN PART"), std::string::npos) << convert.err;
  EXPECT_EQ(Json::parse(ReadFile(Path("only.report.json")))["result"]["partial"], false);
}

// The totals a batch counts without a review are the review's, for every
// golden return of the independent writer (damaged ones among them), the
// sample and a return whose values have nothing to enter in each way; and
// what has nothing to enter is what the report's own values say.
TEST_F(BatchTest, TotalsCountedWithoutAReviewAreTheReviewsForEveryGoldenReturn) {
  struct Return {
    std::string name;
    std::optional<std::string> password;
  };
  std::vector<Return> returns = {{"sample", kPassword}, {"unused", std::nullopt}};
  Pack(ReadFile(LX_SAMPLE_JSON), "in/sample.ret", true);
  // A form no row selects: a field named unused only after its first name
  // (to retype), one named unused (nothing to enter), a stored 0 (nothing);
  // and in a form whose pool has a text of id 0, a stored 0 that names it.
  Write("unused.json", R"({"order": false, "layout": false, "swapped": false, "forms": [
    {"code": "FTAXHIST", "names": [["L7", 5], ["NOTUSED", 5], ["NOTUSED", 6], ["L9", 7]],
     "values": [{"field": 5, "value": 3}, {"field": 6, "value": 4}, {"field": 7, "value": 0}]},
    {"code": "FTAXHIST", "names": [["L1", 1]], "values": [{"field": 1, "value": 0}], "texts": [[0, "kept"]]}]})");
  const CliRun pack = RunCli({"pack", Path("unused.json"), "-o", Path("in/unused.ret")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  const std::string golden = LX_GOLDEN_DIR;
  if (Exists(golden + "/cases.json")) {
    for (const Json& c : Json::parse(ReadFile(golden + "/cases.json"))) {
      const std::string name = c.at("name");
      fs::copy_file(golden + "/" + name + ".ret", Path("in/" + name + ".ret"));
      std::optional<std::string> password;
      if (!c.at("password").is_null()) password = c.at("password").get<std::string>();
      returns.push_back({name, password});
    }
  } else {
    std::cerr << "the golden returns are not in " << golden << ": only the sample is compared\n";
  }
  Json book = Json::object();
  for (const Return& r : returns) {
    if (r.password) book[r.name + ".ret"] = *r.password;
  }
  const std::string passwords = PasswordsFile(book);
  const auto passwordArgs = [&](const Return& r) -> std::vector<std::string> {
    if (!r.password) return {};
    const std::string file = Path(r.name + ".password");
    WriteFile(file, *r.password);
    return {"--password-file", file};
  };

  const CliRun run = RunCli({"batch", Path("in"), "-o", Path("out"), "--results", Path("results.jsonl"),
                             "--passwords", passwords});
  // Some golden returns are damaged on purpose: converted in part.
  EXPECT_TRUE(run.status == 0 || run.status == 20) << run.err;
  std::map<std::string, Json> lineOf;
  for (const Json& line : Results(Path("results.jsonl"))) {
    lineOf[fs::path(PathIn(line, "input")).stem().string()] = line;
  }
  ASSERT_EQ(lineOf.size(), returns.size());
  for (const Return& r : returns) {
    SCOPED_TRACE(r.name);
    const Json& line = lineOf[r.name];
    ASSERT_TRUE(line["status"] == "converted" || line["status"] == "partial") << line;
    std::vector<std::string> report = {"report", Path("in/" + r.name + ".ret"), "-o", "-"};
    for (const std::string& arg : passwordArgs(r)) report.push_back(arg);
    const CliRun reported = RunCli(report);
    ASSERT_EQ(reported.status, line["status"] == "converted" ? 0 : 16) << reported.err;
    const Json review = Json::parse(reported.out);
    EXPECT_EQ(line["totals"], review.at("totals"));
    int64_t nothingToEnter = 0;
    for (const Json& source : review.at("sources")) {
      for (const Json& value : source.at("values")) {
        if (value.at("status") != "notRead") continue;
        if (value.value("name", "") == "NOTUSED" || (value.at("value") == 0 && !value.contains("namedText"))) {
          ++nothingToEnter;
        }
      }
    }
    EXPECT_EQ(review.at("totals").at("nothingToEnter"), nothingToEnter);
  }
  EXPECT_EQ(lineOf["unused"]["totals"]["notRead"], 4);
  EXPECT_EQ(lineOf["unused"]["totals"]["nothingToEnter"], 2);
}

TEST_F(BatchTest, ProgressIsOneRedrawnLineOnATerminalAndATenthALineInALog) {
  for (int i = 0; i < 20; ++i) Pack(ReadFile(LX_SAMPLE_JSON), "log/r" + std::to_string(i) + ".ret");
  const CliRun logged = RunCli({"batch", Path("log"), "-o", Path("out1"), "--jobs", "2"});
  EXPECT_EQ(logged.status, 0) << logged.err;
  std::vector<std::string> progress;
  for (const std::string& line : logged.ErrLines()) {
    if (line.find("/20 returns (") != std::string::npos) progress.push_back(line);
  }
  ASSERT_EQ(progress.size(), 10u) << logged.err;
  EXPECT_TRUE(progress.front().starts_with("lximport batch: 2/20 returns (10%), 0 need a person, "))
      << progress.front();
  EXPECT_TRUE(progress.back().starts_with("lximport batch: 20/20 returns (100%), 0 need a person, "))
      << progress.back();
  // The time elapsed, the time left and the pace, in that order.
  const std::string& last = progress.back();
  const size_t elapsed = last.find(" elapsed, ");
  const size_t left = last.find(" left, ");
  EXPECT_TRUE(elapsed != std::string::npos && left != std::string::npos && elapsed < left) << last;
  EXPECT_TRUE(last.ends_with("/s")) << last;
  EXPECT_EQ(logged.ErrLines().back().find("results"), std::string::npos);  // none were asked for
  EXPECT_EQ(logged.err.find('\r'), std::string::npos);

  for (int i = 0; i < 3; ++i) Pack(SampleWithEin("TRAP-SLOW"), "tty/r" + std::to_string(i) + ".ret");
  const auto onTerminal = [&](const char* term, const std::string& out) {
    ::setenv("TERM", term, 1);
    return RunOnTerminal({"batch", Path("tty"), "-o", Path(out), "--jobs", "1", "--host-lib", LX_TRAP_HOST_PATH})
        .screen;
  };
  // A terminal that cannot redraw gets the log's lines, no escape sequence.
  const std::string dumb = onTerminal("dumb", "out3");
  EXPECT_EQ(dumb.find("\033"), std::string::npos) << dumb;
  EXPECT_NE(dumb.find("lximport batch: 3/3 returns (100%)"), std::string::npos) << dumb;
  const std::string screen = onTerminal("xterm", "out2");
  size_t redraws = 0;
  for (size_t at = screen.find("\r"); at != std::string::npos; at = screen.find("\r", at + 1)) {
    if (screen.compare(at + 1, 1, "\n") != 0) ++redraws;  // the terminal's own line ends are \r\n
  }
  EXPECT_GE(redraws, 3u) << screen;
  EXPECT_NE(screen.find("/3 returns ("), std::string::npos) << screen;
  EXPECT_NE(screen.find("\rlximport batch: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("\033[K"), std::string::npos) << screen;
  EXPECT_NE(screen.find("3 converted, 0 partial, 0 failed"), std::string::npos) << screen;
}

// The rows a terminal of that many columns shows after the output: it
// wraps at the last column, goes back on \r, down on \n, clears the rest
// of the row on ESC [ K, and ignores other escapes.
std::vector<std::string> Rows(const std::string& output, size_t columns) {
  std::vector<std::string> rows(1);
  size_t row = 0;
  size_t column = 0;
  for (size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == rows.size()) rows.emplace_back();
    } else if (c == '\033' && i + 1 < output.size() && output[i + 1] == '[') {
      size_t end = i + 2;
      while (end < output.size() && !std::isalpha(static_cast<unsigned char>(output[end]))) ++end;
      if (end < output.size() && output[end] == 'K' && rows[row].size() > column) rows[row].resize(column);
      i = end;
    } else {
      if (column == columns) {  // the character goes to the next row
        column = 0;
        if (++row == rows.size()) rows.emplace_back();
      }
      if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
      rows[row][column++] = c;
    }
  }
  return rows;
}

// On 80 columns the line is redrawn in place without wrapping, so that
// nothing of it stays on the screen once the batch ends, and it counts the
// returns that need a person as the summary does: a partial one too.
TEST_F(BatchTest, TheProgressLineFitsAnEightyColumnTerminal) {
  for (int i = 0; i < 3; ++i) Pack(SampleWithEin("TRAP-SLOW"), "tty/r" + std::to_string(i) + ".ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "whole.ret");
  Write("tty/cut.ret", ReadFile(Path("whole.ret")).substr(0, 13600));
  ::setenv("TERM", "xterm", 1);
  const TerminalRun run = RunOnTerminal(
      {"batch", Path("tty"), "-o", Path("out"), "--jobs", "1", "--host-lib", LX_TRAP_HOST_PATH}, {}, 80);
  EXPECT_EQ(run.status, 20) << run.screen;
  EXPECT_NE(run.screen.find("1 needs a person"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("failed, 0:"), std::string::npos) << run.screen;
  size_t drawn = 0;
  for (const std::string& row : Rows(run.screen, 80)) {
    EXPECT_EQ(row.find(" returns ("), std::string::npos) << "a progress line left on the screen: " << row;
  }
  // Every redraw, from its \r to the next, holds fewer than 80 characters.
  for (size_t at = run.screen.find("\r"); at != std::string::npos; at = run.screen.find('\r', at + 1)) {
    const size_t end = run.screen.find_first_of("\r\n", at + 1);
    std::string drawing = run.screen.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (const size_t clear = drawing.find("\033[K"); clear != std::string::npos) drawing.erase(clear);
    if (drawing.find(" returns (") == std::string::npos) continue;
    ++drawn;
    EXPECT_LT(drawing.size(), 80u) << drawing;
  }
  EXPECT_GE(drawn, 3u) << run.screen;
  EXPECT_NE(run.screen.find("3 converted, 1 partial, 0 failed"), std::string::npos) << run.screen;
}

// The overview goes beside the results file, or where --overview says, and
// is made again after --resume from every line of the results file.
TEST_F(BatchTest, TheOverviewListsWhatNeedsAPerson) {
  // One return converts, one fails for want of a password and one is converted in part, so two of
  // the three files need a person.
  Pack(ReadFile(LX_SAMPLE_JSON), "in/good.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/locked.ret", true);
  Write("in/cut.ret", ReadFile(Path("in/good.ret")).substr(0, 13600));
  const CliRun run = RunCli({"batch", Path("in"), "-o", Path("out"), "--results", Path("r.jsonl"), "--report",
                             "html"});
  EXPECT_EQ(run.status, 20) << run.err;
  EXPECT_NE(run.err.find("the overview of the batch is " + Path("r.html")), std::string::npos) << run.err;
  const std::string page = ReadFile(Path("r.html"));
  EXPECT_NE(page.find("<h1>3 files: 2 returns need a person</h1>"), std::string::npos);
  EXPECT_NE(page.find("<strong>converted in part</strong>"), std::string::npos);
  // The link is relative to the page, which lies beside the out folder, so the page and the
  // reports can be moved together.
  EXPECT_NE(page.find("href=\"out/cut.report.html\""), std::string::npos);
  // The failed return must name a report too, or the page would have nothing to link to for one of
  // the files that need attention.
  for (const Json& line : Results(Path("r.jsonl"))) {
    EXPECT_TRUE(line["report"].is_string()) << line.dump();
  }

  const std::string passwords = PasswordsFile({{"locked.ret", kPassword}});
  // Now the locked return converts and only the cut one is left, which brings the heading from 2
  // to 1. It still says 3 files, although the good return was skipped in this run, because its
  // line is carried over.
  const CliRun resumed = RunCli({"batch", Path("in"), "-o", Path("out"), "--results", Path("r.jsonl"), "--report",
                                 "html", "--passwords", passwords, "--resume", "--overview", Path("all.html")});
  EXPECT_EQ(resumed.status, 20) << resumed.err;  // the cut return stays partial
  EXPECT_NE(ReadFile(Path("all.html")).find("<h1>3 files: 1 return needs a person</h1>"), std::string::npos);

  // The folder of the overview does not exist, and the batch refuses instead of converting
  // everything first and failing at the last step.
  const CliRun nowhere = RunCli({"batch", Path("in"), "-o", Path("out3"), "--overview", Path("none/o.html")});
  EXPECT_EQ(nowhere.status, 21) << nowhere.err;
  const CliRun clash = RunCli({"batch", Path("in"), "-o", Path("out2"), "--overview", Path("in/good.ret")});
  EXPECT_EQ(clash.status, 21) << clash.err;
  EXPECT_NE(clash.err.find("the overview " + Path("in/good.ret") + " is a return of this batch"), std::string::npos);
}

// Two shards' results make one overview with every file.
TEST_F(BatchTest, OneOverviewOverTheResultsOfTwoShards) {
  for (int i = 0; i < 8; ++i) Pack(ReadFile(LX_SAMPLE_JSON), "in/r" + std::to_string(i) + ".ret");
  // Both shards write into the same output folder, so the second must not be refused for the
  // outputs the first has left there.
  for (const std::string shard : {"1", "2"}) {
    const CliRun run = RunCli({"batch", Path("in"), "-o", Path("out"), "--shard", shard + "/2", "--results",
                               Path("shard" + shard + ".jsonl")});
    EXPECT_EQ(run.status, 0) << run.err;
  }
  // If one shard had taken all eight files, the overview below would be complete without joining
  // anything.
  EXPECT_LT(Results(Path("shard1.jsonl")).size(), 8u);
  const CliRun overview =
      RunCli({"overview", Path("shard1.jsonl"), Path("shard2.jsonl"), "-o", Path("all.html")});
  EXPECT_EQ(overview.status, 0) << overview.err;
  const std::string page = ReadFile(Path("all.html"));
  EXPECT_NE(page.find("<h1>8 files: nothing needs a person</h1>"), std::string::npos);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(page.find("data-path=\"" + Path("in/r" + std::to_string(i) + ".ret") + "\""), std::string::npos) << i;
  }
  // The sum runs over both results files: eight copies of the same sample with 95 such values each
  // make 760.
  EXPECT_NE(page.find("<span class=\"count\">760</span> values not carried in all"), std::string::npos);
  // Writing the page over one of the results files it is read from would destroy them, so this is
  // refused as a wrong argument.
  const CliRun onResults = RunCli({"overview", Path("shard1.jsonl"), "-o", Path("shard1.jsonl")});
  EXPECT_EQ(onResults.status, 2) << onResults.err;
}

// -q leaves the failures and the summary; -v adds a line per return converted.
TEST_F(BatchTest, QuietAndVerboseSayLessAndMore) {
  Pack(ReadFile(LX_SAMPLE_JSON), "in/good.ret");
  Pack(ReadFile(LX_SAMPLE_JSON), "in/locked.ret", true);
  Write("in/letter.pdf", "%PDF-1.4\n");
  const std::vector<std::string> batch = {"batch", Path("in"), "--jobs", "1"};
  const auto run = [&](const std::string& out, const char* level) {
    std::vector<std::string> args = batch;
    args.insert(args.end(), {"-o", Path(out), "--results", Path(out + ".jsonl"), level});
    return RunCli(args);
  };
  const CliRun quiet = run("q", "-q");
  EXPECT_EQ(quiet.status, 20);
  ASSERT_EQ(quiet.ErrLines().size(), 2u) << quiet.err;
  EXPECT_NE(quiet.ErrLines()[0].find("locked.ret: "), std::string::npos) << quiet.err;
  EXPECT_NE(quiet.ErrLines()[1].find("1 converted, 0 partial, 1 failed"), std::string::npos) << quiet.err;

  const CliRun verbose = run("v", "-v");
  EXPECT_EQ(verbose.status, 20);
  EXPECT_NE(verbose.err.find("good.ret: converted "), std::string::npos) << verbose.err;
  EXPECT_NE(verbose.err.find("the results, one line per file, are in"), std::string::npos) << verbose.err;
}

// A page from the wrong file would say "0 files"; torn lines are named.
TEST_F(BatchTest, TheOverviewRefusesAFileThatHoldsNoResults) {
  WriteFile(Path("passwords.json"), Json({{"*", kPassword}}).dump() + "\n");
  const CliRun foreign = RunCli({"overview", Path("passwords.json"), "-o", Path("x.html")});
  EXPECT_EQ(foreign.status, 3) << foreign.err;
  EXPECT_NE(foreign.err.find(Path("passwords.json") + " is no results file of lximport batch"), std::string::npos)
      << foreign.err;
  EXPECT_FALSE(Exists(Path("x.html")));
  WriteFile(Path("torn.jsonl"), "{\"input\": \"in/a.ret\", \"status\": \"converted\"}\n{\"input\": \"in/b.r");
  const CliRun torn = RunCli({"overview", Path("torn.jsonl"), "-o", Path("t.html")});
  EXPECT_EQ(torn.status, 0) << torn.err;
  EXPECT_NE(torn.err.find("warning: 1 line of " + Path("torn.jsonl") + " is no whole result"), std::string::npos)
      << torn.err;
}

TEST(BatchShards, FnvOfTheRelativePathSplitsTheFilesWithoutOverlap) {
  // Published FNV-1a 64 values.
  EXPECT_EQ(cli::Fnv1a64(""), 0xcbf29ce484222325ULL);
  // Fixed values pin the hash itself. A change to it would move files between shards, and shards
  // run by different builds could then skip a file or convert it twice.
  EXPECT_EQ(cli::Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(cli::Fnv1a64("foobar"), 0x85944171f73967e8ULL);

  test::TempFolder folder;
  std::set<std::string> all;
  for (int i = 0; i < 12; ++i) {
    // Spreads the files over three folders: number 4 becomes "d1/letter 4.txt". The folders are
    // given as separate INPUTs below, so the path that is hashed is only "letter 4.txt".
    const std::string name = "d" + std::to_string(i % 3) + "/letter " + std::to_string(i) + ".txt";
    fs::create_directories(fs::path(folder.PathOf(name)).parent_path());
    WriteFile(folder.PathOf(name), "not a return");
    all.insert(name);
  }
  std::set<std::string> seen;
  // Shards are numbered from 1 and the remainders of the hash from 0, so shard 1/3 takes remainder
  // 0 and shard 3/3 takes remainder 2.
  for (int k = 1; k <= 3; ++k) {
    const std::string results = folder.PathOf("shard" + std::to_string(k) + ".jsonl");
    const CliRun run = RunCli({"batch", folder.PathOf("d0"), folder.PathOf("d1"), folder.PathOf("d2"), "-o",
                               folder.PathOf("out"), "--results", results, "--shard", std::to_string(k) + "/3"});
    // Files that are not returns are no failures, so a batch made of nothing else still ends with
    // 0.
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Json& line : Results(results)) {
      const std::string input = PathIn(line, "input");
      const std::string relative = fs::path(input).filename().string();
      EXPECT_EQ(cli::Fnv1a64(relative) % 3, static_cast<uint64_t>(k - 1)) << input;
      // The path with its folder identifies a file across the three runs. insert() gives false if
      // an earlier shard has already listed it, which would be an overlap.
      EXPECT_TRUE(seen.insert(fs::relative(input, folder.PathOf("")).string()).second) << input;
    }
  }
  // The check in the loop shows that no file is taken twice; this one shows that none is left out.
  EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace lx::clitest
