// lximport convert: the conversion as the host makes it, in this process,
// through a form-writing library loaded by path (the bundled reference one
// unless --host-lib names another), with its trace printed on --trace.
// Afterwards, the counts of what was carried (with -v the per-form table
// too), from the same run.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_outcome.h"
#include "conversion_summary.h"
#include "dash_paths.h"
#include "exit_status.h"
#include "path_checks.h"
#include "reference_host.h"
#include "review_report.h"
#include "secret_text.h"
#include "summary_report.h"
#include "trace_printer.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "convert";

struct ConvertOptions {
  std::string returnPath;
  std::string output;
  std::string hostLibrary;  // empty: the reference library
  PasswordOptions password;
  bool trace = false;
  std::string report;  // empty: no review report
  Verbosity verbosity = Verbosity::kNormal;
};

// No output may replace the return it is made from, nor the report the output.
bool RefuseSameFiles(const ConvertOptions& options) {
  const auto refuse = [](const std::string& line) {
    Complain(kCommand, line);
    return true;
  };
  if (SameFile(options.output, options.returnPath)) {
    return refuse("the output " + options.output + " is the return itself; nothing was written");
  }
  if (options.report.empty()) return false;
  if (SameFile(options.report, options.returnPath)) {
    return refuse("the report " + options.report + " is the return itself; nothing was written");
  }
  if (SameFile(options.report, options.output)) {
    return refuse("the report and the output are the same file " + options.output +
                  "; give each its own path");
  }
  return false;
}

int RunConvert(const ConvertOptions& options) {
  if (RefuseSameFiles(options)) return StatusCode(ExitStatus::kUsage);
  // An output that cannot be written is said as every command says it, before
  // the return is read.
  if (const std::optional<std::string> problem = OutputPathProblem(options.output)) {
    Complain(kCommand, *problem);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  std::string error;
  if (!options.report.empty() && !CheckReportPath(options.report, error)) {
    Complain(kCommand, error);
    return StatusCode(ReportFormatOf(options.report) ? ExitStatus::kOutputFailed
                                                     : ExitStatus::kUsage);
  }
  // The return is looked at once: its container says whether a password is
  // needed, and the same facts word a failure.
  const ReturnFacts facts = LookAtReturn(options.returnPath);
  SecretText secret;
  bool passwordGiven = false;
  if (!PasswordForReturn(kCommand, facts, options.password, secret, passwordGiven)) {
    return StatusCode(ExitStatus::kNoPassword);
  }

  const bool reference = options.hostLibrary.empty();
  const std::string host = reference ? ReferenceHostPath() : options.hostLibrary;
  if (host.empty()) {
    Complain(kCommand, MissingReferenceHostLine());
    return StatusCode(ExitStatus::kHostNotLoaded);
  }

  TracePrinter printer(stderr);
  ConversionJob job;
  job.source = &facts;
  job.outputPath = options.output;
  job.shownOutput = options.output;
  job.password = passwordGiven ? secret.c_str() : nullptr;
  job.hostLibrary = host;
  job.referenceHost = reference;
  job.trace = options.trace ? &printer : nullptr;
  job.reportPath = options.report;
  job.shownReport = options.report;
  // The summary and the report come from one review run; a failed
  // conversion still gets its report.
  ReviewRun review;
  const ConversionOutcome outcome = RunConversion(job, &review);
  const bool quiet = options.verbosity == Verbosity::kQuiet;
  const bool succeeded = outcome.status == ExitStatus::kOk;
  // Quiet, a report written is no news; one that could not be is.
  if (!outcome.reportLine.empty() && !(quiet && outcome.reportWritten)) {
    Complain(kCommand, outcome.reportLine);
  }
  if (!(quiet && succeeded)) Complain(kCommand, outcome.message);
  if (!succeeded && !outcome.partial) return StatusCode(outcome.status);
  if (!quiet) {
    PrintSummary(stderr, options.returnPath, SummaryOf(review),
                 options.verbosity == Verbosity::kVerbose);
  }
  return StatusCode(outcome.status);
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("RETURN", options->returnPath)->required();
  command->add_option("-o,--output", options->output)
      ->required()
      ->check(NotStandardStream("the form-writing library writes the output by path"));
  command->add_option("--host-lib", options->hostLibrary);
  AddPasswordOptions(*command, options->password, true);
  command->add_option("--report", options->report)
      ->check(NotStandardStream("use lximport report -o - for the review on the standard output"));
  command->add_flag("--trace", options->trace);
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunConvert(*options); });
}

}  // namespace lx::cli
