/*
 * Hands a worker from one owner to the next: the source's id becomes kNoProcess, so just one
 * object ends the process.
 */
#include "worker_process.h"

#include <utility>

namespace lx::cli {

WorkerProcess::WorkerProcess(WorkerProcess&& other) noexcept
    : id_(std::exchange(other.id_, kNoProcess)), input_(std::move(other.input_)), output_(std::move(other.output_)) {}

WorkerProcess& WorkerProcess::operator=(WorkerProcess&& other) noexcept {
  if (this != &other) {
    // Overwriting id_ would lose the old worker, never waited for.
    if (running()) End(true);
    id_ = std::exchange(other.id_, kNoProcess);
    input_ = std::move(other.input_);
    output_ = std::move(other.output_);
  }
  return *this;
}

WorkerProcess::~WorkerProcess() {
  if (running()) End(true);
}

}  // namespace lx::cli
