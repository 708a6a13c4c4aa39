// The conversion review as people and scripts run it: lximport report and
// convert --report over the bundled sample and small returns made here, with
// the statuses and sources of chosen entries for each kind of reader, the
// report's writes against the output return, failed conversions and refused
// report paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {
namespace {

using Json = nlohmann::json;

const std::string kSample = LX_SAMPLE_JSON;
const std::string kSamplePassword = LX_SAMPLE_PASSWORD;

// A small return, each form raw so that every entry is placed on purpose.
// Forms in file order: 0 FEDDED, 1 F1040, 2 F1040A, 3 FW2, 4 F1099D,
// 5 FINFOWKS, 6 F1099R.
constexpr const char* kReaders = R"({"order": false, "layout": false, "swapped": false, "forms": [
  {"code": "FEDDED", "names": [["EDUEXPT ", 1]],
   "values": [{"field": 1, "copy": 0, "value": 25000, "flags": 1, "used": true}], "texts": null},
  {"code": "F1040", "names": [["L43     ", 7]],
   "values": [{"field": 7, "copy": 0, "value": 5000, "flags": 1, "used": true}], "texts": null},
  {"code": "F1040A", "names": [["L43     ", 7]], "values": null, "texts": null},
  {"code": "FW2", "names": [["WAGES   ", 10], ["FEDTAX  ", 11], ["BOGUS   ", 12]],
   "values": [{"field": 10, "copy": 2, "value": 100000, "flags": 1, "used": true},
              {"field": 11, "copy": 0, "value": -1, "flags": 1, "used": true},
              {"field": 12, "copy": 0, "value": 3, "flags": 1, "used": false},
              {"field": 12, "copy": 0, "value": 4, "flags": 1, "used": true}], "texts": null},
  {"code": "F1099D", "names": [["OWN     ", 20]],
   "values": [{"field": 20, "copy": 0, "value": 2, "flags": 1, "used": true}], "texts": null},
  {"code": "FINFOWKS", "names": [["L6C1A   ", 30]],
   "values": [{"field": 30, "copy": 1, "value": 0, "flags": 0, "used": true}], "texts": null},
  {"code": "F1099R", "fields": [{"name": "PNAM1", "text": "<script>alert(1)</script>"},
                                {"name": "PNAM2", "text": "\"><img src=x onerror=alert(1)>"}]}
]})";

// A first part that stops at once: the wage statement's number writer finds
// no value table or name table loaded anywhere.
constexpr const char* kStopsAtWages = R"({"order": false, "layout": false, "swapped": false,
  "forms": [{"code": "FW2", "names": null, "values": null, "texts": null}]})";

class ReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    sample_ = Pack("sample", ReadFile(kSample));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const std::string& name) { return folder_->PathOf(name); }
  static std::string Pack(const std::string& name, const std::string& description,
                          const std::vector<std::string>& extra = {}) {
    WriteFile(Path(name + ".desc.json"), description);
    std::vector<std::string> args = {"pack", Path(name + ".desc.json"), "-o", Path(name + ".ret")};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return Path(name + ".ret");
  }
  static Json Report(const std::string& file, int status = 0,
                     const std::vector<std::string>& extra = {}) {
    const std::string out = Path(std::filesystem::path(file).stem().string() + ".report.json");
    std::vector<std::string> args = {"report", file, "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, status) << run.err;
    return Json::parse(ReadFile(out));
  }
  static const Json& Value(const Json& report, int source, int entry) {
    for (const Json& value : report.at("sources").at(source).at("values")) {
      if (value.at("entry") == entry) return value;
    }
    ADD_FAILURE() << "no entry " << entry << " in source " << source;
    static const Json none;
    return none;
  }
  // The writes of the target forms, each with its target's index.
  static std::vector<std::pair<int, Json>> Writes(const Json& report) {
    std::vector<std::pair<int, Json>> writes;
    for (const Json& target : report.at("targets")) {
      for (const Json& write : target.at("writes")) writes.emplace_back(target.at("index"), write);
    }
    return writes;
  }
  static const Json* WriteOf(const Json& report, int line) {
    for (const Json& target : report.at("targets")) {
      for (const Json& write : target.at("writes")) {
        if (write.at("line") == line) return &write;
      }
    }
    return nullptr;
  }

  static test::TempFolder* folder_;
  static std::string sample_;
};

