// lximport: converts returns one by one or in batches, reports on their
// conversion, inspects, packs and unpacks return files. The commands are those
// of command_table.cpp; the exit statuses are listed in exit_status.h and
// docs/cli.md.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "command_help.h"
#include "command_table.h"
#include "commands.h"
#include "entry/version_text.h"
#include "exit_status.h"
#include "printed_text.h"
#include "standard_streams.h"

namespace {

// Builds the command line, runs the one subcommand named on it and turns the outcome into the
// process's exit status. Each Add function registers a subcommand and is given the same status
// variable, which the chosen command's callback sets during the parse. The arguments are prepared
// after all subcommands and the help are registered, and are then parsed from that prepared copy.
std::string VersionText() {
  return std::string("lximport ") + LX_CLI_VERSION + "\nlibrary " + lx::kVersionText;
}

}  // namespace

int main(int argc, char** argv) {
  using lx::cli::ExitStatus;
  using lx::cli::StatusCode;
  lx::cli::SetUpStandardStreams();
  try {
    CLI::App app("", "lximport");
    app.set_version_flag("--version", VersionText);
    app.require_subcommand(1);
    int status = StatusCode(ExitStatus::kOk);
    for (const lx::cli::CommandEntry& command : lx::cli::Commands()) command.add(app, status);
    // The batch's own workers, which nobody types: in no table, list or help.
    lx::cli::AddBatchWorkerCommand(app, status);
    lx::cli::AddHelp(app);
    lx::cli::Dispatch dispatch = lx::cli::PrepareArguments(app, lx::cli::ProgramArguments(argc, argv));
    if (dispatch.refused) return StatusCode(ExitStatus::kUsage);
    if (dispatch.done) return StatusCode(ExitStatus::kOk);
    std::vector<char*> args;
    for (std::string& arg : dispatch.args) args.push_back(arg.data());
    try {
      app.parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::Success& done) {
      // --help, --version: written as every other output is.
      std::ostringstream out;
      std::ostringstream err;
      const int exitStatus = app.exit(done, out, err);
      lx::cli::WriteWhole(stdout, out.str());
      lx::cli::WriteWhole(stderr, err.str());
      return exitStatus;
    } catch (const CLI::ParseError& error) {
      lx::cli::ComplainAboutParse(app, error);
      return StatusCode(ExitStatus::kUsage);
    }
    return status;
  } catch (const std::bad_alloc&) {
    lx::cli::Print(stderr, "lximport: out of memory\n");
  } catch (const std::exception& error) {
    lx::cli::Print(stderr, "lximport: %s\n", error.what());
  }
  return StatusCode(ExitStatus::kFailed);
}
