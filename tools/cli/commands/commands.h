// The subcommands of lximport. Each adds itself to the application; when it
// runs, its callback leaves the command's exit status in status. The command
// table (command_table.cpp) names each one but the batch's worker, which
// main adds itself.
#pragma once

namespace CLI {
class App;
}

namespace lx::cli {

void AddBatchCommand(CLI::App& app, int& status);
void AddBatchWorkerCommand(CLI::App& app, int& status);
void AddConvertCommand(CLI::App& app, int& status);
void AddInspectCommand(CLI::App& app, int& status);
void AddOverviewCommand(CLI::App& app, int& status);
void AddPackCommand(CLI::App& app, int& status);
void AddReportCommand(CLI::App& app, int& status);
void AddUnpackCommand(CLI::App& app, int& status);

}  // namespace lx::cli