test::TempFolder* ReportTest::folder_ = nullptr;
std::string ReportTest::sample_;

TEST_F(ReportTest, SampleReportMatchesTheOutputAndTheSummary) {
  const CliRun run = RunCli({"convert", sample_, "-o", Path("out.json"), "--report",
                             Path("convert-report.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json report = Json::parse(ReadFile(Path("convert-report.json")));
  const Json output = Json::parse(ReadFile(Path("out.json")));

  EXPECT_EQ(report.at("format"), "lximport-report/1");
  EXPECT_EQ(report.at("result").at("hex"), "0x0000");
  EXPECT_EQ(report.at("result").at("partial"), false);
  EXPECT_EQ(report.at("file").at("protected"), false);
  EXPECT_EQ(report.at("taxpayer"),
            Json({{"name", "Daniel R Whitcombe"}, {"spouse", "Maria L Whitcombe"}, {"idLast4", "0193"}}));
  // Without SOURCE_DATE_EPOCH, the local time with its offset.
  EXPECT_TRUE(std::regex_match(report.at("made").get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << report.at("made");
  const std::string versions = RunCli({"--version"}).out;
  EXPECT_EQ(report.at("tool").at("name"), "lximport");
  EXPECT_EQ(versions.rfind("lximport " + report.at("tool").at("version").get<std::string>() + "\n", 0), 0u)
      << versions;
  const Json& totals = report.at("totals");
  EXPECT_EQ(totals.at("values"), 641);
  // Never read by a converter: those not read at all and those only the
  // parent-form walk reads.
  EXPECT_EQ(totals.at("notRead").get<int>() + totals.at("selection").get<int>(), 101);
  EXPECT_EQ(totals.at("values").get<int>(),
            totals.at("written").get<int>() + totals.at("consulted").get<int>() +
                totals.at("selection").get<int>() + totals.at("notRead").get<int>());

  // The writes are exactly those the reference library received.
  const Json& forms = output.at("forms");
  ASSERT_EQ(report.at("targets").size(), forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    Json target = report.at("targets").at(i);
    EXPECT_EQ(target.at("index"), i);
    target.erase("index");
    for (Json& write : target.at("writes")) {
      write.erase("sources");
      write.erase("otherInstance");
      write.erase("kept");
    }
    EXPECT_EQ(target, forms.at(i)) << i;
  }
  // Only the parent forms' copy numbers are read just to number child forms.
  const std::set<std::string> parents = {"FSCHC", "FSCHE1WS", "FSCHF", "F2106", "F8829", "F4835"};
  int selection = 0;
  for (const Json& source : report.at("sources")) {
    for (const Json& value : source.at("values")) {
      if (value.at("status") != "selection") continue;
      ++selection;
      EXPECT_EQ(value.at("name"), "HCOPYNUM") << source.at("code");
      EXPECT_EQ(parents.count(source.at("code").get<std::string>()), 1u) << source.at("code");
    }
  }
  EXPECT_GT(selection, 0);

  // Every written entry points at writes that name it back.
  for (const Json& source : report.at("sources")) {
    for (const Json& value : source.at("values")) {
      if (value.at("status") != "written") continue;
      for (const Json& to : value.at("targets")) {
        bool named = false;
        for (const Json& write : report.at("targets").at(to.at("target").get<size_t>()).at("writes")) {
          if (write.at("line") != to.at("line") || write.at("copy") != to.at("copy")) continue;
          for (const Json& from : write.at("sources")) {
            named = named || (from.at("source") == source.at("index") && from.at("entry") == value.at("entry"));
          }
        }
        EXPECT_TRUE(named) << source.at("code") << " entry " << value.at("entry");
      }
    }
  }

  const std::string last = run.ErrLines().back();
  EXPECT_EQ(last, "641 values: " + std::to_string(totals.at("written").get<int>()) + " written, " +
                      std::to_string(totals.at("consulted").get<int>()) + " consulted, " +
                      std::to_string(totals.at("selection").get<int>()) +
                      " read only to number child forms, " +
                      std::to_string(totals.at("notRead").get<int>()) + " not carried: " +
                      std::to_string(totals.at("notRead").get<int>() - totals.at("nothingToEnter").get<int>()) +
                      " to retype, " + std::to_string(totals.at("nothingToEnter").get<int>()) +
                      " with nothing to enter; lximport report shows them");

  // The protected sample gives the same review with its password.
  const std::string locked = Pack("locked", ReadFile(kSample), {"--password-file", kSamplePassword});
  const Json protectedReport = Report(locked, 0, {"--password-file", kSamplePassword});
  EXPECT_EQ(protectedReport.at("file").at("protected"), true);
  EXPECT_EQ(protectedReport.at("totals"), totals);
  EXPECT_EQ(protectedReport.at("targets"), report.at("targets"));
}

TEST_F(ReportTest, EachReaderReportsTheEntryItStoppedAt) {
  const Json report = Report(Pack("readers", kReaders));
  ASSERT_EQ(report.at("sources").size(), 7u);
  struct Case {
    const char* what;
    int source;
    int entry;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"kept for a later converter", 0, 0, "written"},
      {"a copy-0 lookup that stops at copy 2", 3, 0, "written"},
      {"a stored -1", 3, 1, "consulted"},
      {"never looked up", 3, 3, "notRead"},
      {"a condition on a constant", 4, 0, "written"},
      {"an unflagged entry FieldHasValue stops at", 5, 0, "consulted"},
      {"read by the next form's lookups as well", 1, 0, "written"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(report, c.source, c.entry).at("status"), c.status) << c.what;
  }
  // Entry 2 of the wage statement is not in use: it has no status at all.
  for (const Json& value : report.at("sources").at(3).at("values")) EXPECT_NE(value.at("entry"), 2);
  EXPECT_EQ(Value(report, 3, 3).at("name"), "BOGUS");
  EXPECT_EQ(report.at("sources").at(2).at("values").size(), 0u);

  struct Written {
    const char* what;
    int line;
    Json number;  // null: a text
    int source;
    int entry;
    bool otherInstance;
    bool kept;
  };
  const std::vector<Written> writes = {
      {"wages found at copy 2", 455, 1000, 3, 0, false, false},
      {"the educator expenses kept from their worksheet", 523, 25000, 0, 0, false, true},
      {"F1040A's line from the triples F1040 left", 95, 5000, 1, 0, true, false},
      {"the owner's check box", 163, nullptr, 4, 0, false, false},
  };
  for (const Written& w : writes) {
    const Json* write = WriteOf(report, w.line);
    ASSERT_NE(write, nullptr) << w.what;
    if (!w.number.is_null()) {
      EXPECT_EQ(write->at("number"), w.number) << w.what;
    }
    EXPECT_EQ(write->at("sources"), Json::array({{{"source", w.source}, {"entry", w.entry}}}))
        << w.what;
    EXPECT_EQ(write->at("otherInstance"), w.otherInstance) << w.what;
    EXPECT_EQ(write->at("kept"), w.kept) << w.what;
  }
  EXPECT_EQ(WriteOf(report, 163)->at("text"), "X");
  // The stored -1 is looked up but written nowhere.
  EXPECT_EQ(WriteOf(report, 474), nullptr);

  // Hostile texts travel as they are.
  const Json* name1 = WriteOf(report, 229);
  const Json* name2 = WriteOf(report, 230);
  ASSERT_TRUE(name1 != nullptr && name2 != nullptr);
  EXPECT_EQ(name1->at("text"), "<script>alert(1)</script>");
  EXPECT_EQ(name2->at("text"), "\"><img src=x onerror=alert(1)>");

  // The page of the same return, by the extension: the hostile texts reach it
  // only escaped.
  const CliRun page = RunCli({"report", Path("readers.ret"), "-o", Path("readers.html")});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string html = ReadFile(Path("readers.html"));
  EXPECT_EQ(html.rfind("<!DOCTYPE html", 0), 0u) << html.substr(0, 80);
  EXPECT_EQ(html.find("<script>alert(1)"), std::string::npos);
  EXPECT_EQ(html.find("<img src=x"), std::string::npos);
}

// Whose return it is, from the filer worksheet's name fields joined by single
// spaces, and of the identification number only its last four digits; and
// the texts values name, whether or not a reader read them.
TEST_F(ReportTest, NamesTheFilersAndTheTextsValuesName) {
  struct Case {
    const char* what;
    const char* forms;
    Json taxpayer;
  };
  const Case cases[] = {
      {"every part, padded",
       R"([{"code": "FINFOWKS", "fields": [
           {"name": "TFN", "text": " Ann "}, {"name": "TMI", "text": "B"}, {"name": "TLN", "text": "Cole"},
           {"name": "TSF", "text": "Jr"}, {"name": "SFN", "text": "Dee"}, {"name": "SLN", "text": "Cole"},
           {"name": "SSF", "text": "  "}, {"name": "TSSN", "text": "123-45-6789"}]}])",
       {{"name", "Ann B Cole Jr"}, {"spouse", "Dee Cole"}, {"idLast4", "6789"}}},
      {"no spouse, an ID too short to cut, a name field without a text",
       R"([{"code": "FINFOWKS", "fields": [{"name": "TLN", "text": "Cole"}, {"name": "TFN"},
           {"name": "TSSN", "text": "12-3"}]}])",
       {{"name", "Cole"}, {"spouse", nullptr}, {"idLast4", nullptr}}},
      {"no filer worksheet", R"([{"code": "FW2", "fields": [{"name": "TFN", "text": "Ann"}]}])",
       {{"name", nullptr}, {"spouse", nullptr}, {"idLast4", nullptr}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file =
        Pack("filer" + std::to_string(n++),
             std::string(R"({"order": false, "layout": false, "swapped": false, "forms": )") + c.forms + "}");
    EXPECT_EQ(Report(file).at("taxpayer"), c.taxpayer) << c.what;
  }

  // The payer name texts of kReaders' F1099R are named, and read too; the
  // education expense is a number and names none.
  const Json report = Report(Pack("named", kReaders));
  EXPECT_EQ(Value(report, 6, 0).at("namedText"), "<script>alert(1)</script>");
  EXPECT_EQ(Value(report, 6, 0).at("text"), "<script>alert(1)</script>");
  EXPECT_FALSE(Value(report, 0, 0).contains("namedText"));

  // An amount whose high half would name a text is a number: its low half
  // holds bits, which a text reference leaves 0.
  const Json amounts = Report(Pack("amounts", R"({"order": false, "layout": false, "swapped": false,
    "forms": [{"code": "F2120", "fields": [{"name": "NAME", "text": "Ruth"}, {"name": "L1", "number": 65537},
                                           {"name": "L2", "number": 65536}]}]})"));
  EXPECT_FALSE(Value(amounts, 0, 1).contains("namedText"));
  EXPECT_EQ(Value(amounts, 0, 2).at("namedText"), "Ruth");
}

