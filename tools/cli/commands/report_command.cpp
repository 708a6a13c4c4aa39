// lximport report: the conversion review of a return, where every written
// line came from and which values were not carried, as a JSON report or an
// HTML page (by the output's extension), or either on the standard output;
// with --open, the page is then opened in the user's browser, and without -o
// it goes into the user's reviews folder.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_summary.h"
#include "conversion_outcome.h"
#include "dash_paths.h"
#include "desktop.h"
#include "exit_status.h"
#include "path_checks.h"
#include "paths.h"
#include "review_place.h"
#include "review_render.h"
#include "review_report.h"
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
  std::string format;  // only with -o -: json (default) or html
  bool open = false;   // open the page in the browser once written
  PasswordOptions password;
  Verbosity verbosity = Verbosity::kNormal;
};

// Buffered text may fail only when it is flushed, for example on a full disk, so both results
// count.
bool WriteStandardOutput(const std::string& text) {
  return WriteWhole(stdout, text) && std::fflush(stdout) == 0;
}

// Where --open without -o puts the page: the user's reviews folder, under a
// name of the return's own. The return is then named by its absolute path,
// which is how the page recognises its own return next time.
bool PlaceOpenedReview(ReportOptions& options) {
  std::string reason;
  const std::string folder = MakeReviewsFolder(reason);
  if (folder.empty()) {
    Complain(kCommand, reason);
    return false;
  }
  options.returnPath = FullPathText(options.returnPath);
  options.output = ReviewPagePlace(folder, options.returnPath, reason);
  if (options.output.empty()) {
    Complain(kCommand, reason);
    return false;
  }
  return true;
}

int Concluded(const ReportOptions& options, const ReviewRun& run, const ConversionOutcome& outcome);

int OpenPage(const std::string& page, int status, bool& opened) {
  std::string reason;
  if (!OpenInBrowser(ShownPath(AbsolutePathText(page)), reason)) {
    Complain(kCommand, "wrote " + page + ", but cannot open it: " + reason);
    return StatusCode(ExitStatus::kFailed);
  }
  opened = true;
  return status;
}

// Opened says whether the page was handed to the browser.
int RunReport(ReportOptions options, bool& opened) {
  if (options.open && options.output == kStandardStream) {
    Complain(kCommand, "--open opens a page file: give -o REPORT.html, or no -o for the reviews folder");
    return StatusCode(ExitStatus::kUsage);
  }
  if (options.open && !options.output.empty() && ReportFormatOf(options.output) != ReportFormat::kHtml) {
    Complain(kCommand, "--open opens an HTML page: the report must be an .html file: " + options.output);
    return StatusCode(ExitStatus::kUsage);
  }
  if (options.output.empty()) {
    if (!options.open) {
      Complain(kCommand, "-o REPORT is required without --open");
      return StatusCode(ExitStatus::kUsage);
    }
    if (!PlaceOpenedReview(options)) return StatusCode(ExitStatus::kOutputFailed);
  }
  const bool toStandardOutput = options.output == kStandardStream;
  if (!options.format.empty() && !toStandardOutput) {
    Complain(kCommand, "--format is for -o - only; a report file's extension (.json or .html) "
                       "gives its format");
    return StatusCode(ExitStatus::kUsage);
  }
  if (!toStandardOutput && SameFile(options.output, options.returnPath)) {
    Complain(kCommand, "the report " + options.output + " is the return itself; nothing was written");
    return StatusCode(ExitStatus::kUsage);
  }
  std::string error;
  if (!toStandardOutput && !CheckReportPath(options.output, error)) {
    Complain(kCommand, error);
    return StatusCode(ReportFormatOf(options.output) ? ExitStatus::kOutputFailed
                                                     : ExitStatus::kUsage);
  }
  const ReturnFacts facts = LookAtReturn(options.returnPath);
  SecretText secret;
  bool passwordGiven = false;
  if (!PasswordForReturn(kCommand, facts, options.password, secret, passwordGiven)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  // Over the in-memory host: the review is all it makes.
  ConversionJob job;
  job.source = &facts;
  job.password = passwordGiven ? secret.c_str() : nullptr;
  ReviewRun run;
  const ConversionOutcome outcome = RunConversion(job, &run);
  if (toStandardOutput) {
    const ReportFormat format = options.format == "html" ? ReportFormat::kHtml : ReportFormat::kJson;
    if (!WriteStandardOutput(RenderReport(ReviewJson(run), format))) {
      Complain(kCommand, "cannot write the standard output");
      return StatusCode(ExitStatus::kOutputFailed);
    }
  } else if (!WriteReviewFile(run, options.output, error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  const int status = Concluded(options, run, outcome);
  return options.open ? OpenPage(options.output, status, opened) : status;
}

// What the review found, said on stderr, and its exit status.
int Concluded(const ReportOptions& options, const ReviewRun& run, const ConversionOutcome& outcome) {
  const bool toStandardOutput = options.output == kStandardStream;
  const ConversionSummary summary = SummaryOf(run);
  if (options.verbosity != Verbosity::kQuiet) {
    const std::string where = toStandardOutput ? "the review" : options.output;
    Complain(kCommand, "wrote " + where + ": " + std::to_string(summary.totals.values) + " values, " +
                           NotCarriedWords(summary.totals.notRead, summary.totals.nothingToEnter));
  }
  if (options.verbosity == Verbosity::kVerbose) {
    PrintSummary(stderr, options.returnPath, summary, true);
  }
  if (outcome.status == ExitStatus::kOk) return StatusCode(ExitStatus::kOk);
  Complain(kCommand, outcome.partial ? outcome.message : "the conversion failed: " + outcome.message);
  return StatusCode(outcome.status);
}

}  // namespace

void AddReportCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("RETURN", options->returnPath)->required();
  command->add_option("-o,--output", options->output);
  command->add_option("--format", options->format)->check(OneOf({"json", "html"}));
  command->add_flag("--open", options->open);
  AddPasswordOptions(*command, options->password, true);
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] {
    bool opened = false;
    status = RunReport(*options, opened);
    // Started from Explorer, the window would close before its words are
    // read; a page that opened says what went wrong itself.
    if (options->open && !opened) {
      HoldOwnWindow("\nPress Enter to close this window.");
    }
  });
}

}  // namespace lx::cli
