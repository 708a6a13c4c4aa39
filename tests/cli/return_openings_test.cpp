// How often a conversion opens its return file, counted by strace: the tool
// reads what it must know of the return (its container, before a password
// is asked for) through one opening, and the library opens it once more by
// path. Failures are worded from what the tool already read, without opening
// the file again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_runner.h"
#include "returnfile/temp_files.h"

extern char** environ;

namespace lx::clitest {
namespace {

// This process's environment for a traced program. LeakSanitizer cannot run
// under a tracer and fails the program at its exit, so in the sanitizer build
// the traced tool checks all but leaks (every other test checks those).
std::vector<std::string> TracedEnvironment() {
  constexpr std::string_view kAsanOptions = "ASAN_OPTIONS=";
  std::vector<std::string> variables;
  std::string asan = std::string(kAsanOptions) + "detect_leaks=0";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (text.starts_with(kAsanOptions)) {
      asan = std::string(text) + ":detect_leaks=0";
    } else {
      variables.emplace_back(text);
    }
  }
  variables.push_back(asan);
  return variables;
}

// Runs the program with strace following every process and recording the
// files it opens into tracePath; the program's exit status, or -1.
int Traced(const std::string& tracePath, const std::vector<std::string>& command) {
  std::vector<std::string> args = {"strace", "-f", "-qq", "-e", "trace=open,openat", "-s", "65535",
                                   "-o", tracePath};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = TracedEnvironment();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "strace", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The trace's calls that open the path (successful or not).
int OpeningsOf(const std::string& trace, const std::string& path) {
  const std::string quoted = "\"" + path + "\"";
  int count = 0;
  for (size_t at = trace.find(quoted); at != std::string::npos; at = trace.find(quoted, at + 1)) ++count;
  return count;
}

class ReturnOpeningsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    const std::string description = folder_->PathOf("sample.desc.json");
    WriteFile(description, ReadFile(LX_SAMPLE_JSON));
    plain_ = folder_->PathOf("plain.ret");
    locked_ = folder_->PathOf("locked.ret");
    ASSERT_EQ(RunCli({"pack", description, "-o", plain_}).status, 0);
    ASSERT_EQ(RunCli({"pack", description, "-o", locked_, "--password-file", LX_SAMPLE_PASSWORD}).status, 0);
    // An empty file, which the library cannot read: its words come from
    // what the tool found before converting.
    empty_ = folder_->PathOf("empty.ret");
    WriteFile(empty_, "");
    wrong_ = folder_->PathOf("wrong.txt");
    WriteFile(wrong_, "not the password");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (Traced(folder_->PathOf("probe.trace"), {"true"}) != 0) GTEST_SKIP() << "strace cannot trace here";
  }

  static inline test::TempFolder* folder_ = nullptr;
  static inline std::string plain_;
  static inline std::string locked_;
  static inline std::string empty_;
  static inline std::string wrong_;
};

TEST_F(ReturnOpeningsTest, TheToolAndTheLibraryOpenTheReturnOnceEach) {
  struct Case {
    const char* what;
    std::string returnPath;
    std::vector<std::string> args;  // after the return's path
    int status;
  };
  const std::string out = folder_->PathOf("out.json");
  const std::string page = folder_->PathOf("review.html");
  const std::string report = folder_->PathOf("review.json");
  const Case cases[] = {
      {"convert with a page", plain_, {"-o", out, "--report", page}, 0},
      {"convert a protected return", locked_, {"-o", out, "--report", report, "--password-file", LX_SAMPLE_PASSWORD}, 0},
      {"convert with a wrong password", locked_, {"-o", out, "--report", report, "--password-file", wrong_}, 15},
      {"convert an empty file", empty_, {"-o", out, "--report", report}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string trace = folder_->PathOf("convert.trace");
    std::vector<std::string> command = {LX_CLI_PATH, "convert", c.returnPath};
    command.insert(command.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Traced(trace, command), c.status);
    const int openings = OpeningsOf(ReadFile(trace), c.returnPath);
    EXPECT_GE(openings, 1);
    EXPECT_LE(openings, 2) << ReadFile(trace);
  }
  // The review alone converts in memory, through the same runner.
  const std::string trace = folder_->PathOf("report.trace");
  ASSERT_EQ(Traced(trace, {LX_CLI_PATH, "report", plain_, "-o", report}), 0);
  EXPECT_LE(OpeningsOf(ReadFile(trace), plain_), 2);
}

}  // namespace
}  // namespace lx::clitest