// The employee home-office asset search looks at "CNO     " only for an
// asset whose description is the form's "BUS     " text: beside a study that
// no set-aside asset describes, CNO plays no part and is not read.
TEST_F(ReportTest, TheAssetSearchReadsTheCopyNumberOnlyForAMatchingAsset) {
  const std::string file = Pack("home", R"({"order": false, "layout": false, "swapped": false, "forms": [
    {"code": "FASSC", "fields": [{"name": "TYP", "text": "M"}, {"name": "DES", "text": "Den"},
                                 {"name": "DL8", "text": "5"}, {"name": "DTPS", "text": "by text"}]},
    {"code": "FEMPHOME", "fields": [{"name": "BUS", "text": "Study"}, {"name": "CNO", "number": 5}]},
    {"code": "FEMPHOME", "fields": [{"name": "BUS", "text": "Den"}, {"name": "CNO", "number": 5}]}]})");
  const Json report = Report(file);
  EXPECT_EQ(Value(report, 1, 0).at("status"), "consulted");  // BUS "Study": no asset matches
  EXPECT_EQ(Value(report, 1, 1).at("status"), "notRead");    // so CNO is not read
  // The asset described "Den" matches by the text of CNO, which carries its text.
  EXPECT_EQ(Value(report, 2, 1).at("status"), "written");
  const Json* assetText = WriteOf(report, 89);
  ASSERT_NE(assetText, nullptr);
  EXPECT_EQ(assetText->at("text"), "by text");
}

