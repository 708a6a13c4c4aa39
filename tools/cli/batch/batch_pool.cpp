#include "batch_pool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "batch_pipe.h"
#include "batch_worker.h"
#include "worker_protocol.h"
#include "paths.h"

namespace lx::cli {
namespace {

using Clock = std::chrono::steady_clock;

// How often the loop wakes without a reply: the progress line's pace, and how
// soon a stop or a timeout is noticed.
constexpr std::chrono::milliseconds kTick(100);
// How long running conversions may go on after a stop.
constexpr auto kStopGrace = std::chrono::seconds(1);
// Workers started at once before any is ready: enough to keep a few cores
// busy from the start, few enough that on a system where a process start is
// dear (Windows, more so under Wine) the starts do not take the time of the
// conversions.
constexpr size_t kFirstStarts = 4;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string HowItEnded(const ProcessEnd& end) {
  switch (end.kind) {
    case ProcessEnd::Kind::kKilled:
      return "the conversion ended abnormally: its worker " + end.reason +
             "; the return or the form-writing library is at fault";
    case ProcessEnd::Kind::kExited:
      return "the conversion ended abnormally: its worker exited with status " + std::to_string(end.number) +
             " before answering";
    case ProcessEnd::Kind::kUnknown:
      break;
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

bool WorkerPool::Spawn(Worker& worker, size_t slot, std::string& error) {
  if (worker.staging.empty()) {
    const std::string staging = settings_.stagingRoot + "/w" + std::to_string(slot);
    std::error_code failed;
    // Inside the batch's private staging root, and private as well.
    std::filesystem::create_directory(FileSystemPath(staging), failed);
    if (!failed) {
      std::filesystem::permissions(FileSystemPath(staging), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, failed);
    }
    if (failed) {
      error = "cannot make the staging folder " + staging + ": " + failed.message();
      return false;
    }
    worker.staging = staging;
  }
  const std::string arguments[] = {"lximport", std::string(kBatchWorkerCommand)};
  if (!worker.process.Start(settings_.executable, arguments, error)) return false;
  worker.busy = false;
  worker.ready = false;
  worker.returns = 0;
  return true;
}

void WorkerPool::End(Worker& worker, bool kill) {
  worker.process.End(kill);  // an idle worker ends at the end of its input
  worker.busy = false;
}

void WorkerPool::EmptyStaging(const Worker& worker) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(worker.staging), failure)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

bool WorkerPool::Dispatch(Worker& worker, const PoolJob& job) {
  worker.job = job;
  worker.busy = true;
  worker.started = Clock::now();
  const std::string stagedOutput = StagedOutput(worker);
  const std::string stagedReport = StagedReport(worker);
  WorkerRequest request;
  request.returnPath = job.returnPath;
  request.stagedOutput = stagedOutput;
  request.shownOutput = job.shownOutput;
  request.stagedReport = stagedReport;
  request.shownReport = job.shownReport;
  request.hostLibrary = settings_.hostLibrary;
  request.referenceHost = settings_.referenceHost;
  request.passwordsFile = settings_.passwordsFile;
  request.passwordEntry = job.passwordEntry;
  if (job.hasPassword) {
    request.password = job.forFolder ? WorkerRequest::Password::kFolder : WorkerRequest::Password::kOwn;
    request.passwordText = job.password;
  }
  PipeFrame frame;
  EncodeRequest(request, frame);
  // A worker that died while idle shows as a crash of this job at its reply.
  return frame.Write(worker.process.input());
}

void WorkerPool::Finish(Worker& worker, const Done& done) {
  PoolOutcome outcome;
  outcome.id = worker.job.id;
  outcome.seconds = SecondsSince(worker.started);
  PipeFrame frame;
  WorkerReply reply;
  // A reply is whole, or the worker is taken for one that crashed.
  if (!frame.Read(worker.process.output()) || !DecodeReply(frame, reply)) {
    const ProcessEnd end = worker.process.End(true);
    Lost(worker, PoolOutcome::Kind::kCrashed, HowItEnded(end), done);
    return;
  }
  outcome.code = reply.code;
  outcome.status = reply.status;
  outcome.message = std::move(reply.message);
  outcome.passwordGiven = reply.passwordGiven;
  outcome.totals = reply.totals;
  outcome.stagedOutput = StagedOutput(worker);
  outcome.stagedReport = StagedReport(worker);
  worker.busy = false;
  ++worker.returns;
  done(outcome);
  // A conversion that went well leaves nothing but its output, which done
  // moved; any other may leave, say, a temporary file of the form-writing
  // library.
  if (outcome.status != ExitStatus::kOk) EmptyStaging(worker);
  // At the end of its input; a new one starts when a return waits for it.
  if (worker.returns >= settings_.returnsPerWorker) End(worker, false);
}

bool WorkerPool::TakeReady(Worker& worker) {
  PipeFrame frame;
  if (!frame.Read(worker.process.output()) || !DecodeReady(frame)) return false;
  worker.ready = true;
  return true;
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
  workers_.resize(std::max(settings_.workers, 1u));

  bool more = true;
  bool stopping = false;
  Clock::time_point stopAt{};
  std::optional<PoolJob> waiting;  // taken from next, not yet given to a worker
  std::vector<const ByteStream*> polled;
  std::vector<Worker*> polledWorkers;
  std::vector<bool> ready;
  for (;;) {
    if (stop != 0 && !stopping) {
      stopping = true;
      stopAt = Clock::now() + kStopGrace;
    }
    // Whether a return waits for a worker, taking the next one if none does.
    auto returnWaits = [&] {
      if (!waiting && more && !stopping) {
        PoolJob job;
        if (next(job)) {
          waiting = std::move(job);
        } else {
          more = false;
        }
      }
      return waiting.has_value() && !stopping;
    };
    auto give = [&](Worker& worker) {
      Dispatch(worker, *waiting);
      waiting.reset();
    };
    // Idle, living workers take the waiting returns first.
    for (Worker& worker : workers_) {
      if (worker.process.running() && !worker.busy && returnWaits()) give(worker);
    }
    // Then more workers, while returns still wait: as many starting at once
    // as there are ready ones, and at first a few, so that their number
    // doubles with each start while the work lasts.
    size_t readyWorkers = 0;
    size_t startingWorkers = 0;
    for (const Worker& worker : workers_) {
      if (worker.process.running()) ++(worker.ready ? readyWorkers : startingWorkers);
    }
    for (size_t slot = 0; slot < workers_.size(); ++slot) {
      Worker& worker = workers_[slot];
      if (worker.process.running()) continue;
      if (startingWorkers >= std::max(readyWorkers, kFirstStarts) || !returnWaits()) break;
      if (!Spawn(worker, slot, error)) break;
      give(worker);
      ++startingWorkers;
    }
    const bool anyAlive = readyWorkers + startingWorkers > 0;
    if (!anyAlive && waiting && !stopping) {  // error says why the last start failed
      ++unfinished;
      return false;
    }

    polled.clear();
    polledWorkers.clear();
    for (Worker& worker : workers_) {
      if (!worker.busy && !(worker.process.running() && !worker.ready)) continue;
      polled.push_back(&worker.process.output());
      polledWorkers.push_back(&worker);
    }
    if (polled.empty() && (!more || stopping)) break;
    if (WaitReadable(polled, kTick, ready)) {
      for (size_t i = 0; i < polled.size(); ++i) {
        if (!ready[i]) continue;
        Worker& worker = *polledWorkers[i];
        if (!worker.ready) {
          if (TakeReady(worker)) continue;
          // It died as it started: the return it was given is its loss.
          const ProcessEnd end = worker.process.End(true);
          if (worker.busy) Lost(worker, PoolOutcome::Kind::kCrashed, HowItEnded(end), done);
          continue;
        }
        Finish(worker, done);
        // At once, not after the other replies.
        if (worker.process.running() && returnWaits()) give(worker);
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
  if (waiting) ++unfinished;
  for (Worker& worker : workers_) End(worker, false);
  return true;
}

}  // namespace lx::cli
