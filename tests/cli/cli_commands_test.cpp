// The lximport executable as people and scripts use it: every result code of
// convert as one line and its own exit status, the output and the summary,
// the password kept out of every output, pack and unpack round trips under
// every variant, bad input refused without half-written files, and what
// inspect reports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "description_json.h"
#include "forms/form_schedule.h"
#include "named_fields.h"
#include "path_json.h"
#include "returnfile/temp_files.h"
#include "writer/container_writer.h"

namespace lx::clitest {
namespace {

using Json = nlohmann::json;

// The build passes both paths in as macros. The second names a file that holds the password, so it
// goes to --password-file and is never itself the password.
const std::string kSample = LX_SAMPLE_JSON;
const std::string kSamplePassword = LX_SAMPLE_PASSWORD;

// Splitting on whitespace makes table rows comparable whatever their column padding. Punctuation
// stays on its word, so "selected only, no converter" gives "selected", "only,", "no",
// "converter".
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The summary's line that starts with the text, without it.
std::string SummaryLine(const CliRun& run, const std::string& start) {
  // The first matching line wins, so the prefix has to be long enough to belong to one summary
  // line.
  for (const std::string& line : run.ErrLines()) {
    if (line.starts_with(start)) return line.substr(start.size());
  }
  // A marker instead of an empty string makes the caller's comparison fail with the name of the
  // line that was looked for.
  return "<missing: " + start + ">";
}

// Parses a description with the command line's own parser. A failed parse is recorded as a
// non-fatal failure along with the parser's message, and the empty optional goes back to the
// caller, so the round trip test asserts on both results before it dereferences them.
std::optional<ReturnDescription> Described(const std::string& json, DataFlags forced = {}) {
  std::string error;
  std::optional<ReturnDescription> description = cli::ParseDescription(json, forced, error);
  EXPECT_TRUE(description) << error;
  return description;
}

// The tests share one temporary folder and the files packed into it once per suite. Whatever a
// test writes there stays for the tests after it, so a test either uses names of its own or writes
// a shared name again before reading it, as two tests do with wrong.txt.
class CliTest : public ::testing::Test {
 protected:
  // The order matters: the sample is packed first, with and without a password, and the reference
  // output then comes from the unprotected file. Later tests compare whole outputs with that
  // reference byte for byte, for the protected return, for a traced run and for a forced batch.
  static void SetUpTestSuite() {
    // Held by pointer so that the folder's life ends with the suite in TearDownTestSuite and not
    // at program exit, when other statics are already being destroyed.
    folder_ = new test::TempFolder;
    sample_ = folder_->PathOf("sample.ret");
    protected_ = folder_->PathOf("sample-protected.ret");
    ASSERT_EQ(RunCli({"pack", kSample, "-o", sample_}).status, 0);
    ASSERT_EQ(RunCli({"pack", kSample, "-o", protected_, "--password-file", kSamplePassword}).status, 0);
    const CliRun reference = RunCli({"convert", sample_, "-o", folder_->PathOf("reference.json")});
    ASSERT_EQ(reference.status, 0) << reference.err;
    // Kept in memory, so the comparisons do not depend on reference.json staying as it was.
    referenceOutput_ = ReadFile(folder_->PathOf("reference.json"));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Only builds the name and creates nothing, which is why cases can use it for absent files. An
  // empty name gives a path to the folder itself, and the "is a folder" cases rely on that.
  std::string Path(const std::string& name) const { return folder_->PathOf(name); }
  // Returns the path so that a case table can create its input right inside an argument list. The
  // bytes travel in a std::string, so embedded NULs are written too.
  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  // A container around a body that is no return's.
  std::string NotAReturnBody(const std::string& name) const {
    // The phrase is 37 characters long, so the loop stops after nine copies at 333 bytes. Its
    // first letter, 't', is the byte 0x74 that the head check messages quote in later tests;
    // another opening letter would break those expectations.
    std::string body;
    while (body.size() < 320) body += "this body has no head record at all; ";
    ContainerOptions options;
    options.seed = 5;
    const std::vector<uint8_t> file =
        WriteReturnContainer(std::vector<uint8_t>(body.begin(), body.end()), options);
    return WriteBytes(name, std::string(file.begin(), file.end()));
  }

  static test::TempFolder* folder_;
  static std::string sample_;
  static std::string protected_;
  static std::string referenceOutput_;
};

test::TempFolder* CliTest::folder_ = nullptr;
std::string CliTest::sample_;
std::string CliTest::protected_;
std::string CliTest::referenceOutput_;

// Both strings are literals here, so a change to either the command's version or the library's
// version line has to be made in this test too. Searching for a substring leaves the rest of the
// output free.
TEST_F(CliTest, VersionNamesTheCliAndTheLibrary) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("lximport 4.0.0"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(vers: 04.00 - generated 2006/10/13-12:41:47)"), std::string::npos) << run.out;
}

// Runs convert once per row and compares the exit status and a piece of standard error. The
// statuses from 10 up follow the 16-bit result code counted down from zero: 0xFFFF is -1 and gives
// 10, 0xFFFD is -3 and gives 12, 0xFFFA is -6 and gives 15. Lower statuses are refusals by the
// command itself, such as 2 for bad usage and 4 for an output that cannot be written.
TEST_F(CliTest, EachResultCodeIsOneLineAndItsOwnExitStatus) {
  // Written before the table is used, with a trailing newline like a file saved from an editor.
  WriteFile(Path("wrong.txt"), "not-the-password\n");
  // The input member is fed to standard input and matters only to the --password-stdin rows. The
  // says member need only occur somewhere in standard error, so a row can pin the end of a message
  // without repeating the path before it.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string says;
  };
  // The WriteBytes and NotAReturnBody calls run while the table is being built, so those inputs
  // exist before the first command starts. The cut return is 4 + 100 = 104 bytes, well inside the
  // 384-byte header.
  const std::vector<Case> cases = {
      {"missing return", {"convert", Path("absent.ret"), "-o", Path("o1.json")}, "", 10,
       "there is no file " + Path("absent.ret") + " (0xFFFF)"},
      {"a folder as the return", {"convert", Path(""), "-o", Path("o1.json")}, "", 10,
       "is a folder, not a return file (0xFFFF)"},
      {"an empty return", {"convert", WriteBytes("empty.ret", ""), "-o", Path("o1.json")}, "", 10,
       Path("empty.ret") + " is empty: it holds no return (0xFFFF)"},
      {"output folder missing", {"convert", sample_, "-o", Path("no/such/o2.json")}, "", 4,
       "lximport convert: the output's folder " + Path("no/such") + " does not exist; make it first\n"},
      {"output is a folder", {"convert", sample_, "-o", Path("")}, "", 4,
       "is a folder; name a file in it\n"},
      // A file that is there but holds too little is not sent to look at its path.
      {"a return cut in its header", {"convert", WriteBytes("short.ret", "DIVA" + std::string(100, '\0')),
       "-o", Path("o1.json")}, "", 10,
       "(0xFFFF); `lximport inspect RETURN` shows what is wrong with the file\n"},
      {"not a return", {"convert", NotAReturnBody("bad.ret"), "-o", Path("o3.json")}, "", 12, "(0xFFFD)"},
      {"host library missing",
       {"convert", sample_, "-o", Path("o4.json"), "--host-lib", Path("absent.so")}, "", 13, "(0xFFFC)"},
      {"host library incomplete",
       {"convert", sample_, "-o", Path("o5.json"), "--host-lib", LX_LIBRARY_PATH}, "", 14, "(0xFFFB)"},
      {"wrong password",
       {"convert", protected_, "-o", Path("o6.json"), "--password-file", Path("wrong.txt")}, "", 15,
       "the password is wrong, or the file is damaged where the password is checked (0xFFFA)"},
      {"no password for a protected return", {"convert", protected_, "-o", Path("o7.json")}, "", 15,
       "protected and no password was given"},
      {"password for an unprotected return",
       {"convert", sample_, "-o", Path("o8.json"), "--password-stdin"}, "secret\n", 15,
       "the return is not protected"},
      {"password file unreadable",
       {"convert", protected_, "-o", Path("o9.json"), "--password-file", Path("absent.txt")}, "", 5,
       "cannot read the password file"},
      {"no output named", {"convert", sample_}, "", 2, "--output is required"},
      {"two password sources",
       {"convert", protected_, "-o", Path("o10.json"), "--password-stdin", "--password-file",
        kSamplePassword},
       "", 2, "give --password-file or --password-stdin, not both"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
    // Only the conversion's own results are held to a single line; the number of lines of a
    // refusal below 10 is not checked.
    if (c.status >= 10) {
      EXPECT_EQ(run.ErrLines().size(), 1u) << c.what << "\n" << run.err;
    }
  }
}

// The cuts in the next test count cipher blocks from this offset, because the encrypted body
// starts right after the header.
constexpr size_t kContainerHeaderBytes = 384;

// A return cut anywhere in its record tree is never a full success: cut in the 384-byte header
// it cannot be opened (10), in the body's head it is no return (12), and past
// that its data is read only in part, so the conversion is converted in part
// (16), its output kept, and the review says where it stopped.
TEST_F(CliTest, ACutReturnIsNeverConvertedAsAWhole) {
  const std::string small = Path("small.desc.json");
  // The cuts at 420, 600 and 1070 bytes are fixed offsets into the file packed from this text.
  // Adding or removing a form or a field moves what they fall on, so the offsets have to be chosen
  // again with it.
  WriteFile(small, R"({"order": false, "layout": false, "swapped": false, "forms": [
    {"code": "FW2", "fields": [{"name": "EIN", "text": "12-3456789"}, {"name": "WAGES", "number": 41250}]},
    {"code": "FW2", "fields": [{"name": "EIN", "text": "98-7654321"}, {"name": "WAGES", "number": 1200}]},
    {"code": "F1099R", "fields": [{"name": "L7", "text": "7"}, {"name": "L1", "number": 5000}]}]})");
  ASSERT_EQ(RunCli({"pack", small, "-o", Path("small.ret")}).status, 0);
  // Both files are held whole in memory and each case points at one of them, so these strings must
  // outlive the table.
  const std::string whole = ReadFile(sample_);
  const std::string few = ReadFile(Path("small.ret"));
  struct Case {
    const char* what;
    const std::string* file;
    size_t keep;
    int status;
  };
  // Cuts inside the body fall on a cipher block's end, so that every byte
  // kept decrypts as it did in the whole file (the bytes of a last partial
  // block are stored plain).
  const auto block = [](size_t keep) { return kContainerHeaderBytes + (keep - kContainerHeaderBytes) / 8 * 8; };
  // The helper rounds down to a multiple of 8 past the header: block(420) keeps 384 + 32 = 416
  // bytes and block(13598) keeps 384 + 13208 = 13592. Cutting from whole.size() - 8 drops between
  // 8 and 15 bytes, depending on how much of a partial block the file ends with. The first cuts
  // need no rounding, since they leave no body at all.
  const std::vector<Case> cases = {
      {"sample, in the header", &whole, 200, 10},
      {"sample, the header alone", &whole, kContainerHeaderBytes, 10},
      {"sample, in the head", &whole, block(400), 12},
      {"sample, early in the forms", &whole, block(1000), 16},
      {"sample, halfway", &whole, block(13598), 16},
      {"sample, its last block cut off", &whole, block(whole.size() - 8), 16},
      {"small, in the header", &few, 100, 10},
      {"small, in the head", &few, block(420), 12},
      {"small, in its first form", &few, block(600), 16},
      {"small, in its last form", &few, block(1070), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cut = WriteBytes("cut.ret", c.file->substr(0, c.keep));
    const std::string output = Path("cut.out.json");
    // Every case writes to the same path, so a file left by an earlier one would satisfy the
    // Exists check below. Removing a file that is not there is no error.
    std::filesystem::remove(output);
    const CliRun convert = RunCli({"convert", cut, "-o", output, "--report", Path("cut.report.json")});
    EXPECT_EQ(convert.status, c.status) << convert.err;
    // Read for every case, so the report has to be written even when the return could not be
    // opened or was no return. Only status 16 may be marked partial.
    const Json report = Json::parse(ReadFile(Path("cut.report.json")));
    EXPECT_EQ(report.at("result").at("partial"), c.status == 16);
    // The report command has to judge the same cut file exactly as convert does.
    EXPECT_EQ(RunCli({"report", cut, "-o", Path("cut.json")}).status, c.status);
    // The remaining checks are about an output that was kept, which statuses 10 and 12 do not
    // have.
    if (c.status != 16) continue;
    EXPECT_NE(convert.err.find("into " + output + " IN PART: the return's data could not be read past its"),
              std::string::npos)
        << convert.err;
    EXPECT_TRUE(Exists(output));
    EXPECT_EQ(report.at("schedule").at("stoppedAt").at("row"), 1);
    // A conversion in part still carries result code 0. Status 16 therefore goes with the partial
    // flag and not with a code of its own, and a reader of the report has to look at both.
    EXPECT_EQ(report.at("result").at("code"), 0);
  }
}

// No command writes over a file it was given to read, whatever the name it is
// given by, and nothing at all is written when it refuses.
TEST_F(CliTest, NoCommandWritesOverAFileItReads) {
  // The test works on copies of the return and the description, so a command that did write over
  // its input would spoil neither the shared sample nor the source description.
  const std::string input = WriteBytes("mine.ret", ReadFile(sample_));
  const std::string description = WriteBytes("mine.desc.json", ReadFile(kSample));
  // Links give the same file a different name, so comparing path text is not enough to pass these
  // cases. Their extensions are the ones the commands expect, which leaves the file's identity as
  // the reason for the refusal.
  std::filesystem::create_symlink(input, Path("link.json"));
  std::filesystem::create_hard_link(input, Path("hard.json"));
  std::filesystem::create_symlink(description, Path("desc-link.ret"));
  // The notWritten member names an output that would have been fine alone, such as r1.json when
  // only the report is misplaced. It must not appear either, because the refusal comes before any
  // writing. Empty means there is nothing to look for.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string says;
    std::string notWritten;
  };
  const std::vector<Case> cases = {
      {"convert onto its return", {"convert", input, "-o", input}, "is the return itself", ""},
      {"convert onto a symbolic link to it", {"convert", input, "-o", Path("link.json")}, "is the return itself", ""},
      {"convert onto a hard link to it", {"convert", input, "-o", Path("hard.json")}, "is the return itself", ""},
      {"a report onto the return", {"convert", input, "-o", Path("r1.json"), "--report", Path("hard.json")},
       "the report " + Path("hard.json") + " is the return itself", Path("r1.json")},
      {"output and report one file", {"convert", input, "-o", Path("same.json"), "--report", Path("same.json")},
       "the report and the output are the same file", Path("same.json")},
      {"report onto the return", {"report", input, "-o", Path("link.json")}, "is the return itself", ""},
      {"pack onto its description", {"pack", description, "-o", Path("desc-link.ret")}, "is the description itself", ""},
      {"unpack onto its return", {"unpack", input, "-o", Path("link.json")}, "is the return itself", ""},
  };
  // Taken once before the loop and compared once after it, so a single check covers the damage any
  // of the commands could have done.
  const std::string before = ReadFile(input);
  const std::string descriptionBefore = ReadFile(description);
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
    if (!c.notWritten.empty()) {
      EXPECT_FALSE(Exists(c.notWritten)) << c.what;
    }
  }
  EXPECT_EQ(ReadFile(input), before);
  EXPECT_EQ(ReadFile(description), descriptionBefore);
  // The password file itself is refused as pack's output.
  const std::string password = WriteBytes("pw.txt", "secret\n");
  // The description and the output are both acceptable by themselves here; what is refused is that
  // the output is also the file the password is read from.
  const CliRun onPassword = RunCli({"pack", description, "-o", password, "--password-file", password});
  EXPECT_EQ(onPassword.status, 2) << onPassword.err;
  EXPECT_EQ(ReadFile(password), "secret\n");
}

