// Return files made by an independent writer decode to exactly the forms that
// their gNN.forms.json lists: the parser, the expansion and the table byte
// orders against hands other than ours.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "decode/form_list.h"
#include "decode/record_parser.h"
#include "description_fixtures.h"
#include "returnfile/header_check.h"
#include "returnfile/return_file.h"
#include "writer/return_description.h"

namespace lx::test {
namespace {

// The JSON texts carry one code point per byte (0 to 255).
std::string Bytes(const std::string& utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      i += 1;
    } else {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      bytes.push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
      i += 2;
    }
  }
  return bytes;
}

ReturnDescription FromJson(const nlohmann::json& file) {
  ReturnDescription d;
  d.flags = {file.at("order").get<bool>(), file.at("layout").get<bool>(),
             file.at("swapped").get<bool>()};
  for (const nlohmann::json& f : file.at("forms")) {
    FormDescription form;
    form.code = Bytes(f.at("code").get<std::string>());
    if (!f.at("names").is_null()) {
      form.names.emplace();
      for (const nlohmann::json& n : f.at("names")) {
        form.names->emplace_back(Bytes(n.at(0).get<std::string>()), n.at(1).get<uint16_t>());
      }
    }
    if (!f.at("values").is_null()) {
      form.values.emplace();
      for (const nlohmann::json& v : f.at("values")) {
        form.values->push_back({v.at("field").get<uint16_t>(), v.at("copy").get<uint16_t>(),
                                v.at("value").get<int32_t>(), v.at("flags").get<uint8_t>(),
                                v.at("used").get<bool>()});
      }
    }
    if (!f.at("texts").is_null()) {
      form.texts.emplace();
      for (const nlohmann::json& t : f.at("texts")) {
        form.texts->emplace_back(t.at(0).get<uint16_t>(), Bytes(t.at(1).get<std::string>()));
      }
    }
    d.forms.push_back(std::move(form));
  }
  return d;
}

// The golden descriptions list some tables that their files do not hold as
// empty lists rather than null (a form body without a text pool part, a field
// table that is not there). To the parser an absent table has no entries
// either way, and DescribeForms reports it absent; empty lists are therefore
// compared as absent. Every table that holds entries is compared in full.
ReturnDescription WithoutEmptyTables(ReturnDescription d) {
  for (FormDescription& f : d.forms) {
    if (f.names && f.names->empty()) f.names.reset();
    if (f.values && f.values->empty()) f.values.reset();
    if (f.texts && f.texts->empty()) f.texts.reset();
  }
  return d;
}

TEST(GoldenDecodeTest, EveryFileDecodesToItsForms) {
  const std::filesystem::path folder = LX_GOLDEN_DIR;
  std::ifstream casesFile(folder / "cases.json");
  if (!casesFile) GTEST_SKIP() << "no golden files at " << folder;
  const nlohmann::json cases = nlohmann::json::parse(casesFile);
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string name = c.at("name");
    SCOPED_TRACE(name);
    std::ifstream formsFile(folder / (name + ".forms.json"));
    ASSERT_TRUE(formsFile);
    const nlohmann::json described = nlohmann::json::parse(formsFile);
    const ReturnDescription expected = FromJson(described);
    const std::string password =
        described.at("password").is_null() ? "" : described.at("password").get<std::string>();

    ReturnFile file;
    bool wrong = false;
    bool swapped = false;
    const std::string path = (folder / (name + ".ret")).string();
    ASSERT_EQ(OpenReturnFile(file, path.c_str(), password, &wrong, &swapped), 1);
    MemoryReader reader(file.body.get(), file.size);
    DataFlags flags;
    flags.swapped = swapped;
    ASSERT_EQ(CheckReturnHeader(reader, flags.order, flags.layout), 1);
    ASSERT_EQ(flags.order, expected.flags.order);
    ASSERT_EQ(flags.layout, expected.flags.layout);
    ASSERT_EQ(flags.swapped, expected.flags.swapped);

    FormList forms;
    EXPECT_EQ(LoadReturnData(reader, flags, forms), 1);
    EXPECT_EQ(FirstDifference(WithoutEmptyTables(expected),
                              WithoutEmptyTables(DescribeForms(forms, flags))),
              "");
  }
}

}  // namespace
}  // namespace lx::test
