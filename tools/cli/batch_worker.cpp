#include "batch_worker.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <CLI/CLI.hpp>
#include <csignal>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_outcome.h"

namespace lx::cli {
namespace {

std::string Field(const PipeFrame& frame, int field) { return std::string(frame.fields()[field]); }

int RunBatchWorker() {
#if defined(__linux__)
  // A batch that dies without closing our pipe must not leave us converting.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // Replies go to the standard output as it was; whatever a host library
  // prints must not get between them.
  const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (replies < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0) return StatusCode(ExitStatus::kFailed);
  ::close(nowhere);

  PipeFrame request;
  PipeFrame reply;
  while (request.Read(STDIN_FILENO)) {
    if (request.fields().size() != kRequestFields) return StatusCode(ExitStatus::kFailed);
    ConversionJob job;
    job.returnPath = Field(request, kReturnPath);
    job.outputPath = Field(request, kStagedOutput);
    job.shownOutput = Field(request, kShownOutput);
    job.hostLibrary = Field(request, kHostLibrary);
    job.referenceHost = request.fields()[kReference] == "1";
    if (request.fields()[kHasPassword] == "1") job.password = request.fields()[kPassword].data();
    job.fileIsProtected = ReturnIsProtected(job.returnPath);
    job.reportPath = Field(request, kStagedReport);
    job.shownReport = Field(request, kShownReport);
    // The review is recorded from the same conversion, only for a report.
    ReviewRun review;
    const ConversionOutcome outcome = RunConversion(job, job.reportPath.empty() ? nullptr : &review);
    request.Wipe();
    const std::string code = std::to_string(outcome.code);
    const std::string status = std::to_string(StatusCode(outcome.status));
    reply.Set({code, status, outcome.message});
    if (!reply.Write(replies)) break;
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddBatchWorkerCommand(CLI::App& app, int& status) {
  CLI::App* command = app.add_subcommand(std::string(kBatchWorkerCommand),
                                         "A worker of lximport batch (started by it, not by people)");
  command->group("");  // not listed in --help
  command->callback([&status] { status = RunBatchWorker(); });
}

}  // namespace lx::cli
