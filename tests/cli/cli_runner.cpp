#include "cli/cli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace lx::clitest {
namespace {

// A temporary file that holds a stream of the child, removed afterwards.
class StreamFile {
 public:
  StreamFile() {
    char name[] = "/tmp/lximport-cli-test-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
  }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  ~StreamFile() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string Contents() const { return ReadFile(path_); }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

std::vector<std::string> CliRun::ErrLines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    const size_t end = err.find('\n', start);
    lines.push_back(err.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& input) {
  StreamFile in;
  StreamFile out;
  StreamFile err;
  if (::write(in.fd(), input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
  ::lseek(in.fd(), 0, SEEK_SET);

  std::vector<std::string> argv = {LX_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, LX_CLI_PATH, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CliRun run;
  if (spawned != 0) return run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = out.Contents();
  run.err = err.Contents();
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace lx::clitest
