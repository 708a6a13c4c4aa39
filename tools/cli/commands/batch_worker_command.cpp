#include <CLI/CLI.hpp>
#include <string>

#include "batch_worker.h"
#include "commands.h"

namespace lx::cli {

void AddBatchWorkerCommand(CLI::App& app, int& status) {
  // A worker of lximport batch, started by it and not by people: no help.
  CLI::App* command = app.add_subcommand(std::string(kBatchWorkerCommand));
  command->group("");
  command->callback([&status] { status = ServeBatchWorker(); });
}

}  // namespace lx::cli
