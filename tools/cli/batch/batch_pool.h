// The workers of a batch and the loop that keeps them busy: each gets the
// next return as soon as it is idle; one that crashes or outlives the time
// allowed for a return is ended and replaced. Workers are started as the work
// needs them: one at first, then more only while returns wait for a worker
// and fewer than the batch's jobs run, with no more of them starting at once
// than are ready (have said so), so that their number doubles with each start
// while the work lasts: a small batch pays for no worker it cannot use, and
// where starting a process is dear the starts do not crowd out the
// conversions. A worker is replaced after a number of returns, so that a
// host library that leaks cannot grow without end. Each worker writes into
// its own staging folder, which is emptied after every return that did not go
// well: whatever the caller did not move out of it by then goes.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_summary.h"
#include "exit_status.h"
#include "worker_process.h"

namespace lx::cli {

struct PoolJob {
  size_t id = 0;  // the caller's
  std::string returnPath;
  std::string shownOutput;
  std::string shownReport;  // with reports
  std::string_view passwordEntry;  // the key of the return's entry in the passwords file; empty: none
  bool hasPassword = false;
  bool forFolder = false;  // the password is a folder's or the default: for a protected return only
  std::string_view password;  // stays valid until the job is done
};

struct PoolOutcome {
  enum class Kind { kReplied, kCrashed, kTimedOut };
  size_t id = 0;
  Kind kind = Kind::kReplied;
  uint16_t code = 0;  // replied
  ExitStatus status = ExitStatus::kOk;
  std::string message;  // replied, or what ended the worker
  double seconds = 0;
  std::string stagedOutput;  // where the output was written, if it was
  std::string stagedReport;  // where the report was written, if it was (with reports)
  bool passwordGiven = false;  // replied: the conversion was given the job's password
  std::optional<ValueTotals> totals;  // replied with code 0
};

class WorkerPool {
 public:
  // A worker's returns before it is replaced: enough that starting one costs
  // nothing beside its conversions, few enough that a host library's leak
  // stays small.
  static constexpr unsigned kDefaultReturnsPerWorker = 1000;

  struct Settings {
    std::string executable;   // lximport itself
    std::string stagingRoot;  // an empty folder, on OUTDIR's file system
    std::string hostLibrary;
    bool referenceHost = false;
    std::string reportExtension;  // ".html" or ".json" for a review report of each return; empty: none
    double timeoutSeconds = 60;
    unsigned workers = 1;
    bool passwordsFile = false;  // the batch has one: a protected return without a password needs an entry
    unsigned returnsPerWorker = kDefaultReturnsPerWorker;  // then the worker is replaced
  };


  // next: fills the next job, or returns false when there is none.
  // done: called once for each job that ended (not for those cut short by a stop).
  // tick: called a few times a second.
  using Next = std::function<bool(PoolJob&)>;
  using Done = std::function<void(PoolOutcome&)>;
  using Tick = std::function<void()>;

  explicit WorkerPool(Settings settings) : settings_(std::move(settings)) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Runs every job. Once stop is set, takes no new job, waits up to a second
  // for the running ones and ends the rest. False with the reason when no
  // worker can be started; unfinished is then the number of jobs cut short.
  bool Run(const Next& next, const Done& done, const Tick& tick, const volatile std::sig_atomic_t& stop,
           size_t& unfinished, std::string& error);

 private:
  struct Worker {
    WorkerProcess process;
    std::string staging;  // made at the worker's first start
    bool busy = false;
    bool ready = false;     // it said so since its start: one that has not is still starting
    unsigned returns = 0;   // since its start
    PoolJob job;
    std::chrono::steady_clock::time_point started;
  };

  bool Spawn(Worker& worker, size_t slot, std::string& error);
  void End(Worker& worker, bool kill);
  bool Dispatch(Worker& worker, const PoolJob& job);
  void Finish(Worker& worker, const Done& done);
  bool TakeReady(Worker& worker);
  void Lost(Worker& worker, PoolOutcome::Kind kind, std::string message, const Done& done);
  void EmptyStaging(const Worker& worker);
  std::string StagedOutput(const Worker& worker) const { return worker.staging + "/output.json"; }
  std::string StagedReport(const Worker& worker) const {
    return settings_.reportExtension.empty() ? std::string() : worker.staging + "/report" + settings_.reportExtension;
  }

  Settings settings_;
  std::vector<Worker> workers_;
};

}  // namespace lx::cli