// Every output of every command asks the same place: a FIFO, a link to
// nothing and a read-only file are refused with the command's refusal
// status before anything is converted, and left as they were; a link is
// followed, its target replaced and the link kept.
TEST_F(CliTest, NoCommandReplacesWhatIsNotAFileOrWasMadeReadOnly) {
  namespace fs = std::filesystem;
  // A folder of its own, because the test creates and removes obstacles under fixed names and
  // compares what is left.
  const test::TempFolder scratch;
  const std::string inputs = scratch.PathOf("in");
  fs::create_directory(inputs);
  // Batch names its outputs after its inputs, so client.ret leads to out/client.json and
  // out/client.report.html, the names used in the table below.
  fs::copy_file(sample_, inputs + "/client.ret");
  // One file's result: a file that holds none is refused before any page is written.
  const std::string resultLine = "{\"input\":\"in/a.ret\",\"status\":\"converted\"}\n";
  const std::string results = scratch.Write("one.jsonl", std::vector<uint8_t>(resultLine.begin(), resultLine.end()));
  // One way of naming an output. The args function gets the path under test and builds the whole
  // command line around it; the two batch rows that cannot name their output ignore the argument
  // and rely on the name member matching what batch will choose.
  struct Command {
    const char* what;
    std::function<std::vector<std::string>(const std::string&)> args;  // with the output there
    int status;
    std::string name;  // the output's name, which some commands need
    std::vector<std::string> overExisting = {};  // what lets it replace an existing output
  };
  const std::string outdir = scratch.PathOf("out");
  // The lambdas capture the folder paths by reference, so the table must not outlive them. The
  // single-file commands refuse with 4 and batch with 21. The rows for --results and --overview
  // convert into out2 and out3, so the outputs made by the other batch rows are not in their way.
  const std::vector<Command> commands = {
      {"convert -o", [&](const std::string& at) { return std::vector<std::string>{"convert", sample_, "-o", at}; },
       4, "c.json"},
      {"convert --report",
       [&](const std::string& at) {
         // The conversion's own output goes to fine.json, a good path, so that a refused report
         // can be shown to stop the output as well.
         return std::vector<std::string>{"convert", sample_, "-o", scratch.PathOf("fine.json"), "--report", at};
       },
       4, "c.report.html"},
      {"report -o", [&](const std::string& at) { return std::vector<std::string>{"report", sample_, "-o", at}; },
       4, "r.json"},
      {"pack -o", [&](const std::string& at) { return std::vector<std::string>{"pack", kSample, "-o", at}; }, 4,
       "p.ret"},
      {"unpack -o", [&](const std::string& at) { return std::vector<std::string>{"unpack", sample_, "-o", at}; },
       4, "u.json"},
      {"overview -o",
       [&](const std::string& at) { return std::vector<std::string>{"overview", results, "-o", at}; }, 4,
       "o.html"},
      {"batch's output",
       [&](const std::string&) { return std::vector<std::string>{"batch", inputs, "-o", outdir}; }, 21,
       "out/client.json", {"--force"}},
      {"batch --report",
       [&](const std::string&) {
         return std::vector<std::string>{"batch", inputs, "-o", outdir, "--report", "html"};
       },
       21, "out/client.report.html", {"--force"}},
      {"batch --results",
       [&](const std::string& at) {
         return std::vector<std::string>{"batch", inputs, "-o", scratch.PathOf("out2"), "--results", at};
       },
       21, "res.jsonl"},
      {"batch --overview",
       [&](const std::string& at) {
         return std::vector<std::string>{"batch", inputs, "-o", scratch.PathOf("out3"), "--overview", at};
       },
       21, "b.html"},
  };
  // The obstacles for batch are put inside this folder before batch runs, so it cannot be left to
  // the command to make it.
  fs::create_directory(outdir);
  // An obstacle to put at the output's path, and the words that must follow that path in the
  // message.
  struct Target {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string says;
  };
  // The link's target "gone" is relative and so is looked up beside the link, where nothing has
  // that name. The read-only case is expected to be refused for root as well, although mode bits
  // alone do not stop root from writing, so the permissions have to be looked at explicitly.
  const std::vector<Target> targets = {
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       "is a FIFO (a named pipe), not a file"},
      {"a link to nothing", [](const std::string& at) { fs::create_symlink("gone", at); },
       "is a symbolic link to gone, which does not exist"},
      {"a read-only file",
       [](const std::string& at) {
         WriteFile(at, "mine");
         fs::permissions(at, fs::perms::owner_read | fs::perms::group_read);
       },
       "is read-only; remove it or make it writable first"},
  };
  // Each command meets every obstacle in turn at the same path and then a link it may follow. The
  // path has to be free again after each round, since mkfifo and create_symlink fail on a name
  // that exists.
  for (const Command& command : commands) {
    const std::string at = scratch.PathOf(command.name);
    for (const Target& target : targets) {
      SCOPED_TRACE(std::string(command.what) + " onto " + target.what);
      target.make(at);
      // symlink_status looks at the link itself. A status that follows links would report the
      // dangling one as not found and could not show that it was left in place.
      const auto before = fs::symlink_status(at);
      const CliRun run = RunCli(command.args(at));
      EXPECT_EQ(run.status, command.status) << run.err;
      EXPECT_NE(run.err.find(at + " " + target.says), std::string::npos) << run.err;
      EXPECT_EQ(fs::symlink_status(at).type(), before.type());
      EXPECT_EQ(fs::symlink_status(at).permissions(), before.permissions());
      // Only a regular file is read back: opening a FIFO for reading would block, as nothing
      // writes to it, and the dangling link has no content.
      if (fs::is_regular_file(fs::symlink_status(at))) {
        EXPECT_EQ(ReadFile(at), "mine");
      }
      // Bites for convert --report, where the output is fine and only the report is refused; the
      // conversion must not have been started before the report's path was checked.
      EXPECT_FALSE(Exists(scratch.PathOf("fine.json"))) << "nothing was converted";
      fs::remove(at);
    }
    // A link is followed: its target gets the output, and the link stays;
    // root gives the file back to its owner. The target is empty: a results
    // file or a page that holds what lximport did not write is refused.
    const std::string kept = scratch.PathOf("kept-target");
    WriteFile(kept, "");
    const bool root = ::geteuid() == 0;
    // Only root can give a file away, so the ownership part runs only then. The target is handed
    // to the unprivileged id 65534, and after the command it must still belong to that id although
    // root wrote the new content.
    if (root) {
      ASSERT_EQ(::chown(kept.c_str(), 65534, 65534), 0);
    }
    fs::create_symlink(kept, at);
    std::vector<std::string> args = command.args(at);
    // The target now exists, which batch's per-return outputs accept only with --force. For the
    // other commands this list is empty.
    args.insert(args.end(), command.overExisting.begin(), command.overExisting.end());
    const CliRun run = RunCli(args);
    // Statuses 0 and 1 both pass here; 2 and above would mean that the command refused or failed.
    EXPECT_LT(run.status, 2) << command.what << "\n" << run.err;
    EXPECT_TRUE(fs::is_symlink(at)) << command.what;
    // The target started out empty, so any content proves that the write went through the link and
    // did not replace it.
    EXPECT_NE(ReadFile(kept), "") << command.what;
    struct stat owner {};
    ASSERT_EQ(::stat(kept.c_str(), &owner), 0);
    if (root) {
      EXPECT_EQ(owner.st_uid, 65534u) << command.what;
    }
    // Removing the link leaves its target alone, so the target is removed separately. fine.json
    // goes too, or the next command's "nothing was converted" check would find it.
    fs::remove(at);
    fs::remove(kept);
    fs::remove(scratch.PathOf("fine.json"));
  }
  // --force replaces a read-only output, as cp -f does.
  const std::string output = outdir + "/client.json";
  // The loop has cleared this path, so the file is made anew, with marker text that the forced run
  // must replace.
  WriteFile(output, "mine");
  fs::permissions(output, fs::perms::owner_read);
  const CliRun forced = RunCli({"batch", inputs, "-o", outdir, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The batch input is a copy of the sample, so the forced output has to equal the reference
  // conversion.
  EXPECT_EQ(ReadFile(output), referenceOutput_);
}

// "-" is the standard stream where a command can use one, and refused with
// the reason where it cannot: never a file named "-" unless given as ./-.
TEST_F(CliTest, TheStandardStreamWhereACommandCanUseOne) {
  const std::string here = Path("dash");
  std::filesystem::create_directories(here);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // All of these are usage errors with status 2, and each message points to what to do instead, so
  // the text is checked along with the status.
  const std::vector<Case> cases = {
      {"convert -o -", {"convert", sample_, "-o", "-"}, 2, "writes the output by path"},
      {"convert --report -", {"convert", sample_, "-o", Path("d1.json"), "--report", "-"}, 2,
       "use lximport report -o -"},
      {"pack -o -", {"pack", kSample, "-o", "-"}, 2, "a return file is written by path"},
      {"--password-file -", {"inspect", sample_, "--password-file", "-"}, 2, "use --password-stdin"},
      {"--format with a file", {"report", sample_, "-o", Path("d2.json"), "--format", "html"}, 2,
       "--format is for -o - only"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
  }
  // A relative path, so this looks in the working directory, where a command that took "-" for an
  // ordinary name would have left a file.
  EXPECT_FALSE(Exists("-"));
  EXPECT_FALSE(Exists(Path("d1.json")));

  // On standard output there is no extension to tell the format, so the report defaults to JSON
  // and --format html asks for the page.
  const CliRun json = RunCli({"report", sample_, "-o", "-"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(Json::parse(json.out).at("format"), "lximport-report/1");
  const CliRun html = RunCli({"report", sample_, "-o", "-", "--format", "html"});
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_TRUE(html.out.starts_with("<!DOCTYPE html>")) << html.out.substr(0, 40);
  const CliRun unpacked = RunCli({"unpack", sample_, "-o", "-"});
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  // For unpack, naming the stream and naming no output at all must mean the same.
  EXPECT_EQ(unpacked.out, RunCli({"unpack", sample_}).out);
  // A file named "-" is written when the path says so.
  const CliRun named = RunCli({"unpack", sample_, "-o", Path("dash/-")});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile(Path("dash/-")), unpacked.out);
}

TEST_F(CliTest, ConvertWritesTheOutputAndSummarizesTheSample) {
  const Json output = Json::parse(referenceOutput_);
  EXPECT_GT(output.at("forms").size(), 60u);

  // Covers two things in one run: a password must not change a byte of the output, and -v must
  // print the per-form table that the rest of the test reads.
  const CliRun run = RunCli({"convert", protected_, "-o", Path("protected.json"), "--password-file",
                             kSamplePassword, "-v"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(Path("protected.json")), referenceOutput_);

  // Every scheduled converter ran; what is left are the forms the schedule
  // only selects, none of them converted.
  EXPECT_EQ(SummaryLine(run, "Converters that did not run (their form is not in the file): "), "none");
  // The expected set comes from the schedule itself, so a form that gains a converter leaves this
  // list without an edit here. Load steps are passed over because only the other rows are asked
  // whether they merely select.
  std::set<std::string> selectOnly;
  for (const ScheduleRow& row : FormSchedule()) {
    if (row.kind != StepKind::kLoad && row.selectOnly()) selectOnly.insert(std::string(row.code));
  }
  std::string untaken = SummaryLine(run, "Codes in the file that no converter takes: ");
  // The codes are listed with commas, which Words would leave attached. Turned into blanks, "A, B"
  // splits into two words, and comparing as sets ignores the order.
  std::replace(untaken.begin(), untaken.end(), ',', ' ');
  const std::vector<std::string> words = Words(untaken);
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), selectOnly) << untaken;

  // Each row is the complete word list of one table line, so a changed number or a changed last
  // column fails the match. The last row is longer because its closing text is several words.
  const std::vector<std::vector<std::string>> rows = {
      {"FW2", "2", "2", "converter"},       {"FINFOWKS", "1", "3", "converter"},
      {"FCO13", "1", "3", "converter"},     {"FASSC", "2", "1", "converter"},
      {"FAUTO2W", "1", "2", "converter"},   {"FSCHBTIN", "1", "2", "converter"},
      {"FASSE2", "1", "1", "converter"},    {"F2120", "1", "0", "selected", "only,", "no", "converter"},
  };
  for (const auto& row : rows) {
    // The table's lines may come in any order among the other messages; one exact match per row is
    // enough.
    bool found = false;
    for (const std::string& line : run.ErrLines()) found = found || Words(line) == row;
    EXPECT_TRUE(found) << row[0] << "\n" << run.err;
  }
}

// By default convert says what it did in two lines, -v adds the per-form
// table, -q says nothing unless something needs a person.
TEST_F(CliTest, ConvertSaysAsMuchAsItIsAskedTo) {
  // The parts must add up: 535 + 5 + 6 + 95 = 641, and the 95 split into 69 + 26. The numbers
  // belong to the sample, so changing its description or what a converter writes means working
  // them out again.
  const std::string counts = "641 values: 535 written, 5 consulted, 6 read only to number child forms, 95 not carried: 69 to retype, 26 with "
      "nothing to enter";
  const CliRun plain = RunCli({"convert", sample_, "-o", Path("v0.json")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(plain.ErrLines().size(), 2u) << plain.err;
  EXPECT_TRUE(plain.ErrLines()[0].starts_with("lximport convert: converted " + sample_ + " into ")) << plain.err;
  EXPECT_TRUE(plain.ErrLines()[1].starts_with(counts)) << plain.err;

  const CliRun verbose = RunCli({"convert", sample_, "-o", Path("v1.json"), "-v"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_GT(verbose.ErrLines().size(), 60u);
  // The table is added before the closing line, so a script that reads the last line finds the
  // counts with or without -v.
  EXPECT_TRUE(verbose.ErrLines().back().starts_with(counts)) << verbose.err;

  // The quiet switch is tried in both spellings and on three commands, each with work that
  // succeeds, so that nothing at all may reach standard error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", sample_, "-o", Path("v2.json"), "-q", "--report", Path("v2.html")},
        std::vector<std::string>{"report", sample_, "-o", Path("v3.json"), "--quiet"},
        std::vector<std::string>{"pack", kSample, "-o", Path("v4.ret"), "-q"}}) {
    const CliRun quiet = RunCli(args);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << args[0];
  }
  // What inspect prints on standard output is its answer and not a message, so -q must leave it
  // whole.
  EXPECT_EQ(RunCli({"inspect", sample_, "-q"}).out, RunCli({"inspect", sample_}).out);

  // Quiet still says what needs a person: an error, and a conversion in part.
  const CliRun missing = RunCli({"convert", Path("absent.ret"), "-o", Path("v5.json"), "-q"});
  EXPECT_EQ(missing.status, 10);
  EXPECT_EQ(missing.ErrLines().size(), 1u) << missing.err;
  // 13600 bytes are the header and 13216 = 8 x 1652 bytes of body, so the cut falls on a cipher
  // block's end as in the cut test above.
  const CliRun cut = RunCli({"convert", WriteBytes("v6.ret", ReadFile(sample_).substr(0, 13600)), "-o",
                             Path("v6.json"), "-q"});
  EXPECT_EQ(cut.status, 16);
  ASSERT_EQ(cut.ErrLines().size(), 1u) << cut.err;
  EXPECT_NE(cut.err.find(" IN PART: "), std::string::npos) << cut.err;

  // Asking for less and for more at once is a usage error; neither switch wins.
  const CliRun both = RunCli({"convert", sample_, "-o", Path("v7.json"), "-q", "-v"});
  EXPECT_EQ(both.status, 2) << both.err;
}

TEST_F(CliTest, TracePrintsTheStepsAndChangesNothing) {
  const CliRun run = RunCli({"convert", sample_, "-o", Path("traced.json"), "--trace"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The texts run from loading the library to the closing message, so a trace that stops early
  // fails here. They need only be present; their order is not checked.
  for (const char* text : {"Loading LX API library:", "Checking validity", "File signature:S2005",
                           "Dumping form:FW2", "\tttBeginForm(): 52", "line 464 copy 1: \"36-4179255\"",
                           "**** Necessary forms processed ****"}) {
    EXPECT_NE(run.err.find(text), std::string::npos) << text;
  }
  // Trace lines are the command's messages like any other.
  for (const char* line : {"\nlximport convert: Dumping form:FW2\n",
                           "\nlximport convert: \t\tline 464 copy 1: \"36-4179255\"\n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line;
  }
  // Tracing may add messages but must not alter a byte of the result.
  EXPECT_EQ(ReadFile(Path("traced.json")), referenceOutput_);
}

TEST_F(CliTest, ThePasswordAppearsInNoOutput) {
  // An unusual string, so that finding it in an output can only mean that the password got there.
  const std::string password = "Zq7-never-shown-93";
  WriteFile(Path("secret.txt"), password + "\n");
  const std::string file = Path("secret.ret");
  ASSERT_EQ(RunCli({"pack", kSample, "-o", file, "--password-file", Path("secret.txt")}).status, 0);
  // The wrong password contains the right one as its beginning, so the same search also catches a
  // message that echoes a rejected password.
  WriteFile(Path("almost.txt"), password + "x");
  const std::vector<std::vector<std::string>> runs = {
      {"convert", file, "-o", Path("s1.json"), "--password-file", Path("secret.txt")},
      {"convert", file, "-o", Path("s2.json"), "--password-file", Path("secret.txt"), "--trace"},
      {"convert", file, "-o", Path("s3.json"), "--password-stdin"},
      {"convert", file, "-o", Path("s4.json"), "--password-file", Path("almost.txt"), "--trace"},
      {"inspect", file, "--json", "--password-file", Path("secret.txt")},
      {"inspect", file, "--form", "FW2", "--password-stdin"},
      {"unpack", file, "--password-file", Path("secret.txt")},
  };
  for (const auto& args : runs) {
    // Every run gets the password on standard input, but only those with --password-stdin are told
    // to read it.
    const CliRun run = RunCli(args, password + "\n");
    EXPECT_EQ(run.out.find(password), std::string::npos) << args[0];
    EXPECT_EQ(run.err.find(password), std::string::npos) << args[0];
  }
  // The empty check comes first, because a search in an output that was never filled would pass
  // without proving anything.
  for (const char* output : {"s1.json", "s2.json", "s3.json"}) {
    const std::string bytes = ReadFile(Path(output));
    EXPECT_FALSE(bytes.empty()) << output;
    EXPECT_EQ(bytes.find(password), std::string::npos) << output;
  }
  EXPECT_FALSE(Exists(Path("s4.json"))) << "a wrong password converts nothing";
}

// pack then unpack gives the sample's tables under every variant, and unpack,
// pack, unpack gives the same text again.
TEST_F(CliTest, TheSampleRoundTripsUnderEveryVariant) {
  // The same description serves all variants, so any difference in the tables comes from the
  // packing.
  const std::string sampleText = ReadFile(kSample);
  // The five low bits of the counter are the five switches, which makes 32 combinations. Variant
  // 21 is 16 + 4 + 1: protected, swapped and order, with the layout switch off and --stored not
  // given.
  for (int variant = 0; variant < 32; ++variant) {
    const DataFlags flags{(variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0};
    const bool stored = (variant & 8) != 0;
    const bool protect = (variant & 16) != 0;
    std::vector<std::string> options;
    if (flags.order) options.push_back("--order");
    if (flags.layout) options.push_back("--layout");
    if (flags.swapped) options.push_back("--swapped");
    if (stored) options.push_back("--stored");
    std::vector<std::string> password;
    if (protect) password = {"--password-file", kSamplePassword};
    const std::string file = Path("v" + std::to_string(variant) + ".ret");
    const std::string first = Path("v" + std::to_string(variant) + ".json");
    std::vector<std::string> pack = {"pack", kSample, "-o", file};
    pack.insert(pack.end(), options.begin(), options.end());
    pack.insert(pack.end(), password.begin(), password.end());
    ASSERT_EQ(RunCli(pack).status, 0) << variant;
    std::vector<std::string> unpack = {"unpack", file, "-o", first};
    unpack.insert(unpack.end(), password.begin(), password.end());
    const CliRun unpacked = RunCli(unpack);
    ASSERT_EQ(unpacked.status, 0) << variant << unpacked.err;

    // The expected side is the sample with this variant's flags forced on it, while the other side
    // is parsed from the unpacked text alone. The flags therefore match only if unpack wrote them
    // into that text.
    const std::optional<ReturnDescription> expected = Described(sampleText, flags);
    const std::optional<ReturnDescription> got = Described(ReadFile(first));
    ASSERT_TRUE(expected && got);
    EXPECT_EQ(got->flags.order, flags.order) << variant;
    EXPECT_EQ(got->flags.layout, flags.layout) << variant;
    EXPECT_EQ(got->flags.swapped, flags.swapped) << variant;
    ASSERT_EQ(got->forms.size(), expected->forms.size()) << variant;
    // Forms are compared by position, so their order has to survive as well as their tables.
    for (size_t i = 0; i < got->forms.size(); ++i) {
      EXPECT_TRUE(cli::SameTables(got->forms[i], expected->forms[i])) << variant << " form " << i;
    }

    const std::string again = Path("v" + std::to_string(variant) + "-again.ret");
    // No variant options are given this time: the byte orders must come from the description.
    // --stored is not repeated either, so the text compared below must not depend on how the
    // blocks were stored.
    std::vector<std::string> repack = {"pack", first, "-o", again};
    repack.insert(repack.end(), password.begin(), password.end());
    ASSERT_EQ(RunCli(repack).status, 0) << variant;
    std::vector<std::string> reunpack = {"unpack", again};
    reunpack.insert(reunpack.end(), password.begin(), password.end());
    const CliRun second = RunCli(reunpack);
    ASSERT_EQ(second.status, 0) << variant;
    // The first unpack already put the text into its settled shape, so a second trip must
    // reproduce it byte for byte; comparing with the sample's own text would be too strict.
    EXPECT_EQ(second.out, ReadFile(first)) << variant;
  }
}

// The independent writer's files hold tables our writer would not make; the
// raw form keeps them through unpack, pack and unpack.
TEST_F(CliTest, GoldenFilesRoundTripThroughTheRawForm) {
  std::ifstream list(std::string(LX_GOLDEN_DIR) + "/cases.json");
  // Without the golden files the test reports itself as skipped, so a checkout that lacks them
  // does not fail.
  if (!list) GTEST_SKIP() << "no golden files at " << LX_GOLDEN_DIR;
  const Json cases = Json::parse(list);
  for (const Json& c : cases) {
    const std::string name = c.at("name").get<std::string>();
    std::vector<std::string> password;
    // A null password in the list marks an unprotected file, for which no password option may be
    // given, since a needless password is refused.
    if (!c.at("password").is_null()) {
      WriteFile(Path(name + ".pw"), c.at("password").get<std::string>());
      password = {"--password-file", Path(name + ".pw")};
    }
    std::vector<std::string> unpack = {"unpack", std::string(LX_GOLDEN_DIR) + "/" + name + ".ret"};
    unpack.insert(unpack.end(), password.begin(), password.end());
    const CliRun first = RunCli(unpack);
    ASSERT_EQ(first.status, 0) << name << first.err;
    WriteFile(Path(name + ".json"), first.out);
    std::vector<std::string> pack = {"pack", Path(name + ".json"), "-o", Path(name + ".ret")};
    pack.insert(pack.end(), password.begin(), password.end());
    ASSERT_EQ(RunCli(pack).status, 0) << name;
    std::vector<std::string> again = {"unpack", Path(name + ".ret")};
    again.insert(again.end(), password.begin(), password.end());
    const CliRun second = RunCli(again);
    ASSERT_EQ(second.status, 0) << name;
    // Comparing the two unpacked texts, and not the two return files, allows pack to lay out the
    // container differently as long as the tables stay the same.
    EXPECT_EQ(second.out, first.out) << name;
  }
}

TEST_F(CliTest, BadDescriptionsAreRefusedWithoutWritingAnything) {
  const std::string existing = Path("existing.ret");
  WriteFile(existing, "keep me");
  struct Case {
    const char* json;
    const char* says;
  };
  // Each message must say where the fault is. The first text is 11 characters long, so the parser
  // stops at column 12, just past its end. In the last, the name has 10 characters where 8 are
  // allowed.
  const Case cases[] = {
      {"{\"forms\": [", "not valid JSON: line 1, column 12"},
      {R"({"forms": [{"code": "FW2", "fields": [{"name": "WAGES", "number": "12"}]}]})",
       "forms[0] (FW2): fields[0]: \"number\" must be a whole number"},
      {R"({"forms": [{"code": "FW2", "fields": [{"name": "WAGESTOTAL", "number": 1}]}]})",
       "forms[0] (FW2): fields[0]: name \"WAGESTOTAL\" is longer than 8 characters"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string description = WriteBytes("bad" + std::to_string(n++) + ".json", c.json);
    // Each description is tried against a new output and an existing one: the refusal must neither
    // create the first nor touch the second.
    for (const std::string& output : {Path("fresh.ret"), existing}) {
      const CliRun run = RunCli({"pack", description, "-o", output});
      EXPECT_EQ(run.status, 3) << c.json;
      ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
      EXPECT_NE(run.err.find(description + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_FALSE(Exists(Path("fresh.ret")));
    EXPECT_EQ(ReadFile(existing), "keep me");
  }
  // A description that cannot be opened shares status 3 with one that cannot be parsed, while an
  // output that cannot be written gives 4.
  const CliRun missing = RunCli({"pack", Path("absent.json"), "-o", Path("fresh.ret")});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("cannot open " + Path("absent.json")), std::string::npos);
  // An output that cannot be written leaves no temporary file behind.
  const CliRun unwritable = RunCli({"pack", kSample, "-o", Path("no/such/folder.ret")});
  EXPECT_EQ(unwritable.status, 4);
  EXPECT_NE(unwritable.err.find("the output's folder " + Path("no/such") + " does not exist"), std::string::npos)
      << unwritable.err;
  const CliRun unpackUnwritable = RunCli({"unpack", sample_, "-o", Path("no/such/folder.json")});
  EXPECT_EQ(unpackUnwritable.status, 4);
}

TEST_F(CliTest, ReadersNameWhatStopsThemAndTheStatusSaysWhich) {
  // 4 + 380 = 384 bytes: a complete header with nothing behind it, so the complaint is about the
  // missing body and not about a short header.
  const std::string header = WriteBytes("header-only.ret", "DIVA" + std::string(380, '\0'));
  const std::string junk = WriteBytes("junk.ret", "PK\x03\x04 this is an archive, not a return");
  WriteFile(Path("wrong.txt"), "not-the-password");
  // The arguments leave out the command, because the loop runs each set through both unpack and
  // inspect.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Offset 0 and byte 0x74 follow from the text in NotAReturnBody, which starts with 't' where a
  // head record would have its tag.
  const std::vector<Case> cases = {
      {{junk}, 10, "not a return file: magic is neither DIVA nor DADA"},
      {{header}, 10, "not a return file: no body after the header"},
      {{NotAReturnBody("bad-head.ret")}, 12,
       "not a tax-year-2005 return: the head check failed at body offset 0 (byte 0x74): head "
       "record tag is not 0xC0"},
      {{protected_, "--password-file", Path("wrong.txt")},
       15,
       "the password is wrong, or the file is damaged where the password is checked; check the password"},
      {{protected_}, 15, "the return is protected"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unpack = {"unpack"};
    unpack.insert(unpack.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(unpack);
    EXPECT_EQ(run.status, c.status) << c.args[0] << run.err;
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Unpack was given no output and would write to standard output, so nothing may appear there
    // when it fails: a script that redirects it must not get half a description.
    EXPECT_TRUE(run.out.empty());
    std::vector<std::string> inspect = {"inspect"};
    inspect.insert(inspect.end(), c.args.begin(), c.args.end());
    // Only the status is compared for inspect, since it puts its findings on standard output where
    // unpack writes a single error line.
    EXPECT_EQ(RunCli(inspect).status, c.status) << c.args[0];
  }
}

// One cause, one exit status, whichever command meets it: an output whose
// folder is missing or that is a folder (4, said before anything is read, by
// the output's name), a wrong password (15), a file that is no return (10) and
// a return file with no tax-year-2005 return in it (12). Extensions of outputs
// are read in any letter case.
TEST_F(CliTest, OneCauseGivesOneStatusInEveryCommand) {
  WriteFile(Path("cause-wrong.txt"), "not-the-password");
  // The results file is empty, which overview would refuse for its own reason. Getting status 4 in
  // the overview rows shows that the output's place is checked first.
  WriteFile(Path("cause-results.jsonl"), "");
  const std::string junk = WriteBytes("cause-junk.ret", "PK\x03\x04 an archive, not a return");
  const std::string noReturn = NotAReturnBody("cause-body.ret");
  const std::string missing = Path("cause-nodir");
  // An empty says member matches any message, because searching for an empty string succeeds at
  // position 0; those rows check the status alone.
  struct Case {
    const char* cause;
    std::vector<std::string> args;
    int status;
    std::string says;  // on standard error
  };
  const std::vector<Case> cases = {
      {"missing folder", {"convert", sample_, "-o", missing + "/o.json"}, 4,
       "lximport convert: the output's folder " + missing + " does not exist; make it first\n"},
      {"missing folder", {"report", sample_, "-o", missing + "/r.html"}, 4,
       "lximport report: the report's folder " + missing + " does not exist; make it first\n"},
      {"missing folder", {"convert", sample_, "-o", Path("cause.json"), "--report", missing + "/r.json"}, 4,
       "lximport convert: the report's folder " + missing + " does not exist; make it first\n"},
      {"missing folder", {"pack", kSample, "-o", missing + "/r.ret"}, 4,
       "lximport pack: the output's folder " + missing + " does not exist; make it first\n"},
      {"missing folder", {"unpack", sample_, "-o", missing + "/d.json"}, 4,
       "lximport unpack: the output's folder " + missing + " does not exist; make it first\n"},
      {"missing folder", {"overview", Path("cause-results.jsonl"), "-o", missing + "/o.html"}, 4,
       "lximport overview: the page's folder " + missing + " does not exist; make it first\n"},
      {"output is a folder", {"convert", sample_, "-o", Path("")}, 4, "is a folder; name a file in it\n"},
      {"output is a folder", {"pack", kSample, "-o", Path("")}, 4, "is a folder; name a file in it\n"},
      {"output is a folder", {"unpack", sample_, "-o", Path("")}, 4, "is a folder; name a file in it\n"},
      {"output is a folder", {"overview", Path("cause-results.jsonl"), "-o", Path("")}, 4,
       "is a folder; name a file in it\n"},
      {"wrong password", {"convert", protected_, "-o", Path("cause.json"), "--password-file", Path("cause-wrong.txt")},
       15, "the password is wrong, or the file is damaged where the password is checked"},
      {"wrong password", {"report", protected_, "-o", Path("cause.json"), "--password-file", Path("cause-wrong.txt")},
       15, "the password is wrong, or the file is damaged where the password is checked"},
      {"wrong password", {"inspect", protected_, "--password-file", Path("cause-wrong.txt")}, 15, ""},
      {"wrong password", {"unpack", protected_, "--password-file", Path("cause-wrong.txt")}, 15,
       "the password is wrong, or the file is damaged where the password is checked"},
      {"no return", {"convert", junk, "-o", Path("cause.json")}, 10, "(0xFFFF)"},
      {"no return", {"report", junk, "-o", Path("cause.json")}, 10, "(0xFFFF)"},
      {"no return", {"inspect", junk}, 10, ""},
      {"no return", {"unpack", junk}, 10, "not a return file"},
      {"no such file", {"unpack", Path("cause-absent.ret")}, 10,
       "lximport unpack: there is no file " + Path("cause-absent.ret") + "\n"},
      {"no tax-year-2005 return", {"convert", noReturn, "-o", Path("cause.json")}, 12, "(0xFFFD)"},
      {"no tax-year-2005 return", {"report", noReturn, "-o", Path("cause.json")}, 12, "(0xFFFD)"},
      {"no tax-year-2005 return", {"inspect", noReturn}, 12, ""},
      {"no tax-year-2005 return", {"unpack", noReturn}, 12, "the head check failed"},
      {"extension in capitals", {"report", sample_, "-o", Path("cause-review.HTML")}, 0, ""},
      {"extension in capitals", {"report", sample_, "-o", Path("cause-review.Json")}, 0, ""},
      {"short extension", {"convert", sample_, "-o", Path("cause.json"), "--report", Path("cause-review.htm")}, 0, ""},
      {"no report extension", {"report", sample_, "-o", Path("cause-review.pdf")}, 2,
       "lximport report: the report " + Path("cause-review.pdf") + " must end in .json or .html, which give its format\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    SCOPED_TRACE(std::string(c.cause) + ": lximport " + c.args[0]);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // A refusal must not make the missing folder on the way.
  EXPECT_FALSE(Exists(missing));
  // The content shows that the extension picked the format, whatever its letter case, and that
  // .htm counts as .html.
  EXPECT_TRUE(ReadFile(Path("cause-review.HTML")).starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(ReadFile(Path("cause-review.Json")).starts_with("{"));
  EXPECT_TRUE(ReadFile(Path("cause-review.htm")).starts_with("<!DOCTYPE html>"));
}

TEST_F(CliTest, InspectReportsContainerHeadFormsAndParents) {
  const CliRun run = RunCli({"inspect", protected_, "--json", "--password-file", kSamplePassword});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json report = Json::parse(run.out);
  const Json& container = report.at("container");
  EXPECT_EQ(container.at("magic"), "DIVA");
  EXPECT_EQ(container.at("protected"), true);
  // The file is the 384-byte header and the body with nothing else, so the two sizes must differ
  // by exactly that.
  EXPECT_EQ(container.at("bodySize").get<uint64_t>() + 384, container.at("fileSize").get<uint64_t>());
  EXPECT_EQ(report.at("opening").at("verdict"), "accepted");
  EXPECT_EQ(report.at("headCheck").at("passed"), true);
  EXPECT_EQ(report.at("headCheck").at("signature"), "S2005");
  EXPECT_EQ(report.at("flags"), Json({{"order", false}, {"layout", false}, {"swapped", false}}));
  EXPECT_EQ(report.at("records").at("parsed"), true);

  const Json& forms = report.at("forms");
  ASSERT_EQ(forms.size(), Described(ReadFile(kSample))->forms.size());
  // Looks a form up by its code and its instance, which counts from 1. A form that is not listed
  // comes back as JSON null, and calling at on that throws, which fails the test.
  const auto find = [&](const std::string& code, int instance) -> Json {
    for (const Json& form : forms) {
      if (form.at("code") == code && form.at("instance") == instance) return form;
    }
    return nullptr;
  };
  // The table sizes are those of the sample's second wage statement.
  const std::optional<ReturnDescription> sample = Described(ReadFile(kSample));
  // The pointers refer into the parsed sample above, which has to stay alive and unchanged while
  // they are used. Position 1 here is instance 2 in the report.
  std::vector<const FormDescription*> wages;
  for (const FormDescription& form : sample->forms) {
    if (form.code == "FW2") wages.push_back(&form);
  }
  ASSERT_EQ(wages.size(), 2u);
  EXPECT_EQ(find("FW2", 2).at("names"), wages[1]->names->size());
  EXPECT_EQ(find("FW2", 2).at("values"), wages[1]->values->size());
  EXPECT_EQ(find("FW2", 2).at("texts"), wages[1]->texts->size());
  // A table the form does not have is reported as null, which keeps it apart from a table with no
  // entries.
  EXPECT_TRUE(find("F1040A", 1).at("texts").is_null());
  // Parent copy numbers, as selection reports them: the assets of the
  // business schedule (HCOPYNUM 1), of the farm rental (HCOPYNUM 2), and the
  // home-use asset after the home office form (HCOPYNUM 1).
  EXPECT_EQ(find("FASSC", 1).at("parentCopy"), 1);
  EXPECT_EQ(find("FASSR", 1).at("parentCopy"), 2);
  EXPECT_EQ(find("FASS8", 1).at("f8829Copy"), 1);
  EXPECT_EQ(find("FEFHDSUM", 1).at("parentCopy"), 0);

  // The return is protected and no password is given. Inspect still prints what it could find out
  // on standard output, and the status carries the failure.
  const CliRun wrong = RunCli({"inspect", protected_}, "");
  EXPECT_EQ(wrong.status, 15);
  EXPECT_NE(wrong.out.find("needed: the return is protected"), std::string::npos) << wrong.out;
  const CliRun failed = RunCli({"inspect", NotAReturnBody("head.ret")});
  EXPECT_NE(failed.out.find("failed at body offset 0 (byte 0x74): head record tag is not 0xC0"), std::string::npos)
      << failed.out;
}

TEST_F(CliTest, InspectFormListsEveryInstancesFields) {
  const CliRun run = RunCli({"inspect", sample_, "--json", "--form", "FW2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // One element for each instance of the form, in order, so instance n is found at position n - 1.
  const Json fields = Json::parse(run.out).at("fields");
  ASSERT_EQ(fields.size(), 2u);
  // An entry without a copy counts as -1, so a name that has no value entry is never taken for
  // copy 0.
  const auto field = [&](int instance, const std::string& name, int copy) -> Json {
    for (const Json& f : fields.at(instance - 1).at("fields")) {
      if (f.at("name") == name && f.value("copy", -1) == copy) return f;
    }
    return nullptr;
  };
  EXPECT_EQ(field(1, "WAGES", 0).at("value"), 7245000);
  EXPECT_EQ(field(1, "EIN", 0).at("text"), "36-4179255");
  EXPECT_EQ(field(2, "STATEST", 2).at("text"), "MO");
  EXPECT_EQ(field(2, "SPBX", 0).at("flags"), 1);

  const CliRun table = RunCli({"inspect", sample_, "--form", "FSCHA"});
  ASSERT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("FSCHA, instance 1:"), std::string::npos) << table.out;
  // A name without a value entry is listed with dashes.
  bool dashed = false;
  // The row is compared as words, so the column widths do not matter; the four dashes stand in the
  // columns that only a value entry could fill.
  std::istringstream lines(table.out);
  for (std::string row; std::getline(lines, row);) {
    dashed = dashed || Words(row) == std::vector<std::string>{"IT", "15", "-", "-", "-", "-"};
  }
  EXPECT_TRUE(dashed) << table.out;
}

// The return's path in inspect --json and in the review report: its text, and
// beside a name that is not UTF-8 its exact bytes, which open the file.
TEST_F(CliTest, JsonNamesTheReturnByItsTextAndAnInvalidNameByItsBytes) {
  // The first name is valid UTF-8. In the second, the byte E9 opens a three-byte sequence but a
  // space follows it, so the name is invalid, while the Greek letter after it is still good.
  for (const std::string name : {"M\xC3\xBCller \xCE\xB1.ret", "caf\xE9 \xCE\xB1.ret"}) {
    const std::string file = WriteBytes(name, ReadFile(sample_));
    const std::string text = cli::LossyUtf8(file);
    const bool valid = cli::IsUtf8(file);
    SCOPED_TRACE(text);
    const CliRun inspect = RunCli({"inspect", file, "--json"});
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    const Json inspected = Json::parse(inspect.out);
    EXPECT_EQ(inspected.at("file"), text);
    // The exact bytes are added only when the text had to be altered; a valid name must not carry
    // the extra member.
    EXPECT_EQ(inspected.contains("fileBytes"), !valid);
    // GetPath has to give back the original bytes in both cases, from the text when it is valid
    // and from the bytes beside it when it is not.
    EXPECT_EQ(cli::GetPath(inspected, "file"), file);

    const std::string report = Path("named.report.json");
    const CliRun run = RunCli({"report", file, "-o", report});
    ASSERT_EQ(run.status, 0) << run.err;
    // The report keeps the name in an object under "file", with members path and pathBytes, where
    // inspect has file and fileBytes at the top level. GetPath is therefore given the other key.
    const Json reported = Json::parse(ReadFile(report)).at("file");
    EXPECT_EQ(reported.at("path"), text);
    EXPECT_EQ(reported.contains("pathBytes"), !valid);
    EXPECT_EQ(cli::GetPath(reported, "path"), file);
  }
}

}  // namespace
}  // namespace lx::clitest
