// lximport batch: its options (batch_run.h runs it).
#include <CLI/CLI.hpp>
#include <exception>
#include <memory>
#include <string>

#include "batch_run.h"
#include "command_support.h"
#include "commands.h"
#include "dash_paths.h"
#include "exit_status.h"

namespace lx::cli {
namespace {

// Splits K/N at the slash and accepts it only when 1 <= K <= N: "2/8" gives 2 and 8, while "2",
// "0/8", "9/8" and "2/8x" are refused. k and n may already be overwritten when it returns false,
// so the caller must not use them then.
bool ParseShard(const std::string& text, uint64_t& k, uint64_t& n) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  try {
    size_t used = 0;
    k = std::stoull(text.substr(0, slash), &used);
    // stoull stops quietly at the first character that is no digit; comparing what it used with
    // the length of the part refuses "2x/8", where 1 character was used and the slash is at 2.
    if (used != slash) return false;
    n = std::stoull(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1) return false;
  } catch (const std::exception&) {
    // stoull throws when a part has no digits, as in "/8", or when the number does not fit.
    return false;
  }
  // stoull takes a minus sign and wraps the value round, so "1/-1" would otherwise pass with an
  // enormous N. Both characters looked at exist, since each part has parsed as a number by now.
  return n >= 1 && k >= 1 && k <= n && text[0] != '-' && text[slash + 1] != '-';
}

}  // namespace

void AddBatchCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<BatchOptions>();
  CLI::App* command = app.add_subcommand(std::string(kBatchCommand));
  command->add_option("INPUT", options->inputs)->required();
  command->add_option("-o,--output", options->outdir)
      ->required()
      ->check(NotStandardStream("the outputs go into a folder"));
  command->add_option("--jobs", options->jobs)->check(WholeNumberIn(1, 1024));
  CLI::Option* results = command->add_option("--results", options->results)
                             ->check(NotStandardStream("--resume reads the results file back by path"));
  command->add_option("--passwords", options->passwords)
      ->check(NotStandardStream("the passwords file is read by path"));
  CLI::Option* resume = command->add_flag("--resume", options->resume);
  resume->needs(results);
  CLI::Option* force = command->add_flag("--force", options->force);
  force->excludes(resume);
  command->add_option("--worker-returns", options->workerReturns)->check(WholeNumberIn(1, 1000000));
  command->add_option("--timeout", options->timeout)->check(SecondsAboveZero());
  command->add_option("--host-lib", options->hostLibrary);
  command->add_option("--shard", options->shard);
  command->add_option("--report", options->report)->check(OneOf({"html", "json"}));
  command->add_option("--overview", options->overview)
      ->check(NotStandardStream("the page's links are relative to its folder"));
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] {
    if (!options->shard.empty() && !ParseShard(options->shard, options->shardK, options->shardN)) {
      Complain(kBatchCommand, "--shard takes K/N with 1 <= K <= N, for example 2/8; not " + options->shard);
      status = StatusCode(ExitStatus::kUsage);
      return;
    }
    status = RunBatch(*options);
  });
}

}  // namespace lx::cli
