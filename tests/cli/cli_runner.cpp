/*
 * Runs the command-line program at LX_CLI_PATH as a child process and hands back its exit status
 * and output for tests to check. One path spawns it with temporary files as its three standard
 * streams; the other forks it onto a pseudo-terminal and types answers as prompts appear. Both
 * build the argument array through CliArgv and wait for the child before returning. Small helpers
 * read, write and probe files on disk.
 */
#include "cli/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// A final newline adds no empty entry, but blank lines inside are kept: "a\n\nb\n" gives "a", "",
// "b".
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

  CliArgv argv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate shares its file offset with in.fd(), so without the rewind above the child would
  // start at the end of its input.
  posix_spawn_file_actions_adddup2(&actions, in.fd(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, LX_CLI_PATH, &actions, nullptr, argv.get(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CliRun run;
  if (spawned != 0) return run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and reports -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Contents opens the path anew and so reads from byte zero, wherever the child's writes left the
  // shared offset.
  run.out = out.Contents();
  run.err = err.Contents();
  return run;
}

// Pointers are taken only once strings_ is complete, since growing the vector could move the
// strings and leave earlier pointers dangling. The closing null marks the end of the array for
// exec.
CliArgv::CliArgv(const std::vector<std::string>& args) : strings_{LX_CLI_PATH} {
  strings_.insert(strings_.end(), args.begin(), args.end());
  for (std::string& arg : strings_) pointers_.push_back(arg.data());
  pointers_.push_back(nullptr);
}

TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& typed,
                          unsigned short columns) {
  CliArgv argv(args);
  int terminal = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, columns != 0 ? &size : nullptr);
  if (child == 0) {
    execv(LX_CLI_PATH, argv.get());
    // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  size_t prompts = 0;  // answered so far
  bool ended = false;
  for (;;) {
    pollfd poll{terminal, POLLIN, 0};
    // The limit of 20 seconds applies to each wait for output, not to the whole run.
    if (::poll(&poll, 1, 20000) <= 0) break;  // a stuck program fails the test
    char buffer[512];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;  // the program ended and the terminal closed
      break;
    }
    run.screen.append(buffer, static_cast<size_t>(n));
    // Each prompt shown takes the next answer, if there is one.
    size_t shown = 0;
    // Counting over the whole screen again finds a prompt split between two reads. With two shown
    // and one answered, typed[1] goes out next.
    for (size_t at = run.screen.find("Password for "); at != std::string::npos;
         at = run.screen.find("Password for ", at + 1)) {
      ++shown;
    }
    for (; prompts < shown && prompts < typed.size(); ++prompts) {
      const std::string& answer = typed[prompts];
      if (::write(terminal, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) break;
    }
  }
  // A program still waiting for an answer nobody types is ended.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(terminal);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that can't be opened yields an empty string, the same as an empty file.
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
