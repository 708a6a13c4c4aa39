/*
 * Makes inputs for the batch tests, runs the command line program on them and reads back what it
 * leaves on disk. Returns are made in the fixture's folder, either through the program's own pack
 * command or as raw bytes. A batch can then run as a child process: StartCli gives its id, which
 * goes to WaitFor to collect the exit status. Results and BatchRecords divide the lines of one
 * results file by whether they have a "batch" key.
 */
#include "batch/batch_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "path_json.h"
#include "writer/container_writer.h"

extern char** environ;

namespace lx::clitest {

std::string SampleWithEin(const std::string& ein) {
  // Only the first occurrence is replaced. If the sample lacks the number, the expectation records
  // a failure and replace then throws, so an unchanged sample is never returned.
  std::string text = ReadFile(LX_SAMPLE_JSON);
  const size_t at = text.find(kSampleEin);
  EXPECT_NE(at, std::string::npos);
  return text.replace(at, kSampleEin.size(), ein);
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    } else if (entry.is_directory() && entry.path().filename().string().starts_with(".")) {
      // The closing slash keeps a hidden folder's key apart from a file's; other folders show only
      // through the files in them.
      files[fs::relative(entry.path(), folder).string() + "/"] = "";
    }
  }
  return files;
}

namespace {

std::vector<Json> Lines(const std::string& path) {
  std::vector<Json> lines;
  const std::string text = ReadFile(path);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(Json::parse(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<Json> Results(const std::string& path) {
  std::vector<Json> lines = Lines(path);
  std::erase_if(lines, [](const Json& line) { return line.contains("batch"); });
  return lines;
}

std::vector<Json> BatchRecords(const std::string& path) {
  std::vector<Json> records;
  for (Json& line : Lines(path)) {
    if (line.contains("batch")) records.push_back(std::move(line["batch"]));
  }
  return records;
}

std::string PathIn(const Json& line, const std::string& key) { return cli::GetPath(line, key).value(); }

pid_t StartCli(const std::vector<std::string>& args, const std::string& errPath) {
  CliArgv argv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  // posix_spawn returns its error number instead of setting errno, hence the comparison with 0.
  // Standard output is not redirected, so the child shares the test's.
  EXPECT_EQ(posix_spawn(&child, LX_CLI_PATH, &actions, nullptr, argv.get(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that exits with 3 gives 3; one ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each call overwrites description.json. A failed assertion leaves only this function, so the
// calling test runs on.
void BatchTest::Pack(const std::string& description, const std::string& name, bool protect) {
  fs::create_directories(fs::path(Path(name)).parent_path());
  WriteFile(Path("description.json"), description);
  std::vector<std::string> args = {"pack", Path("description.json"), "-o", Path(name)};
  if (protect) args.insert(args.end(), {"--password-file", LX_SAMPLE_PASSWORD});
  const CliRun run = RunCli(args);
  ASSERT_EQ(run.status, 0) << run.err;
}

void BatchTest::PackLocked(const std::string& name, const std::string& password) {
  WriteFile(Path("password.txt"), password);
  fs::create_directories(fs::path(Path(name)).parent_path());
  const CliRun run = RunCli({"pack", LX_SAMPLE_JSON, "-o", Path(name), "--password-file", Path("password.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
}

void BatchTest::Write(const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(Path(name)).parent_path());
  WriteFile(Path(name), bytes);
}

// The mode is set by chmod after writing, so the umask does not alter it.
std::string BatchTest::PasswordsFile(const Json& book, mode_t mode) {
  const std::string path = Path("passwords.json");
  WriteFile(path, book.dump());
  ::chmod(path.c_str(), mode);
  return path;
}

// The 37-byte phrase is repeated until it reaches 320 bytes: nine copies, 333 bytes. The container
// itself is well formed and unprotected, so a reader gets as far as the body before failing.
std::string BatchTest::Damaged() const {
  std::string body;
  while (body.size() < 320) body += "this body has no head record at all; ";
  ContainerOptions options;
  // A seed other than 0 makes the file identical on every run.
  options.seed = 5;
  const std::vector<uint8_t> file = WriteReturnContainer(std::vector<uint8_t>(body.begin(), body.end()), options);
  return std::string(file.begin(), file.end());
}

}  // namespace lx::clitest