// Under SOURCE_DATE_EPOCH the report gives that time, so that two reviews
// of one return are the same bytes.
TEST_F(ReportTest, SourceDateEpochFixesTheTimeOfTheReview) {
  ::setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
  const Json first = Report(sample_);
  const std::string bytes = ReadFile(Path("sample.report.json"));
  const Json second = Report(sample_);
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(first.at("made"), "2026-01-01T00:00:00+00:00");
  EXPECT_EQ(ReadFile(Path("sample.report.json")), bytes);
}

TEST_F(ReportTest, AFirstPartThatStopsEarlyIsSaidPlainly) {
  const std::string file = Pack("stops", kStopsAtWages);
  const Json report = Report(file, 16);
  EXPECT_EQ(report.at("result").at("code"), 0);
  EXPECT_EQ(report.at("result").at("partial"), true);
  const Json& schedule = report.at("schedule");
  EXPECT_EQ(schedule.at("stoppedAt").at("row"), 12);
  EXPECT_EQ(schedule.at("stoppedAt").at("code"), "FW2");
  std::vector<int> skipped;
  for (int row = 13; row <= 62; ++row) skipped.push_back(row);
  EXPECT_EQ(schedule.at("skipped"), Json(skipped));
  EXPECT_TRUE(schedule.at("failedAt").is_null());
  // The wage form was begun and never ended; the junction's form follows.
  ASSERT_EQ(report.at("targets").size(), 2u);
  EXPECT_EQ(report.at("targets").at(0).at("ended"), false);
  EXPECT_EQ(report.at("targets").at(1).at("form"), 152);

  const CliRun run = RunCli({"convert", file, "-o", Path("stops.out.json")});
  ASSERT_EQ(run.status, 16) << run.err;
  EXPECT_NE(run.err.find("into " + Path("stops.out.json") +
                         " IN PART: the conversion of form FW2 failed at row 12 of the schedule"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("rows 13 to 62 of the schedule were skipped"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(Path("stops.out.json")));  // the output is kept
}

// The forms the skipped rows would have taken are listed by their index, so
// that a reader (the page among them) need not know the schedule: those of a
// converter's row and of a selection's, not those of the second part or of
// no row at all.
TEST_F(ReportTest, TheReportListsTheFormsTheSkippedRowsWouldHaveTaken) {
  const std::string file = Pack("stops-before", R"({"order": false, "layout": false, "swapped": false, "forms": [
    {"code": "FW2", "names": null, "values": null, "texts": null},
    {"code": "F1099I", "fields": [{"name": "PAYER", "text": "Bank"}]},
    {"code": "FNEVER", "fields": [{"name": "X", "number": 1}]},
    {"code": "F1099I", "fields": [{"name": "PAYER", "text": "Other bank"}]},
    {"code": "FTAXHIST", "fields": [{"name": "X", "number": 2}]},
    {"code": "F5329T", "fields": [{"name": "X", "number": 3}]}]})");
  const Json report = Report(file, 16);
  const Json& schedule = report.at("schedule");
  ASSERT_EQ(schedule.at("stoppedAt").at("row"), 12);
  EXPECT_EQ(schedule.at("skippedForms"), Json({1, 3, 4}));
  EXPECT_EQ(Report(sample_).at("schedule").at("skippedForms"), Json::array());
}

