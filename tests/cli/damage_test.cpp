// Damaged returns through the tool: the bundled sample with one table's
// block damaged in its decrypted body (or its file bytes changed), converted,
// reviewed and batched as a preparer would. Damage makes a conversion one in
// part that names the form; what the format itself leaves out is told and
// changes nothing; and the golden returns, made by an independent writer,
// hold no damage of a kind the format never makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "description_json.h"
#include "returnfile/temp_files.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace lx::clitest {
namespace {

using Json = nlohmann::json;

const std::string kSample = LX_SAMPLE_JSON;

// The decrypted body of the bundled sample, as pack writes it.
std::vector<uint8_t> SampleBody() {
  std::string error;
  const std::optional<ReturnDescription> description =
      cli::ParseDescription(ReadFile(kSample), DataFlags{}, error);
  EXPECT_TRUE(description) << error;
  return BuildReturnBody(*description);
}

constexpr uint8_t kCompressed = 0xF0;
constexpr size_t kBlobData = 7;  // a compressed blob's tag and three length fields

// Where the form record with this code begins (its first one).
size_t FormAt(const std::vector<uint8_t>& body, const std::string& code) {
  const std::string record = std::string("\xC4") + char(0) + char(code.size()) + code;  // length big-endian
  const std::string bytes(body.begin(), body.end());
  const size_t at = bytes.find(record);
  EXPECT_NE(at, std::string::npos) << code;
  return at;
}

// The first compressed blob after `from` that follows the given bytes (the
// fields of the part that holds it), at its tag.
size_t BlobAfter(const std::vector<uint8_t>& body, size_t from, const std::function<bool(size_t)>& leads) {
  for (size_t at = from; at + kBlobData < body.size(); ++at) {
    if (body[at] == kCompressed && leads(at)) return at;
  }
  ADD_FAILURE() << "no blob after " << from;
  return 0;
}

// A form's names blob: a field table record (0xD2) and its count lead it.
size_t NamesBlob(const std::vector<uint8_t>& body, const std::string& code) {
  return BlobAfter(body, FormAt(body, code), [&](size_t at) { return body[at - 3] == 0xD2; });
}
// Its values blob: 0xD8, a kind other than 0 and the count lead it.
size_t ValuesBlob(const std::vector<uint8_t>& body, const std::string& code) {
  return BlobAfter(body, FormAt(body, code),
                   [&](size_t at) { return body[at - 4] == 0xD8 && body[at - 3] != 0; });
}
// Its text pool: the blob after the values blob.
size_t PoolBlob(const std::vector<uint8_t>& body, const std::string& code) {
  return BlobAfter(body, ValuesBlob(body, code) + 1, [](size_t) { return true; });
}

// The block still names the format's coding, but its first token is a copy
// from before the first byte: it cannot be expanded.
void Garble(std::vector<uint8_t>& body, size_t blob) {
  body[blob + kBlobData] = 0xFC;  // method 4, then a copy flag and a two-byte copy
  body[blob + kBlobData + 1] = 0xFF;
  body[blob + kBlobData + 2] = 0xFF;
}
void SetMethod(std::vector<uint8_t>& body, size_t blob, uint8_t method) {
  body[blob + kBlobData] = static_cast<uint8_t>((body[blob + kBlobData] & ~7u) | method);
}

std::string Contained(const std::vector<uint8_t>& body) {
  ContainerOptions options;
  options.seed = 7;
  const std::vector<uint8_t> file = WriteReturnContainer(body, options);
  return std::string(file.begin(), file.end());
}

class DamageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new test::TempFolder; }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const std::string& name) { return folder_->PathOf(name); }
  static std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  static test::TempFolder* folder_;
};

test::TempFolder* DamageTest::folder_ = nullptr;

struct Returned {
  std::string file;
  int status;
  std::string kind;     // the one entry of result.damage or, with status 0, result.information; "" for none
  std::string code;     // its form
  std::string table;
  std::string message;  // its words, which the command line says for damage
};

