// What the batch tests share: the sample with a text of its own, the files a
// folder holds, a results file's lines, a batch started in the background,
// and the fixture with its folder and its ways of making returns.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

namespace lx::clitest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline const std::string kPassword = "oakdale-demo-2005";
inline const std::string kSampleEin = "36-4179255";

// The sample's description with another employer identification number: a
// text the trap host reacts to when it starts with TRAP-.
std::string SampleWithEin(const std::string& ein);

// Every file under the folder (hidden ones too), relative, with its bytes;
// a hidden folder (a staging folder left behind) as its name and "/".
std::map<std::string, std::string> FilesUnder(const std::string& folder);

// The results file's lines of files, each parsed; and its records of the
// batches that wrote it (their "batch" objects), in order.
std::vector<Json> Results(const std::string& path);
std::vector<Json> BatchRecords(const std::string& path);

// A path the results file names, as the exact bytes.
std::string PathIn(const Json& line, const std::string& key);

// A batch started in the background, its standard error in a file; its exit
// status once it ends (-1 when it did not exit).
pid_t StartCli(const std::vector<std::string>& args, const std::string& errPath);
int WaitFor(pid_t child);

class BatchTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }

  void Pack(const std::string& description, const std::string& name, bool protect = false);
  // Protected by this password, given as the bytes the host passes.
  void PackLocked(const std::string& name, const std::string& password);
  void Write(const std::string& name, const std::string& bytes);
  std::string PasswordsFile(const Json& book, mode_t mode = 0600);
  // A container whose body is no return's.
  std::string Damaged() const;

  test::TempFolder folder_;
};

}  // namespace lx::clitest
