#include "batch_run.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "batch_decisions.h"
#include "batch_files.h"
#include "batch_lock.h"
#include "batch_outputs.h"
#include "batch_passwords.h"
#include "batch_pool.h"
#include "batch_progress.h"
#include "batch_staging.h"
#include "batch_results.h"
#include "complaints.h"
#include "conversion_summary.h"
#include "earlier_results.h"
#include "exit_status.h"
#include "files.h"
#include "made_time.h"
#include "overview_html.h"
#include "overview_page_mark.h"
#include "overview_results.h"
#include "path_checks.h"
#include "reference_host.h"
#include "terminal.h"
#include "worker_process.h"
#include "paths.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCommand = kBatchCommand;

// The overview's page: as given, or the results file's path with .html for
// its extension; none without either.
std::string OverviewPath(const BatchOptions& options) {
  if (!options.overview.empty() || options.results.empty()) return options.overview;
  const fs::path results = FileSystemPath(options.results);
  return fs::path(results).replace_extension(".html") == results
             ? options.results + ".html"
             : PathText(fs::path(results).replace_extension(".html"));
}

volatile std::sig_atomic_t stopRequested = 0;

std::string Plural(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

class Batch {
 public:
  explicit Batch(const BatchOptions& options) : options_(options) {}
  int Run();

 private:
  int Refuse(const std::string& line) {
    Complain(kCommand, line);
    return StatusCode(ExitStatus::kBatchRefused);
  }
  // A refusal once the locks are taken leaves OUTDIR as it was: gone again
  // when this batch made it.
  int RefuseLocked(const std::string& line) {
    resultsLock_.reset();
    outdirLock_.reset();
    std::error_code ignored;
    if (madeOutdir_) fs::remove(FileSystemPath(options_.outdir), ignored);
    return Refuse(line);
  }
  // The locks of OUTDIR's shard and of the results file, in the refusal's words.
  std::vector<std::pair<std::string, std::string>> Locks(uint64_t shardK, uint64_t shardN) const;
  bool TakeLocks(uint64_t shardK, uint64_t shardN, std::string& error);
  bool WriteOverview(BatchEnd end, uint64_t left, std::string& error) const;
  void WarnUnmatched(const std::vector<std::string>& unmatched) const;
  void Record(size_t file, const BatchResult& result);
  void Converted(PoolOutcome& outcome);
  std::string Summary() const;
  size_t Count(BatchStatus status) const { return counts_[static_cast<size_t>(status)]; }
  size_t Failures() const {
    return Count(BatchStatus::kFailed) + Count(BatchStatus::kPartial) + Count(BatchStatus::kCrashed) +
           Count(BatchStatus::kTimedOut) + Count(BatchStatus::kUnreadable);
  }
  void NoteWholeNames() const;
  void WarnUnread() const;

  const BatchOptions& options_;
  std::optional<BatchOutputs> outputs_;  // once OUTDIR and the reports are known
  std::optional<BatchLock> outdirLock_;
  std::optional<BatchLock> resultsLock_;
  bool madeOutdir_ = false;  // OUTDIR was not there before this batch
  std::string reportSuffix_;  // ".report.html" or ".report.json"; empty: no reports
  BatchTree tree_;
  PasswordBook passwords_;
  std::unique_ptr<ResultsFile> results_;
  std::unique_ptr<BatchProgress> progress_;
  std::vector<size_t> queue_;  // the returns to convert, in order
  size_t nextJob_ = 0;
  std::string recordError_;
  std::array<size_t, kBatchStatuses> counts_{};  // per BatchStatus
  int64_t notCarried_ = 0;              // over the returns this batch converted
  int64_t nothingToEnter_ = 0;          // of those, the values with nothing to enter
  std::string overview_;                // where the overview goes; empty: none
  std::vector<std::string> badNames_;   // per file: why its output's name cannot be; empty: it can
  OverviewFiles lines_;                 // this run's files, for an overview without a results file
};

std::vector<std::pair<std::string, std::string>> Batch::Locks(uint64_t shardK, uint64_t shardN) const {
  std::string outdir = "the output folder " + options_.outdir;
  if (shardN > 1) outdir += " for shard " + options_.shard;
  std::vector<std::pair<std::string, std::string>> locks = {
      {OutdirLockPath(options_.outdir, shardK, shardN), outdir}};
  if (!options_.results.empty()) {
    locks.emplace_back(ResultsLockPath(options_.results), "the results file " + options_.results);
  }
  return locks;
}

// One batch at a time per OUTDIR and shard, and per results file: taken
// once every other refusal is past, as the batch starts writing.
bool Batch::TakeLocks(uint64_t shardK, uint64_t shardN, std::string& error) {
  std::error_code failed;
  madeOutdir_ = fs::create_directories(FileSystemPath(options_.outdir), failed);
  if (failed) {
    error = "cannot make the output folder " + options_.outdir + ": " + failed.message();
    return false;
  }
  const auto locks = Locks(shardK, shardN);
  if (!outdirLock_.emplace().Take(locks[0].first, locks[0].second, error)) return false;
  return locks.size() == 1 || resultsLock_.emplace().Take(locks[1].first, locks[1].second, error);
}

// The overview, made from the rewritten results file (this batch's lines and
// those it resumed) or, without one, from this batch's lines; replaced, not
// refused, so that shards sharing an OUTDIR keep one page each.
bool Batch::WriteOverview(BatchEnd end, uint64_t left, std::string& error) const {
  OverviewFiles read;
  ResultsRead counts;
  if (!options_.results.empty() && !ReadResultsLines(options_.results, read, counts, error)) return false;
  const OverviewFiles& files = options_.results.empty() ? lines_ : read;
  const std::string page = AbsolutePathText(overview_);
  OverviewMeta meta{MadeNow(), LX_CLI_VERSION, options_.results.empty() ? std::string("this batch") : options_.results,
                    page.substr(0, LeafStart(page))};
  // This batch knows how it ended, also when its results file could not say.
  if (end != BatchEnd::kFinished) meta.unfinished.push_back({meta.results, end, left});
  return WriteOverviewFile(overview_, files.files(), meta, error);
}

// Entries that name no return are mistakes the batch cannot see otherwise:
// a typo, a moved folder, a key from before the keys were text. Over every
// file found, as the other checks, so that each shard says the same.
void Batch::WarnUnmatched(const std::vector<std::string>& unmatched) const {
  if (unmatched.empty() || options_.verbosity == Verbosity::kQuiet) return;
  constexpr size_t kListed = 10;
  std::string listed;
  for (size_t i = 0; i < unmatched.size() && i < kListed; ++i) {
    listed += (i == 0 ? "\"" : ", \"") + unmatched[i] + "\"";
  }
  if (unmatched.size() > kListed) listed += " and " + std::to_string(unmatched.size() - kListed) + " more";
  Complain(kCommand, "warning: " +
                         Plural(unmatched.size(), "entry of the passwords file matches",
                                "entries of the passwords file match") +
                         " no return under the INPUTs: " + listed +
                         "; a key is a return's path (relative to its INPUT, or starting with the INPUT as "
                         "given), a folder ending in \"/\", or \"*\"");
}

// Counts the result and appends it to the results file; the first error
// writing there is kept for the end, and the batch goes on.
void Batch::Record(size_t file, const BatchResult& result) {
  ++counts_[static_cast<size_t>(result.status)];
  if (!results_ && !overview_.empty()) lines_.Add(nlohmann::json::parse(BatchResultLine(result)));
  if (results_ && recordError_.empty()) {
    std::string error;
    if (!results_->Append(file, result, error)) recordError_ = error;
  }
}

void Batch::Converted(PoolOutcome& outcome) {
  const BatchFile& file = tree_.files[outcome.id];
  BatchResult result = ConvertedResult(outcome, tree_, *outputs_);
  if (outcome.passwordGiven) {
    if (const std::optional<PasswordBook::Match> match = passwords_.Find(tree_, file)) {
      result.passwordEntry = std::string(match->entry);
    }
  }
  if (result.totals) {
    notCarried_ += result.totals->notRead;
    nothingToEnter_ += result.totals->nothingToEnter;
  }
  const bool failed = result.status != BatchStatus::kConverted;
  if (failed || options_.verbosity == Verbosity::kVerbose) {
    progress_->Note(ShownPath(result.input) + ": " + result.message);
  }
  progress_->Done(failed);
  Record(outcome.id, result);
}

// Returns whose outputs keep their whole names, since another of their
// folder would write the same: named before anything starts.
void Batch::NoteWholeNames() const {
  if (options_.verbosity == Verbosity::kQuiet) return;
  constexpr size_t kListed = 10;
  std::string listed;
  size_t count = 0;
  for (const BatchFile& file : tree_.files) {
    if (!file.isReturn() || !file.wholeName) continue;
    if (count++ < kListed) {
      listed += (listed.empty() ? "" : ", ") + ShownPath(tree_.PathOf(file)) + " into " +
                ShownPath(outputs_->OutputPath(file));
    }
  }
  if (count == 0) return;
  if (count > kListed) listed += " and " + std::to_string(count - kListed) + " more";
  Complain(kCommand, Plural(count, "return keeps its", "returns keep their") +
                         " whole name in the output folder, since another file of the same folder would "
                         "write the same output: " + listed);
}

// Every line of an earlier results file that --resume cannot take, once
// each: its return is converted again.
void Batch::WarnUnread() const {
  if (options_.verbosity == Verbosity::kQuiet) return;
  constexpr size_t kListed = 10;
  const auto& unread = results_->unread();
  for (size_t i = 0; i < unread.size() && i < kListed; ++i) {
    Complain(kCommand, "warning: line " + std::to_string(unread[i].line) + " of " + ShownPath(options_.results) +
                           " " + unread[i].why + "; it is ignored, and the return it was for, if any, is "
                           "converted again");
  }
  if (unread.size() > kListed) {
    Complain(kCommand, "warning: " + Plural(unread.size() - kListed, "more line", "more lines") + " of " +
                           ShownPath(options_.results) + " cannot be taken either");
  }
}

std::string Batch::Summary() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", progress_->Seconds());
  const size_t failed =
      Count(BatchStatus::kFailed) + Count(BatchStatus::kCrashed) + Count(BatchStatus::kTimedOut);
  return std::to_string(Count(BatchStatus::kConverted)) + " converted, " +
         std::to_string(Count(BatchStatus::kPartial)) + " partial, " +
         std::to_string(failed) + " failed (" + std::to_string(Count(BatchStatus::kFailed)) +
         " with an error, " + std::to_string(Count(BatchStatus::kCrashed)) + " crashed, " +
         std::to_string(Count(BatchStatus::kTimedOut)) + " timed out), " +
         std::to_string(Count(BatchStatus::kUnreadable)) + " unreadable, " +
         Plural(Count(BatchStatus::kNotReturn), "not a return", "not returns") + ", " +
         std::to_string(Count(BatchStatus::kSkipped)) + " skipped, in " + seconds + " s; " +
         "of the returns converted, " + NotCarriedWords(notCarried_, nothingToEnter_);
}

