// lximport report: the conversion review of a return, where every written
// line came from and which values were not carried, as a JSON report or an
// HTML page (by the output's extension), or either on the standard output.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_outcome.h"
#include "dash_paths.h"
#include "entry/result_codes.h"
#include "exit_status.h"
#include "path_checks.h"
#include "result_messages.h"
#include "review_render.h"
#include "review_report.h"
#include "schedule_stop.h"
#include "secret_text.h"
#include "standard_streams.h"
#include "summary_report.h"

namespace lx::cli {
namespace {

// Runs a conversion for review and delivers the result as JSON or HTML, to a file or the standard
// output. RunReport first refuses bad combinations of options and paths, then gets the password,
// runs the review and writes the report, and last words the outcome. A failed or partial
// conversion still gets its report. A report that cannot be written takes precedence, so its
// status hides that of the conversion.
constexpr std::string_view kCommand = "report";

struct ReportOptions {
  std::string returnPath;
  std::string output;
  // Empty when not given, which lets RunReport refuse --format together with a report file and
  // still default to JSON for "-".
  std::string format;  // only with -o -: json (default) or html
  PasswordOptions password;
  Verbosity verbosity = Verbosity::kNormal;
};

// Buffered text may fail only when it is flushed, for example on a full disk, so both results
// count.
bool WriteStandardOutput(const std::string& text) {
  return WriteWhole(stdout, text) && std::fflush(stdout) == 0;
}

int RunReport(const ReportOptions& options) {
  const bool toStandardOutput = options.output == kStandardStream;
  if (!options.format.empty() && !toStandardOutput) {
    Complain(kCommand, "--format is for -o - only; a report file's extension (.json or .html) "
                       "gives its format");
    return StatusCode(ExitStatus::kUsage);
  }
  // "-" is no path, so the file checks are skipped for it.
  if (!toStandardOutput && SameFile(options.output, options.returnPath)) {
    Complain(kCommand, "the report " + options.output + " is the return itself; nothing was written");
    return StatusCode(ExitStatus::kUsage);
  }
  std::string error;
  if (!toStandardOutput && !CheckReportPath(options.output, error)) {
    Complain(kCommand, error);
    // An extension that gives no format, as in review.txt, is a usage error; with a known one, as
    // in review.html, the trouble lies in the path and counts as a failed output.
    return StatusCode(ReportFormatOf(options.output) ? ExitStatus::kOutputFailed
                                                     : ExitStatus::kUsage);
  }
  SecretText secret;
  ReturnPassword given;
  if (!PasswordForReturn(kCommand, options.returnPath, options.password, secret, given)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  // Only the words of a failure to open the return depend on it.
  const std::optional<std::string> returnProblem = ReturnPathProblem(options.returnPath);
  ReviewRun run;
  // Null means no password was given, which differs from an empty one. The pointer leads into
  // secret, so secret must stay uncleared until the review has run.
  const char* password = given.given ? secret.c_str() : nullptr;
  if (toStandardOutput) {
    RunReview(options.returnPath, password, run);
    // An empty format falls through to JSON; other words than json and html were already refused
    // by the option's check.
    const ReportFormat format = options.format == "html" ? ReportFormat::kHtml : ReportFormat::kJson;
    if (!WriteStandardOutput(RenderReport(ReviewJson(run), format))) {
      Complain(kCommand, "cannot write the standard output");
      return StatusCode(ExitStatus::kOutputFailed);
    }
  } else if (!WriteReview(options.returnPath, password, options.output, run, error)) {
    // This is about the report only; a conversion that failed is told from run.code further down.
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  const ConversionSummary summary = SummaryOf(run);
  if (options.verbosity != Verbosity::kQuiet) {
    const std::string where = toStandardOutput ? "the review" : options.output;
    Complain(kCommand, "wrote " + where + ": " + std::to_string(summary.totals.values) +
                           " values, " + std::to_string(summary.totals.notRead) + " not read");
  }
  if (options.verbosity == Verbosity::kVerbose) {
    // Sent to stderr so that it cannot mix with a report on the standard output.
    PrintSummary(stderr, options.returnPath, summary, true);
  }
  // Has to come before the test of the code: a conversion in part also carries the code for
  // success and would otherwise end as kOk.
  if (summary.partial) {
    Complain(kCommand, "converted in part: " + summary.inPartWhy);
    return StatusCode(ExitStatus::kPartial);
  }
  if (run.code == kResultOk) return StatusCode(ExitStatus::kOk);
  // returnProblem replaces the general words only for kResultFileError. No output problem is
  // passed, as this command checks only the report's path.
  Complain(kCommand, "the conversion failed: " +
                         FailureLine(run.code, run.isProtected, run.passwordGiven, returnProblem,
                                     std::nullopt));
  // The exit status comes from the result code alone, whatever words were chosen above.
  return StatusCode(DescribeResult(run.code).status);
}

}  // namespace

void AddReportCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = app.add_subcommand(
      std::string(kCommand), "Review a conversion: where each line came from, what was not carried");
  command->add_option("RETURN", options->returnPath, "The return file")->required();
  command->add_option("-o,--output", options->output,
                      "The report: .json or .html, or - for the standard output")
      ->required()
      ->type_name("REPORT");
  command->add_option("--format", options->format,
                      "With -o -: json (the default) or html")
      ->check(CLI::IsMember({"json", "html"}))
      ->type_name("json|html");
  AddPasswordOptions(*command, options->password, true);
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunReport(*options); });
}

}  // namespace lx::cli
