// A worker process: lximport started again, talking over a pipe to its
// standard input and one from its standard output, its standard error sent
// nowhere, in a process group of its own so that the terminal's interrupt
// reaches the batch alone. And, in the worker, what ties it to its parent.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "byte_stream.h"

namespace lx::cli {

// How a process ended.
struct ProcessEnd {
  enum class Kind { kExited, kKilled, kUnknown };
  Kind kind = Kind::kUnknown;
  int number = 0;      // the exit status, or the signal (the exception code on Windows)
  std::string reason;  // for a killed one, what killed it: "was killed by signal 11 (...)"
};

class WorkerProcess {
 public:
  WorkerProcess() = default;
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  WorkerProcess(WorkerProcess&& other) noexcept;
  WorkerProcess& operator=(WorkerProcess&& other) noexcept;
  // Ends a running one as End(true) does.
  ~WorkerProcess();

  // Starts executable with these arguments (the first is its name). False
  // with the reason when it cannot.
  bool Start(const std::string& executable, std::span<const std::string> arguments, std::string& error);
  bool running() const { return id_ != kNoProcess; }
  // Its standard input, and its standard output (Waitable).
  const ByteStream& input() const { return input_; }
  const ByteStream& output() const { return output_; }
  // Kills it first when kill (else closing its input is its sign to end),
  // closes both pipes and waits for it.
  ProcessEnd End(bool kill);

 private:
  static constexpr intptr_t kNoProcess = -1;
  intptr_t id_ = kNoProcess;  // the pid, or the process handle on Windows
  ByteStream input_;
  ByteStream output_;
};

// The path that starts this program again, for its workers: on Linux the
// same file even when a newer one has replaced it meanwhile.
std::string ThisProgram();

// How many processors this machine has, for as many workers; at least 1.
unsigned ProcessorCount();

// This process as it is told apart from every other on the network: the
// machine's name, and the process's number on it.
std::string HostName();
uint64_t ProcessNumber();

// In a worker: ends this process when its parent ends, so that a batch that
// dies without closing the pipe leaves no conversion running.
void EndWithParent();

// In a worker: the standard output as it is, for the replies, with the
// standard output itself sent nowhere, so that what a host library prints
// cannot get between the replies. An invalid stream when that fails.
ByteStream TakeStandardOutput();

}  // namespace lx::cli
