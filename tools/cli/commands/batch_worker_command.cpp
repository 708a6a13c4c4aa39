#include "batch_worker.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_outcome.h"
#include "entry/result_codes.h"
#include "resident_library.h"
#include "value_counter.h"
#include "worker_process.h"

namespace lx::cli {
namespace {

std::string Field(const PipeFrame& frame, int field) { return std::string(frame.fields()[field]); }

// The key as a JSON string, as the passwords file has it: a key holding a line
// end or a quote stays one readable token in a one-line message.
std::string Quoted(std::string_view key) {
  return nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What a batch says when the password decides: in the terms of its
// passwords file, not of convert's options.
std::string BatchPasswordLine(bool fileIsProtected, bool passwordGiven, bool passwordsFile,
                              std::string_view entry) {
  constexpr std::string_view kCode = " (0xFFFA)";
  if (fileIsProtected && !passwordGiven) {
    return std::string(passwordsFile ? "no password for this protected return: add its path, its folder or \"*\" "
                                       "to the passwords file"
                                     : "no password for this protected return: give --passwords FILE with its "
                                       "path, its folder or \"*\"") +
           std::string(kCode);
  }
  if (fileIsProtected && entry == "*") {
    return "no key of the passwords file names this return or one of its folders, and the password of the "
           "default entry \"*\" is wrong for it, or the file is damaged where the password is checked" +
           std::string(kCode) + "; add the return's path or its folder with its password";
  }
  if (fileIsProtected) {
    return "the password of the passwords file's entry " + Quoted(entry) +
           " is wrong, or the file is damaged where the password is checked" + std::string(kCode) +
           "; check that entry, and if it is right, look for an undamaged copy of the return";
  }
  return "the passwords file's entry " + Quoted(entry) + " gives a password, but the return is not protected" +
         std::string(kCode) + "; an unprotected return is converted without one: remove that entry";
}

int RunBatchWorker() {
  EndWithParent();
  const ByteStream replies = TakeStandardOutput();
  if (!replies.valid()) return StatusCode(ExitStatus::kFailed);
  const ByteStream requests = ByteStream::StandardInput();

  PipeFrame request;
  PipeFrame reply;
  reply.Set({kReadyWord});
  if (!reply.Write(replies)) return StatusCode(ExitStatus::kFailed);
  // The host library stays loaded for the worker's life: each conversion's
  // load by path then costs a reference, not a load.
  ResidentLibrary host;
  while (request.Read(requests)) {
    if (request.fields().size() != kRequestFields) return StatusCode(ExitStatus::kFailed);
    ConversionJob job;
    job.returnPath = Field(request, kReturnPath);
    job.outputPath = Field(request, kStagedOutput);
    job.shownOutput = Field(request, kShownOutput);
    job.hostLibrary = Field(request, kHostLibrary);
    job.referenceHost = request.fields()[kReference] == "1";
    host.Keep(job.hostLibrary);
    job.fileIsProtected = ReturnIsProtected(job.returnPath);
    // A folder's or the default password opens its protected returns; an
    // unprotected one must be converted without.
    const std::string_view given = request.fields()[kHasPassword];
    if (given == "1" || (given == "2" && job.fileIsProtected)) {
      job.password = request.fields()[kPassword].data();
    }
    job.reportPath = Field(request, kStagedReport);
    job.shownReport = Field(request, kShownReport);
    // The results line's totals come from the same conversion: from its
    // review for a report, else from a counter that keeps only the statuses.
    std::optional<ReviewRun> review;
    ValueCounter counter;
    if (!job.reportPath.empty()) review.emplace();
    ConversionOutcome outcome = RunConversion(job, review ? &*review : nullptr, &counter);
    const bool passwordGiven = job.password != nullptr;
    if (outcome.code == kResultBadPassword && (job.fileIsProtected || passwordGiven)) {
      outcome.message = BatchPasswordLine(job.fileIsProtected, passwordGiven,
                                          request.fields()[kPasswordsFile] == "1", request.fields()[kPasswordEntry]);
    }
    job.password = nullptr;
    request.Wipe();
    const std::string code = std::to_string(outcome.code);
    const std::string status = std::to_string(StatusCode(outcome.status));
    std::string totals;
    if (outcome.code == kResultOk) {
      const ValueTotals t = review ? review->recorder.Totals() : counter.Totals();
      for (const int32_t n : {t.values, t.written, t.consulted, t.selection, t.notRead, t.nothingToEnter}) {
        totals += (totals.empty() ? "" : " ") + std::to_string(n);
      }
    }
    reply.Set({code, status, outcome.message, passwordGiven ? "1" : "0", totals});
    if (!reply.Write(replies)) break;
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddBatchWorkerCommand(CLI::App& app, int& status) {
  // A worker of lximport batch, started by it and not by people: no help.
  CLI::App* command = app.add_subcommand(std::string(kBatchWorkerCommand));
  command->group("");
  command->callback([&status] { status = RunBatchWorker(); });
}

}  // namespace lx::cli