// A conversion that did not run names its cause, from which the page says
// what to do: a wrong password and a key block damaged in the file cannot be
// told apart, and share one.
TEST_F(ReportTest, AConversionThatDidNotRunNamesItsCause) {
  const std::string locked = Pack("cause-locked", ReadFile(kSample), {"--password-file", kSamplePassword});
  const std::string bytes = ReadFile(locked);
  std::string damagedKey = bytes;
  damagedKey[20] = static_cast<char>(damagedKey[20] ^ 0x5A);  // inside the key block, header bytes 15 to 70
  WriteFile(Path("cause-key.ret"), damagedKey);
  WriteFile(Path("cause-header.ret"), bytes.substr(0, 100));  // its magic, not its whole header
  WriteFile(Path("cause-letter.ret"), "Dear client, your return is attached.\n");
  WriteFile(Path("cause-wrong.txt"), "not-the-password\n");
  const std::vector<std::string> right = {"--password-file", kSamplePassword};
  struct Case {
    std::string file;
    std::vector<std::string> extra;
    int status;
    const char* cause;
  };
  const Case cases[] = {
      {locked, {"--password-file", Path("cause-wrong.txt")}, 15, "wrongPassword"},
      {Path("cause-key.ret"), right, 15, "wrongPassword"},
      {locked, {}, 15, "noPassword"},
      {sample_, right, 15, "passwordNotNeeded"},
      {Path("cause-header.ret"), {}, 10, "damagedHeader"},
      {Path("cause-letter.ret"), {}, 10, "notReturn"},
      {sample_, {}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.cause ? std::string(" ") + c.cause : ""));
    const Json report = Report(c.file, c.status, c.extra);
    EXPECT_EQ(report.at("result").at("cause"), c.cause ? Json(c.cause) : Json(nullptr));
  }
}

