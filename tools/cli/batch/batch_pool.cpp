#include "batch_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "batch_pipe.h"
#include "batch_worker.h"

extern char** environ;

namespace lx::cli {
namespace {

using Clock = std::chrono::steady_clock;

// How often the loop wakes without a reply: the progress line's pace, and how
// soon a stop or a timeout is noticed.
constexpr int kTickMilliseconds = 100;
// How long running conversions may go on after a stop.
constexpr auto kStopGrace = std::chrono::seconds(1);

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return "the conversion ended abnormally: its worker was killed by signal " + std::to_string(signal) +
           " (" + strsignal(signal) + "); the return or the form-writing library is at fault";
  }
  if (WIFEXITED(status)) {
    return "the conversion ended abnormally: its worker exited with status " +
           std::to_string(WEXITSTATUS(status)) + " before answering";
  }
  return "the conversion ended abnormally: its worker stopped answering";
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

WorkerPool::~WorkerPool() {
  for (Worker& worker : workers_) End(worker, worker.busy);
}

bool WorkerPool::Spawn(Worker& worker, std::string& error) {
  int requests[2];
  int replies[2];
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
  // Its own process group, so that a Ctrl-C on the terminal reaches the batch
  // alone, which then decides what becomes of the running conversions.
  posix_spawnattr_setpgroup(&attributes, 0);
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
  std::string name = "lximport";
  std::string mode(kBatchWorkerCommand);
  char* argv[] = {name.data(), mode.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, settings_.executable.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(requests[0]);
  ::close(replies[1]);
  if (spawned != 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    error = "cannot start a worker (" + settings_.executable + "): " + std::strerror(spawned);
    return false;
  }
  worker.pid = pid;
  worker.requests = requests[1];
  worker.replies = replies[0];
  worker.busy = false;
  return true;
}

void WorkerPool::End(Worker& worker, bool kill) {
  if (worker.pid < 0) return;
  if (kill) ::kill(worker.pid, SIGKILL);
  ::close(worker.requests);  // an idle worker ends at the end of its input
  ::close(worker.replies);
  int status = 0;
  while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  worker.pid = -1;
  worker.busy = false;
}

void WorkerPool::EmptyStaging(const Worker& worker) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(worker.staging, failure)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

bool WorkerPool::Dispatch(Worker& worker, const PoolJob& job) {
  worker.job = job;
  worker.busy = true;
  worker.started = Clock::now();
  PipeFrame request;
  const std::string stagedOutput = StagedOutput(worker);
  const std::string stagedReport = StagedReport(worker);
  const std::string_view given = !job.hasPassword ? "0" : job.forFolder ? "2" : "1";
  request.Set({job.returnPath, stagedOutput, job.shownOutput, stagedReport, job.shownReport,
               settings_.hostLibrary, settings_.referenceHost ? "1" : "0", settings_.passwordsFile ? "1" : "0",
               job.passwordEntry, given, job.hasPassword ? job.password : std::string_view()});
  // A worker that died while idle shows as a crash of this job at its reply.
  return request.Write(worker.requests);
}

namespace {

// A decimal number and nothing else.
template <typename Number>
bool Decimal(std::string_view text, Number& number) {
  const char* const end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, number);
  return read.ec == std::errc() && read.ptr == end && !text.empty();
}

// The five numbers of a reply's totals, or none.
std::optional<ValueTotals> ParseTotals(std::string_view text) {
  ValueTotals totals;
  int32_t* const fields[] = {&totals.values, &totals.written, &totals.consulted, &totals.selection,
                             &totals.notRead};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int32_t* field : fields) {
    if (field != fields[0]) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    const std::from_chars_result read = std::from_chars(at, end, *field);
    if (read.ec != std::errc() || *field < 0) return std::nullopt;
    at = read.ptr;
  }
  if (at != end) return std::nullopt;
  return totals;
}

}  // namespace

