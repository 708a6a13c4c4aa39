// lximport overview: the migration overview page made again from batch
// results files, for instance after merging the results of several shards.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "dash_paths.h"
#include "exit_status.h"
#include "made_time.h"
#include "overview_html.h"
#include "overview_page_mark.h"
#include "overview_results.h"
#include "path_checks.h"
#include "paths.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "overview";

struct OverviewOptions {
  std::vector<std::string> results;
  std::string output;
  Verbosity verbosity = Verbosity::kNormal;
};

// Whatever can refuse the page is checked first, then all results files are read, and the page is
// written last. An error in any of them thus returns before the output is touched.
int RunOverview(const OverviewOptions& options) {
  // Every input is compared, since writing the page over any one of them would destroy results it
  // is made from.
  for (const std::string& results : options.results) {
    if (SameFile(options.output, results)) {
      Complain(kCommand, "the page " + options.output + " is the results file " + results +
                             "; nothing was written");
      return StatusCode(ExitStatus::kUsage);
    }
  }
  if (const std::optional<std::string> problem = OutputPathProblem(options.output, "page")) {
    Complain(kCommand, *problem);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  if (const std::optional<std::string> problem = ForeignPageProblem(options.output)) {
    Complain(kCommand, *problem + "; nothing was written. Name another page");
    return StatusCode(ExitStatus::kOutputFailed);
  }
  OverviewFiles files;
  std::string error;
  std::string named;
  std::vector<OverviewEnd> unfinished;
  // files gathers the results of all inputs for one page, while read starts afresh each time, so
  // the counts and warnings below belong to a single file.
  for (const std::string& results : options.results) {
    ResultsRead read;
    if (!ReadResultsLines(results, files, read, error)) {
      Complain(kCommand, error);
      return StatusCode(ExitStatus::kBadInput);
    }
    // A page of "0 files" from the wrong file would tell nothing true.
    if (read.lines > 0 && read.results == 0 && !read.record) {
      // Twelve lines without a result or a batch record end here. An empty file passes, and so
      // does one that holds only the record.
      Complain(kCommand, results + " is no results file of lximport batch: none of its " +
                             std::to_string(read.lines) + (read.lines == 1 ? " line" : " lines") +
                             " is a file's result; nothing was written");
      return StatusCode(ExitStatus::kBadInput);
    }
    // Unread lines are no failure: the page is still made and the status stays kOk. Quiet drops
    // this warning too.
    if (read.unread > 0 && options.verbosity != Verbosity::kQuiet) {
      Complain(kCommand, "warning: " + std::to_string(read.unread) +
                             (read.unread == 1 ? " line of " : " lines of ") + results +
                             (read.unread == 1 ? " is" : " are") +
                             " no whole result (cut short by a batch that was killed, or longer than any result); "
                             "the page leaves them out");
    }
    // An input without a record adds nothing here, so the page is told of an unfinished batch only
    // where its record says so.
    if (read.record && read.record->end != BatchEnd::kFinished) {
      unfinished.push_back({results, read.record->end, read.record->notConverted});
    }
    named += (named.empty() ? "" : ", ") + results;
  }
  // Links are relative to the page's folder, wherever the command runs.
  const std::string page = AbsolutePathText(options.output);
  // Cuts the absolute path where the file name starts, keeping the separator:
  // /tmp/out/overview.html gives /tmp/out/.
  OverviewMeta meta{MadeNow(), LX_CLI_VERSION, named, page.substr(0, LeafStart(page))};
  meta.unfinished = std::move(unfinished);
  if (!WriteOverviewFile(options.output, files.files(), meta, error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  if (options.verbosity != Verbosity::kQuiet) {
    // Counts the files gathered from all inputs together, not the number of results files.
    const size_t count = files.files().size();
    Complain(kCommand, "wrote " + options.output + ": " + std::to_string(count) + (count == 1 ? " file" : " files"));
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddOverviewCommand(CLI::App& app, int& status) {
  // The parser fills these fields and the callback reads them after this function has returned, so
  // the callback shares their ownership. status is held by reference and must outlive the parse,
  // as main's variable does.
  auto options = std::make_shared<OverviewOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("RESULTS", options->results)->required();
  command->add_option("-o,--output", options->output)
      ->required()
      ->check(NotStandardStream("the page's links are relative to its folder"));
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunOverview(*options); });
}

}  // namespace lx::cli