TEST_F(ReportTest, AFailedConversionStillGivesItsReport) {
  WriteFile(Path("wrong.txt"), "not-the-password\n");
  const std::string locked = Pack("locked2", ReadFile(kSample), {"--password-file", kSamplePassword});
  const Json report = Report(locked, 15, {"--password-file", Path("wrong.txt")});
  EXPECT_EQ(report.at("result").at("hex"), "0xFFFA");
  EXPECT_EQ(report.at("result").at("code"), 0xFFFA);
  EXPECT_EQ(report.at("result").at("message"),
            "the password is wrong, or the file is damaged where the password is checked");
  EXPECT_EQ(report.at("result").at("partial"), false);
  EXPECT_EQ(report.at("sources").size(), 0u);
  EXPECT_EQ(report.at("totals").at("values"), 0);
  // No password text anywhere in the report.
  EXPECT_EQ(ReadFile(Path("locked2.report.json")).find("not-the-password"), std::string::npos);

  // convert --report: the same report beside a failing conversion, and the
  // conversion's own exit status.
  const CliRun run = RunCli({"convert", locked, "-o", Path("locked2.out.json"), "--password-file",
                             Path("wrong.txt"), "--report", Path("locked2.convert.json")});
  EXPECT_EQ(run.status, 15) << run.err;
  EXPECT_EQ(Json::parse(ReadFile(Path("locked2.convert.json"))).at("result").at("hex"), "0xFFFA");
}

TEST_F(ReportTest, ARefusedReportPathLeavesNothingBehind) {
  std::filesystem::create_directories(Path("refused"));
  WriteFile(Path("refused/keep.json"), "old");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {"an unknown extension", {"report", sample_, "-o", Path("refused/r.txt")}, 2},
      {"a missing folder", {"report", sample_, "-o", Path("refused/no/r.json")}, 4},
      {"a folder", {"report", sample_, "-o", Path("refused")}, 2},
      {"convert with an unknown extension",
       {"convert", sample_, "-o", Path("refused/out.json"), "--report", Path("refused/r.pdf")}, 2},
      {"convert into a missing folder",
       {"convert", sample_, "-o", Path("refused/out.json"), "--report", Path("refused/no/r.html")}, 4},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Path("refused")))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.json"});
  EXPECT_EQ(ReadFile(Path("refused/keep.json")), "old");
}

}  // namespace
}  // namespace lx::clitest