void WorkerPool::Finish(Worker& worker, const Done& done) {
  PoolOutcome outcome;
  outcome.id = worker.job.id;
  outcome.seconds = SecondsSince(worker.started);
  PipeFrame reply;
  int status = 0;
  uint16_t code = 0;
  int exitStatus = 0;
  // A reply is whole, with its numbers as numbers, or the worker is taken for
  // one that crashed.
  if (!reply.Read(worker.replies) || reply.fields().size() != kReplyFields ||
      !Decimal(reply.fields()[kReplyCode], code) || !Decimal(reply.fields()[kReplyStatus], exitStatus)) {
    ::kill(worker.pid, SIGKILL);
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(worker.requests);
    ::close(worker.replies);
    worker.pid = -1;
    Lost(worker, PoolOutcome::Kind::kCrashed, HowItEnded(status), done);
    return;
  }
  outcome.code = code;
  outcome.status = static_cast<ExitStatus>(exitStatus);
  outcome.message = reply.fields()[kReplyMessage];
  outcome.passwordGiven = reply.fields()[kReplyPasswordGiven] == "1";
  outcome.totals = ParseTotals(reply.fields()[kReplyTotals]);
  outcome.stagedOutput = StagedOutput(worker);
  outcome.stagedReport = StagedReport(worker);
  worker.busy = false;
  done(outcome);
  // A conversion that went well leaves nothing but its output, which done
  // moved; any other may leave, say, a temporary file of the form-writing
  // library.
  if (outcome.status != ExitStatus::kOk) EmptyStaging(worker);
}

void WorkerPool::Lost(Worker& worker, PoolOutcome::Kind kind, std::string message, const Done& done) {
  PoolOutcome outcome;
  outcome.id = worker.job.id;
  outcome.kind = kind;
  outcome.seconds = SecondsSince(worker.started);
  outcome.message = std::move(message);
  End(worker, true);
  EmptyStaging(worker);
  done(outcome);
}

bool WorkerPool::Run(const Next& next, const Done& done, const Tick& tick,
                     const volatile std::sig_atomic_t& stop, size_t& unfinished, std::string& error) {
  unfinished = 0;
  workers_.resize(settings_.workers);
  for (size_t i = 0; i < workers_.size(); ++i) {
    workers_[i].staging = settings_.stagingRoot + "/w" + std::to_string(i);
    if (::mkdir(workers_[i].staging.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make the staging folder " + workers_[i].staging + ": " + std::strerror(errno);
      return false;
    }
    if (!Spawn(workers_[i], error)) return false;
  }

  bool more = true;
  bool stopping = false;
  Clock::time_point stopAt{};
  std::vector<pollfd> polled;
  std::vector<Worker*> polledWorkers;
  for (;;) {
    if (stop != 0 && !stopping) {
      stopping = true;
      stopAt = Clock::now() + kStopGrace;
    }
    // Gives an idle, living worker the next job, if there is one.
    auto feed = [&](Worker& worker) {
      if (worker.pid < 0 || worker.busy || !more || stopping) return;
      PoolJob job;
      if (!next(job)) {
        more = false;
        return;
      }
      Dispatch(worker, job);
    };
    bool anyAlive = false;
    for (Worker& worker : workers_) {
      if (worker.pid < 0 && more && !stopping && !Spawn(worker, error)) continue;
      anyAlive = anyAlive || worker.pid >= 0;
      feed(worker);
    }
    if (!anyAlive && more && !stopping) return false;  // error says why the last start failed

    polled.clear();
    polledWorkers.clear();
    for (Worker& worker : workers_) {
      if (!worker.busy) continue;
      polled.push_back({worker.replies, POLLIN, 0});
      polledWorkers.push_back(&worker);
    }
    if (polled.empty() && (!more || stopping)) break;
    const int ready = ::poll(polled.data(), polled.size(), kTickMilliseconds);
    if (ready > 0) {
      for (size_t i = 0; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        Finish(*polledWorkers[i], done);
        feed(*polledWorkers[i]);  // at once, not after the other replies
      }
    }
    for (Worker& worker : workers_) {
      if (worker.busy && SecondsSince(worker.started) > settings_.timeoutSeconds) {
        Lost(worker, PoolOutcome::Kind::kTimedOut,
             "the conversion took longer than " + NumberText(settings_.timeoutSeconds) +
                 " seconds and was ended",
             done);
      }
    }
    if (stopping && Clock::now() >= stopAt) {
      for (Worker& worker : workers_) {
        if (!worker.busy) continue;
        End(worker, true);
        EmptyStaging(worker);
        ++unfinished;
      }
    }
    tick();
  }
  for (Worker& worker : workers_) End(worker, false);
  return true;
}

}  // namespace lx::cli
