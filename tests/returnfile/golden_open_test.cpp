// Return files made by an independent writer open with their passwords, in
// both byte orders, and their heads pass the check with the flags the files
// were made with. Protected ones refuse the empty password.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "returnfile/container_info.h"
#include "returnfile/header_check.h"
#include "returnfile/return_file.h"

namespace lx {
namespace {

TEST(GoldenOpenTest, EveryGoldenFileOpensAndPassesTheHeadCheck) {
  const std::filesystem::path folder = LX_GOLDEN_DIR;
  std::ifstream casesFile(folder / "cases.json");
  if (!casesFile) GTEST_SKIP() << "no golden files at " << folder;
  const nlohmann::json cases = nlohmann::json::parse(casesFile);
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string name = c.at("name");
    SCOPED_TRACE(name);
    const std::string path = (folder / (name + ".ret")).string();
    const nlohmann::json& flags = c.at("flags");
    const std::string password = c.at("password").is_null() ? "" : c.at("password").get<std::string>();

    ContainerInfo info;
    ASSERT_EQ(ReadContainerInfo(path.c_str(), info), 1);
    EXPECT_EQ(info.swapped, flags.at("swapped").get<bool>());
    EXPECT_EQ(info.isProtected, flags.at("protected").get<bool>());

    ReturnFile file;
    bool wrong = true;
    bool swapped = false;
    ASSERT_EQ(OpenReturnFile(file, path.c_str(), password, &wrong, &swapped), 1);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(swapped, flags.at("swapped").get<bool>());
    MemoryReader reader(file.body.get(), file.size);
    bool order = false;
    bool layout = false;
    HeaderCheckReport report;
    EXPECT_EQ(CheckReturnHeader(reader, order, layout, SilentTrace(), &report), 1) << report.reason;
    EXPECT_EQ(order, flags.at("order").get<bool>());
    EXPECT_EQ(layout, flags.at("layout").get<bool>());

    if (info.isProtected) {
      const std::string other = password.empty() ? "x" : "";
      EXPECT_EQ(OpenReturnFile(file, path.c_str(), other, &wrong, &swapped), 0);
      EXPECT_TRUE(wrong);
    }
  }
}

}  // namespace
}  // namespace lx
