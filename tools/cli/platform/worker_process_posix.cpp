/*
 * Starts a worker with posix_spawn on two pipes and collects it with waitpid. Start leaves the
 * batch one end of each pipe and the pid, which running() tests; End closes both ends, waits and
 * clears the pid. TakeStandardOutput works on the other side, inside the worker, on the descriptor
 * that Start's file actions put in place as its standard output.
 */
#include "worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

#include "paths.h"

extern char** environ;

namespace lx::cli {

bool WorkerProcess::Start(const std::string& executable, std::span<const std::string> arguments,
                          std::string& error) {
  int requests[2];
  int replies[2];
  // Close-on-exec keeps these ends out of other workers: one that held this worker's requests[1]
  // would keep it from ever seeing the end of its input. The dup2 actions below give the worker
  // copies without the flag.
  if (::pipe2(requests, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
    ::close(requests[0]);
    ::close(requests[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, replies[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // What the batch catches or ignores is the default again in the worker.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> copies(arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The error comes back as the return value, so the message below is made from spawned and not
  // from errno.
  const int spawned = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(requests[0]);
  ::close(replies[1]);
  // The batch has closed the worker's ends by now; with its own replies[1] open it would never
  // read an end of file when the worker dies.
  if (spawned != 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    error = "cannot start a worker (" + executable + "): " + std::strerror(spawned);
    return false;
  }
  id_ = pid;
  input_ = ByteStream::Owned(requests[1]);
  output_ = ByteStream::Waitable(replies[0]);
  return true;
}

ProcessEnd WorkerProcess::End(bool kill) {
  ProcessEnd end;
  if (!running()) return end;
  const auto pid = static_cast<pid_t>(id_);
  if (kill) ::kill(pid, SIGKILL);
  // Both pipes are closed before the wait: a worker reading requests then meets the end of its
  // input, and one blocked on a full replies pipe fails its write. Waiting first could hang on
  // either.
  input_.Close();
  output_.Close();
  int status = 0;
  pid_t waited = -1;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Cleared even when waitpid failed, so that a second End returns kUnknown and never signals a
  // pid the system may have given to another process.
  id_ = kNoProcess;
  if (waited != pid) return end;
  if (WIFSIGNALED(status)) {
    end.kind = ProcessEnd::Kind::kKilled;
    end.number = WTERMSIG(status);
    end.reason = "was killed by signal " + std::to_string(end.number) + " (" + strsignal(end.number) + ")";
  } else if (WIFEXITED(status)) {
    end.kind = ProcessEnd::Kind::kExited;
    end.number = WEXITSTATUS(status);
  }
  return end;
}

std::string ThisProgram() {
#if defined(__linux__)
  return "/proc/self/exe";
#else
  return RunningExecutablePath();
#endif
}

unsigned ProcessorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

std::string HostName() {
  // The last byte is kept out of gethostname's reach and stays zero, so a name cut short still
  // ends.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

uint64_t ProcessNumber() { return static_cast<uint64_t>(::getpid()); }

void EndWithParent() {
#if defined(__linux__)
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

ByteStream TakeStandardOutput() {
  // The copy must be made before dup2 replaces descriptor 1. Asking for 3 or higher keeps it off
  // the three standard descriptors even when one of them is closed.
  const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool moved = replies >= 0 && nowhere >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0;
  if (nowhere >= 0) ::close(nowhere);
  if (!moved) {
    if (replies >= 0) ::close(replies);
    return ByteStream();
  }
  return ByteStream::Owned(replies);
}

}  // namespace lx::cli
