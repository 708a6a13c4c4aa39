// lximport report: the conversion review of a return, where every written
// line came from and which values were not carried, as a JSON report or an
// HTML page (by the output's extension).
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "entry/result_codes.h"
#include "exit_status.h"
#include "result_messages.h"
#include "review_report.h"
#include "secret_text.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "report";

struct ReportOptions {
  std::string returnPath;
  std::string output;
  PasswordOptions password;
};

// Checks the output path, obtains the password, writes the review, then reports; each step that
// fails ends the run with its own exit status.
int RunReport(const ReportOptions& options) {
  std::string error;
  if (!CheckReportPath(options.output, error)) {
    Complain(kCommand, error);
    // A path whose format is recognised failed for another reason, so it counts as an output
    // failure; without a format the command line itself is at fault.
    return StatusCode(ReportFormatOf(options.output) ? ExitStatus::kOutputFailed
                                                     : ExitStatus::kUsage);
  }
  SecretText secret;
  ReturnPassword given;
  if (!PasswordForReturn(kCommand, options.returnPath, options.password, secret, given)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  ReviewRun run;
  // A null password means none was given, which differs from an empty one. secret owns the text
  // behind c_str(), so it has to outlive this call.
  if (!WriteReview(options.returnPath, given.given ? secret.c_str() : nullptr, options.output, run,
                   error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  const ConversionSummary summary = SummaryOf(run);
  Complain(kCommand, "wrote " + options.output + ": " + std::to_string(summary.values) +
                         " values, " + std::to_string(summary.notRead) + " not read");
  // The report is already written here, even when the conversion failed; the exit status then
  // tells of the conversion, not of the file.
  if (run.code == kResultOk) return StatusCode(ExitStatus::kOk);
  const ResultMessage& message = DescribeResult(run.code);
  std::string_view what = message.what;
  if (run.code == kResultBadPassword) what = BadPasswordWhat(run.isProtected, run.passwordGiven);
  Complain(kCommand, "the conversion failed: " + std::string(what));
  return StatusCode(message.status);
}

}  // namespace

void AddReportCommand(CLI::App& app, int& status) {
  // The options are shared with the callback because parsing fills them and runs it after this
  // function has returned. status is held by reference, so the caller's variable must still exist
  // then.
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = app.add_subcommand(
      std::string(kCommand), "Review a conversion: where each line came from, what was not carried");
  command->add_option("RETURN", options->returnPath, "The return file")->required();
  command->add_option("-o,--output", options->output, "The report: .json or .html")
      ->required()
      ->type_name("REPORT");
  AddPasswordOptions(*command, options->password, true);
  command->callback([options, &status] { status = RunReport(*options); });
}

}  // namespace lx::cli