TEST_F(DamageTest, DamageMakesAConversionOneInPartNamingTheForm) {
  const std::vector<uint8_t> sample = SampleBody();
  const auto edited = [&](const std::function<void(std::vector<uint8_t>&)>& edit) {
    std::vector<uint8_t> body = sample;
    edit(body);
    return Contained(body);
  };
  // The file with bytes 4000 to 4099 changed: the cipher garbles the form
  // body's part that leads to F1040EZ's field tables into a record the
  // format reads past.
  std::string cut = Contained(sample);
  for (size_t i = 4000; i < 4100; ++i) cut[i] = static_cast<char>(cut[i] ^ 0x5A);

  const std::vector<Returned> cases = {
      {Write("whole.ret", Contained(sample)), 0, "", "", "", ""},
      {Write("names.ret", edited([](auto& b) { Garble(b, NamesBlob(b, "F1040EZ")); })), 16, "notExpanded",
       "F1040EZ", "names", "form F1040EZ #1 lost its field names, so its 4 values were not read"},
      {Write("values.ret", edited([](auto& b) { Garble(b, ValuesBlob(b, "F1099R")); })), 16, "notExpanded", "F1099R",
       "values", "form F1099R #1 lost its values, so none of its 17 entries was carried or listed"},
      {Write("texts.ret", edited([](auto& b) { Garble(b, PoolBlob(b, "F1099R")); })), 16, "notExpanded", "F1099R",
       "texts", "form F1099R #1 lost its texts, so none of its texts was carried"},
      {Write("bytes.ret", cut), 16, "noFieldTables", "F1040EZ", "names",
       "form F1040EZ #1 lost its field names, so its 4 values were not read"},
      {Write("method.ret", edited([](auto& b) { SetMethod(b, NamesBlob(b, "F1040EZ"), 5); })), 0, "otherMethod",
       "F1040EZ", "names",
       "form F1040EZ #1 keeps its field names in method 5, which this tool does not expand, so its 4 values "
       "were not read"},
  };
  for (const Returned& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string report = c.file + ".report.json";
    const CliRun convert = RunCli({"convert", c.file, "-o", c.file + ".out.json", "--report", report});
    EXPECT_EQ(convert.status, c.status) << convert.err;
    const Json result = Json::parse(ReadFile(report)).at("result");
    // The documented partial keeps its meaning: the schedule ran to its end.
    EXPECT_EQ(result.at("partial"), false);
    const Json& damage = result.at("damage");
    const Json& information = result.at("information");
    if (c.kind.empty()) {
      EXPECT_EQ(damage, Json::array());
      EXPECT_EQ(information, Json::array());
      continue;
    }
    const Json& listed = c.status == 16 ? damage : information;
    ASSERT_EQ(listed.size(), 1u) << result.dump();
    EXPECT_EQ((c.status == 16 ? information : damage), Json::array());
    EXPECT_EQ(listed[0].at("kind"), c.kind);
    EXPECT_EQ(listed[0].at("form").at("code"), c.code);
    EXPECT_EQ(listed[0].at("form").at("instance"), 1);
    EXPECT_EQ(listed[0].at("table"), c.table);
    EXPECT_EQ(listed[0].at("message"), c.message);
    if (c.status == 16) {
      EXPECT_EQ(result.at("message"), "converted in part: the return is damaged: " + c.message);
      EXPECT_NE(convert.err.find(" IN PART: the return is damaged: " + c.message), std::string::npos) << convert.err;
      EXPECT_EQ(RunCli({"report", c.file, "-o", c.file + ".html"}).status, 16);
      const std::string page = ReadFile(c.file + ".html");
      EXPECT_NE(page.find("<li class=\"damage\">" + c.message + "</li>"), std::string::npos);
      const CliRun inspect = RunCli({"inspect", c.file});
      EXPECT_NE(inspect.out.find("parsed, but the return is damaged"), std::string::npos) << inspect.out;
      EXPECT_NE(inspect.out.find(c.message), std::string::npos) << inspect.out;
    } else {
      EXPECT_EQ(convert.err.find("IN PART"), std::string::npos) << convert.err;
      EXPECT_EQ(RunCli({"report", c.file, "-o", c.file + ".html"}).status, 0);
      EXPECT_NE(ReadFile(c.file + ".html").find("<li>" + c.message + "</li>"), std::string::npos);
    }
  }
}