int Batch::Run() {
  CatchInterrupts(stopRequested);
  const uint64_t shardK = options_.shardK;
  const uint64_t shardN = options_.shardN;
  if (!options_.report.empty()) reportSuffix_ = ".report." + options_.report;
  overview_ = OverviewPath(options_);
  const bool reference = options_.hostLibrary.empty();
  const std::string host = reference ? ReferenceHostPath() : options_.hostLibrary;
  if (host.empty()) return Refuse(MissingReferenceHostLine());

  std::string error;
  outputs_.emplace(NormalPathText(options_.outdir), reportSuffix_, options_.force);
  if (!FindBatchFiles(options_.inputs, tree_, error)) return Refuse(error);
  // An earlier batch's results say which outputs keep the names they had.
  if (!options_.results.empty() && options_.resume) {
    // A file that holds no result is never read as one.
    if (const std::optional<std::string> problem = ResultsFileProblem(options_.results, true, false)) {
      return Refuse(*problem);
    }
    results_ = std::make_unique<ResultsFile>();
    if (!results_->Open(options_.results, true, tree_, error)) return Refuse(error);
  }
  NameOutputs(tree_, reportSuffix_, results_ ? outputs_->EarlierNames(tree_, *results_) : std::map<size_t, bool>());
  if (!CheckBatchNames(tree_, options_.outdir, reportSuffix_, error)) return Refuse(error);
  if (!options_.passwords.empty()) {
    if (!passwords_.Load(options_.passwords, error)) return Refuse(error);
    WarnUnmatched(passwords_.Unmatched(tree_));
  }
  if (!outputs_->RefuseOverwritingInputs(tree_, {options_.results, overview_, options_.passwords}, error)) {
    return Refuse(error);
  }
  // A live batch on the same OUTDIR and shard, or the same results file, is
  // named before its outputs or its results are taken for an earlier batch's.
  for (const auto& [lock, what] : Locks(shardK, shardN)) {
    if (const std::optional<std::string> holder = BatchLock::Holder(lock)) return Refuse(HeldLockLine(what, *holder));
  }
  // Each file the batch writes beside OUTDIR, named by what it is.
  const std::pair<std::string_view, const std::string&> written[] = {
      {"results file", options_.results}, {"overview page", overview_}};
  for (const auto& [what, path] : written) {
    if (path.empty()) continue;
    if (const std::optional<std::string> problem = OutputPathProblem(path, what)) {
      return Refuse(*problem + "; nothing was converted");
    }
  }
  if (!overview_.empty()) {
    if (const std::optional<std::string> problem = ForeignPageProblem(overview_)) {
      return Refuse(*problem + "; nothing was converted. Name another page with --overview");
    }
  }
  if (!outputs_->RefuseHarmfulOutputs(tree_, badNames_, error)) return Refuse(error);

  std::vector<size_t> chosen;
  for (size_t i = 0; i < tree_.files.size(); ++i) {
    if (InShard(tree_.files[i].relative, shardK, shardN)) chosen.push_back(i);
  }
  if (!options_.resume && !options_.force) {
    if (const std::optional<std::string> existing = outputs_->ExistingOutputs(tree_, chosen)) return Refuse(*existing);
  }
  if (!TakeLocks(shardK, shardN, error)) return RefuseLocked(error);
  if (!options_.results.empty()) {
    // Under the lock, so that no batch can end between the look and the start.
    if (const std::optional<std::string> problem =
            ResultsFileProblem(options_.results, options_.resume, options_.force)) {
      return RefuseLocked(*problem);
    }
  }
  if (!options_.results.empty() && !results_) {
    results_ = std::make_unique<ResultsFile>();
    if (!results_->Open(options_.results, false, tree_, error)) return Refuse(error);
  }
  // The staging folder is made and locked before the results file records
  // this batch: a batch killed once it is on record leaves no folder that a
  // later batch must take for one still being made.
  StagingFolder staging;
  if (!staging.Make(options_.outdir, error)) return Refuse(error);
  if (results_) {
    WarnUnread();
    if (!results_->Start(error)) return Refuse(error);
  }
  NoteWholeNames();

  size_t returns = 0;
  for (const size_t i : chosen) returns += tree_.files[i].kind != BatchFileKind::kNotReturn ? 1 : 0;
  const ProgressDisplay display = options_.verbosity == Verbosity::kQuiet ? ProgressDisplay::kNone
                                  : StandardErrorRedraws()                 ? ProgressDisplay::kRedrawn
                                                                           : ProgressDisplay::kTenths;
  progress_ = std::make_unique<BatchProgress>(stderr, display, returns);
  for (const size_t i : chosen) {
    const std::optional<BatchStatus> earlier = results_ ? results_->Earlier(i) : std::nullopt;
    const std::optional<SettledFile> settled =
        SettleWithoutConverting(tree_, i, *outputs_, badNames_[i], earlier, options_.resume);
    if (!settled) {
      queue_.push_back(i);
      continue;
    }
    switch (settled->shown) {
      case SettledFile::Shown::kNot:
        break;
      case SettledFile::Shown::kFailure:
        progress_->Note(ShownPath(settled->result.input) + ": " + settled->result.message);
        progress_->Done(true);
        break;
      case SettledFile::Shown::kSkipped:
        progress_->Skipped();
        break;
    }
    Record(i, settled->result);
  }

  unsigned jobs = options_.jobs != 0 ? options_.jobs : ProcessorCount();
  jobs = static_cast<unsigned>(std::min<size_t>(jobs, std::max<size_t>(queue_.size(), 1)));
  const std::string reportExtension = options_.report.empty() ? std::string() : "." + options_.report;
  WorkerPool pool({ThisProgram(), staging.path(), host, reference, reportExtension, options_.timeout, jobs,
                   !options_.passwords.empty(), options_.workerReturns});
  size_t unfinished = 0;
  bool ran = true;
  if (!queue_.empty()) {
    ran = pool.Run(
        [this](PoolJob& job) {
          // A results file that can no longer be written would lose what
          // is converted next: take no more.
          if (nextJob_ == queue_.size() || !recordError_.empty()) return false;
          const size_t i = queue_[nextJob_++];
          const BatchFile& file = tree_.files[i];
          job.id = i;
          // The paths as the results name them: the outputs and reports
          // that name them are then the same on both systems.
          job.returnPath = tree_.PathOf(file);
          job.shownOutput = outputs_->OutputPath(file);
          job.shownReport = outputs_->ReportPath(file);
          if (const std::optional<PasswordBook::Match> match = passwords_.Find(tree_, file)) {
            job.passwordEntry = match->entry;
            job.hasPassword = true;
            job.forFolder = match->forFolder;
            job.password = match->password;
          }
          return true;
        },
        [this](PoolOutcome& outcome) { Converted(outcome); }, [this] { progress_->Tick(); },
        stopRequested, unfinished, error);
  }
  progress_->Finish();

  int status = StatusCode(ExitStatus::kOk);
  if (!ran) {
    Complain(kCommand, error);
    status = StatusCode(ExitStatus::kFailed);
  }
  const size_t left = queue_.size() - nextJob_ + unfinished;
  const BatchEnd end = !recordError_.empty() ? BatchEnd::kStopped
                       : stopRequested != 0  ? BatchEnd::kInterrupted
                                             : BatchEnd::kFinished;
  if (!recordError_.empty()) {
    // The lines written before stand as they are, for --resume.
    Complain(kCommand, recordError_ + "; no return was started after it, " +
                           Plural(left, "return was", "returns were") +
                           " not converted, and the lines written before stand: free some space "
                           "and --resume goes on");
    status = StatusCode(ExitStatus::kFailed);
  } else if (results_ && !results_->RewriteSorted(end, left, error)) {
    Complain(kCommand, error + "; its lines as the batch wrote them stand");
    status = StatusCode(ExitStatus::kFailed);
  }
  if (!overview_.empty() && !WriteOverview(end, left, error)) {
    Complain(kCommand, "no overview: " + error);
    status = StatusCode(ExitStatus::kFailed);
  }
  // Files that are not returns are no failure and often many (scans,
  // letters, Thumbs.db): one line for all of them.
  const bool quiet = options_.verbosity == Verbosity::kQuiet;
  if (const size_t others = Count(BatchStatus::kNotReturn); others > 0 && !quiet) {
    const std::string where = !results_ ? "; --results FILE lists them"
                              : others == 1 ? "; it is listed in the results file"
                                            : "; they are listed in the results file";
    Complain(kCommand, Plural(others, "file is not a return", "files are not returns") + where);
  }
  Complain(kCommand, Summary());
  if (stopRequested != 0) {
    Complain(kCommand, "interrupted: " + Plural(left, "return was", "returns were") +
                           " not converted; --resume with the same results file goes on");
    status = StatusCode(ExitStatus::kInterrupted);
  }
  if (!overview_.empty() && !quiet) Complain(kCommand, "the overview of the batch is " + overview_);
  if (results_ && recordError_.empty() && !quiet) {
    Complain(kCommand, "the results, one line per file, are in " + options_.results);
  }
  if (status != StatusCode(ExitStatus::kOk)) return status;
  return StatusCode(Failures() > 0 ? ExitStatus::kBatchFailures : ExitStatus::kOk);
}

}  // namespace

int RunBatch(const BatchOptions& options) { return Batch(options).Run(); }

}  // namespace lx::cli