// A batch counts a damaged return as converted in part, from the review with
// a report and from its counter without one, with its totals either way.
TEST_F(DamageTest, ABatchRecordsADamagedReturnAsPartial) {
  std::vector<uint8_t> body = SampleBody();
  Garble(body, NamesBlob(body, "F1040EZ"));
  std::filesystem::create_directories(Path("in"));
  Write("in/damaged.ret", Contained(body));
  Write("in/whole.ret", Contained(SampleBody()));
  for (const bool withReports : {false, true}) {
    SCOPED_TRACE(withReports);
    const std::string out = Path(withReports ? "out-reports" : "out");
    std::vector<std::string> args = {"batch", Path("in"), "-o", out, "--results", out + ".jsonl"};
    if (withReports) args.insert(args.end(), {"--report", "json"});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 20) << run.err;
    EXPECT_NE(run.err.find("1 converted, 1 partial, 0 failed"), std::string::npos) << run.err;
    std::ifstream lines(out + ".jsonl");
    std::map<std::string, Json> byName;
    for (std::string line; std::getline(lines, line);) {
      const Json entry = Json::parse(line);
      if (entry.contains("input")) byName[std::filesystem::path(entry.at("input").get<std::string>()).filename()] = entry;
    }
    ASSERT_EQ(byName.count("damaged.ret"), 1u);
    EXPECT_EQ(byName["damaged.ret"].at("status"), "partial");
    EXPECT_NE(byName["damaged.ret"].at("message").get<std::string>().find(
                  "the return is damaged: form F1040EZ #1 lost its field names"),
              std::string::npos);
    EXPECT_EQ(byName["damaged.ret"].at("totals").at("values"), 641);
    EXPECT_EQ(byName["whole.ret"].at("status"), "converted");
  }
}

// The independent writer's returns show only blocks that do not expand, of
// all the damage named: never a stored table cut short, a form body without
// its field tables or a record tree cut. A form said to have lost a table
// without another copy has none in that writer's own account of the file.
TEST_F(DamageTest, TheGoldenReturnsHoldNoOtherDamage) {
  std::ifstream list(std::string(LX_GOLDEN_DIR) + "/cases.json");
  if (!list) GTEST_SKIP() << "no golden files at " << LX_GOLDEN_DIR;
  const Json cases = Json::parse(list);
  for (const Json& c : cases) {
    const std::string name = c.at("name").get<std::string>();
    SCOPED_TRACE(name);
    std::vector<std::string> args = {"report", std::string(LX_GOLDEN_DIR) + "/" + name + ".ret", "-o", "-"};
    if (!c.at("password").is_null()) {
      WriteFile(Path(name + ".pw"), c.at("password").get<std::string>());
      args.insert(args.end(), {"--password-file", Path(name + ".pw")});
    }
    const CliRun run = RunCli(args);
    const Json report = Json::parse(run.out);
    std::ifstream formsFile(std::string(LX_GOLDEN_DIR) + "/" + name + ".forms.json");
    const Json forms = Json::parse(formsFile).at("forms");
    for (const Json& damage : report.at("result").at("damage")) {
      EXPECT_EQ(damage.at("kind"), "notExpanded") << damage;
      const std::string message = damage.at("message").get<std::string>();
      if (message.find("another copy") != std::string::npos) continue;
      const Json& table = forms.at(damage.at("form").at("source").get<size_t>()).at(damage.at("table").get<std::string>());
      EXPECT_TRUE(table.is_null() || table.empty()) << damage;
    }
    // Whatever they hold, the documented partial is only the schedule's.
    EXPECT_EQ(report.at("result").at("partial"), !report.at("schedule").at("stoppedAt").is_null());
  }
}

}  // namespace
}  // namespace lx::clitest
