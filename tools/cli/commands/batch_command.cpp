// lximport batch: converts every return under the INPUTs into OUTDIR, in
// worker processes, going on past failures (as make -k does), with progress
// on standard error and, with --results, one JSON line per file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "batch_files.h"
#include "batch_lock.h"
#include "batch_passwords.h"
#include "batch_pool.h"
#include "batch_progress.h"
#include "batch_staging.h"
#include "batch_results.h"
#include "command_support.h"
#include "conversion_summary.h"
#include "commands.h"
#include "dash_paths.h"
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

constexpr std::string_view kCommand = "batch";

struct BatchOptions {
  std::vector<std::string> inputs;
  std::string outdir;
  unsigned jobs = 0;  // 0: one per core
  unsigned workerReturns = WorkerPool::kDefaultReturnsPerWorker;
  std::string results;
  std::string passwords;
  bool resume = false;
  bool force = false;
  double timeout = 60;
  std::string hostLibrary;
  std::string shard;  // "K/N"
  std::string report;
  std::string overview;  // empty: beside the results file, if any
  Verbosity verbosity = Verbosity::kNormal;
};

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

bool ParseShard(const std::string& text, uint64_t& k, uint64_t& n) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  try {
    size_t used = 0;
    k = std::stoull(text.substr(0, slash), &used);
    if (used != slash) return false;
    n = std::stoull(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  return n >= 1 && k >= 1 && k <= n && text[0] != '-' && text[slash + 1] != '-';
}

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
  std::string InOutdir(const BatchFile& file, std::string_view suffix) const {
    return outdir_ == "." ? OutputName(file, suffix) : outdir_ + (outdir_.back() == '/' ? "" : "/") + OutputName(file, suffix);
  }
  std::string OutputPath(const BatchFile& file) const { return InOutdir(file, kOutputSuffix); }
  // Empty without reports.
  std::string ReportPath(const BatchFile& file) const {
    return reportSuffix_.empty() ? std::string() : InOutdir(file, reportSuffix_);
  }
  // Whether the output, or its report, is in OUTDIR already.
  bool AnyWritten(const BatchFile& file) const {
    return EntryExists(OutputPath(file)) || (!reportSuffix_.empty() && EntryExists(ReportPath(file)));
  }
  bool AllWritten(const BatchFile& file) const {
    return EntryExists(OutputPath(file)) && (reportSuffix_.empty() || EntryExists(ReportPath(file)));
  }
  // The locks of OUTDIR's shard and of the results file, in the refusal's words.
  std::vector<std::pair<std::string, std::string>> Locks(uint64_t shardK, uint64_t shardN) const;
  bool TakeLocks(uint64_t shardK, uint64_t shardN, std::string& error);
  bool RefuseOverwritingInputs(std::string& error) const;
  bool RefuseHarmfulOutputs(std::string& error);
  bool WriteOverview(BatchEnd end, uint64_t left, std::string& error) const;
  void WarnUnmatched(const std::vector<std::string>& unmatched) const;
  void Record(size_t file, const BatchResult& result);
  bool Place(const std::string& staged, const std::string& target, std::string* why = nullptr);
  void Converted(PoolOutcome& outcome);
  std::string Summary() const;
  size_t Count(BatchStatus status) const { return counts_[static_cast<size_t>(status)]; }
  size_t Failures() const {
    return Count(BatchStatus::kFailed) + Count(BatchStatus::kPartial) + Count(BatchStatus::kCrashed) +
           Count(BatchStatus::kTimedOut) + Count(BatchStatus::kUnreadable);
  }
  std::map<size_t, bool> EarlierNames() const;
  void NoteWholeNames() const;
  void WarnUnread() const;

  const BatchOptions& options_;
  std::string outdir_;        // OUTDIR in one spelling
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
  std::string madeFolder_;  // the output folder made last
  std::string takingFolder_;  // the folder an output was put in last, as FolderOf names it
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

// No output, report or results file may replace a file the batch reads: a
// return found under the INPUTs (through any link to it) or the passwords file.
bool Batch::RefuseOverwritingInputs(std::string& error) const {
  std::set<FileIdentity> inputs;
  for (const BatchFile& file : tree_.files) {
    if (!file.isReturn()) continue;
    if (const std::optional<FileIdentity> key = ExistingFileKey(tree_.PathOf(file))) inputs.insert(*key);
  }
  const auto isInput = [&inputs](const std::string& path) {
    const std::optional<FileIdentity> key = ExistingFileKey(path);
    return key && inputs.count(*key) != 0;
  };
  for (const BatchFile& file : tree_.files) {
    if (!file.isReturn()) continue;
    for (const std::string& written : {OutputPath(file), ReportPath(file)}) {
      if (written.empty() || !isInput(written)) continue;
      error = written + " would be written over a return of this batch; nothing was converted. "
                        "Choose an OUTDIR outside the INPUTs";
      return false;
    }
  }
  // The results file and the overview page, each against what the batch reads.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"the results file ", options_.results}, {"the overview ", overview_}};
  for (const auto& [what, path] : written) {
    if (path.empty()) continue;
    if (isInput(path)) {
      error = what + path + " is a return of this batch; nothing was converted";
      return false;
    }
    if (!options_.passwords.empty() && SameFile(path, options_.passwords)) {
      error = what + path + " is the passwords file; nothing was converted";
      return false;
    }
  }
  if (!overview_.empty() && !options_.results.empty() && SameFile(overview_, options_.results)) {
    error = "the overview " + overview_ + " is the results file; nothing was converted";
    return false;
  }
  return true;
}

// What no output may replace (a device, a link to nothing, a read-only file
// without --force) refuses the batch; a return whose output a name of the
// system's devices keeps from being made gets its own failed result.
bool Batch::RefuseHarmfulOutputs(std::string& error) {
  badNames_.assign(tree_.files.size(), {});
  for (size_t i = 0; i < tree_.files.size(); ++i) {
    const BatchFile& file = tree_.files[i];
    if (!file.isReturn()) continue;
    if (HasDeviceName(file.relative)) {
      badNames_[i] = "not converted: its name is one Windows keeps for a device (CON, NUL, AUX, PRN, COM1..., "
                     "LPT1..., also with an extension), which can be neither read nor written as a file; rename it";
      continue;
    }
    for (const std::string& written : {OutputPath(file), ReportPath(file)}) {
      if (written.empty()) continue;
      const OutputDecision decision = DecideOutput(written, {options_.force}, "output", takingFolder_);
      if (decision.writable()) takingFolder_ = FolderOf(decision.place);
      // Folders under OUTDIR are made as the returns come.
      if (decision.writable() || decision.verdict == OutputVerdict::kNoFolder) continue;
      if (decision.reservedName) {
        badNames_[i] = "not converted: its output " + decision.words;
        break;
      }
      error = decision.words + "; nothing was converted";
      return false;
    }
  }
  return true;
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

// Moves a finished output or report from the staging folder into OUTDIR, or,
// when the conversion left none, removes what an earlier run left there.
// A file that was written but could not be put in place gets its reason.
bool Batch::Place(const std::string& staged, const std::string& target, std::string* why) {
  if (!EntryExists(staged)) {
    RemoveStaleOutput(target);
    return false;
  }
  // Returns come folder by folder: make each folder once.
  std::string folder = PathText(FileSystemPath(target).parent_path());
  if (folder != madeFolder_) {
    std::error_code failed;
    fs::create_directories(FileSystemPath(folder), failed);
    if (failed) {
      if (why != nullptr) *why = "cannot make the folder " + folder + ": " + failed.message();
      RemoveFile(staged);
      return false;
    }
    madeFolder_ = std::move(folder);
  }
  std::string error;
  if (!PutFileInPlace(staged, target, {options_.force}, error, takingFolder_)) {
    if (why != nullptr) *why = error;
    RemoveFile(staged);
    return false;
  }
  takingFolder_ = FolderOf(target);
  return true;
}

void Batch::Converted(PoolOutcome& outcome) {
  const BatchFile& file = tree_.files[outcome.id];
  BatchResult result;
  result.input = tree_.PathOf(file);
  result.message = outcome.message;
  result.seconds = outcome.seconds;
  if (outcome.passwordGiven) {
    if (const std::optional<PasswordBook::Match> match = passwords_.Find(tree_, file)) {
      result.passwordEntry = std::string(match->entry);
    }
  }
  const std::string target = OutputPath(file);
  switch (outcome.kind) {
    case PoolOutcome::Kind::kReplied: {
      result.code = outcome.code;
      if (!reportSuffix_.empty() && Place(outcome.stagedReport, ReportPath(file))) {
        result.report = ReportPath(file);
      }
      std::string why;
      const bool placed = Place(outcome.stagedOutput, target, &why);
      if (placed) result.output = target;
      if (!why.empty()) result.message = "the conversion wrote its output, but " + why;
      result.status = BatchStatus::kFailed;
      if (outcome.code == 0 && placed && outcome.status == ExitStatus::kOk) {
        result.status = BatchStatus::kConverted;
      } else if (outcome.code == 0 && placed && outcome.status == ExitStatus::kPartial) {
        result.status = BatchStatus::kPartial;
      }
      if (result.status == BatchStatus::kConverted || result.status == BatchStatus::kPartial) {
        result.totals = outcome.totals;
        if (outcome.totals) {
          notCarried_ += outcome.totals->notRead;
          nothingToEnter_ += outcome.totals->nothingToEnter;
        }
      }
      break;
    }
    case PoolOutcome::Kind::kCrashed:
      result.status = BatchStatus::kCrashed;
      break;
    case PoolOutcome::Kind::kTimedOut:
      result.status = BatchStatus::kTimedOut;
      break;
  }
  if (outcome.kind != PoolOutcome::Kind::kReplied) {  // what an earlier run left would now mislead
    RemoveStaleOutput(target);
    if (!reportSuffix_.empty()) RemoveStaleOutput(ReportPath(file));
  }
  const bool failed = result.status != BatchStatus::kConverted;
  if (failed || options_.verbosity == Verbosity::kVerbose) {
    progress_->Note(ShownPath(result.input) + ": " + result.message);
  }
  progress_->Done(failed);
  Record(outcome.id, result);
}

// The output names an earlier batch gave the returns it converted, whole or
// not, so that a file that appears beside one later leaves its output where
// it is.
std::map<size_t, bool> Batch::EarlierNames() const {
  std::map<size_t, bool> names;
  if (!results_) return names;
  for (size_t i = 0; i < tree_.files.size(); ++i) {
    BatchFile file = tree_.files[i];
    if (!file.isReturn()) continue;
    const std::optional<std::string> output = results_->EarlierOutput(i);
    if (!output) continue;
    const std::string recorded = NameKey(AbsolutePathText(*output));
    for (const bool whole : {false, true}) {
      file.wholeName = whole;
      if (NameKey(AbsolutePathText(OutputPath(file))) == recorded) names[i] = whole;
    }
  }
  return names;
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
                ShownPath(OutputPath(file));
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
  uint64_t shardK = 1;
  uint64_t shardN = 1;
  if (!options_.shard.empty() && !ParseShard(options_.shard, shardK, shardN)) {
    Complain(kCommand, "--shard takes K/N with 1 <= K <= N, for example 2/8; not " + options_.shard);
    return StatusCode(ExitStatus::kUsage);
  }
  if (!options_.report.empty()) reportSuffix_ = ".report." + options_.report;
  overview_ = OverviewPath(options_);
  const bool reference = options_.hostLibrary.empty();
  const std::string host = reference ? ReferenceHostPath() : options_.hostLibrary;
  if (host.empty()) return Refuse(MissingReferenceHostLine());

  std::string error;
  outdir_ = NormalPathText(options_.outdir);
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
  NameOutputs(tree_, reportSuffix_, EarlierNames());
  if (!CheckBatchNames(tree_, options_.outdir, reportSuffix_, error)) return Refuse(error);
  if (!options_.passwords.empty()) {
    if (!passwords_.Load(options_.passwords, error)) return Refuse(error);
    WarnUnmatched(passwords_.Unmatched(tree_));
  }
  if (!RefuseOverwritingInputs(error)) return Refuse(error);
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
  if (!RefuseHarmfulOutputs(error)) return Refuse(error);

  std::vector<size_t> chosen;
  for (size_t i = 0; i < tree_.files.size(); ++i) {
    if (InShard(tree_.files[i].relative, shardK, shardN)) chosen.push_back(i);
  }
  if (!options_.resume && !options_.force) {
    size_t existing = 0;
    std::string first;
    for (const size_t i : chosen) {
      const BatchFile& file = tree_.files[i];
      if (!file.isReturn() || !AnyWritten(file)) continue;
      if (existing++ == 0) first = EntryExists(OutputPath(file)) ? OutputPath(file) : ReportPath(file);
    }
    if (existing > 0) {
      return Refuse(ShownPath(first) + " already exists" +
                    (existing > 1 ? " (and " + Plural(existing - 1, "other output", "other outputs") + ")"
                                  : std::string()) +
                    "; nothing was converted. --resume goes on from an earlier batch, --force "
                    "overwrites every output");
    }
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
    const BatchFile& file = tree_.files[i];
    BatchResult result;
    result.input = tree_.PathOf(file);
    if (file.kind == BatchFileKind::kNotReturn) {
      result.status = BatchStatus::kNotReturn;
      result.message = "not a return file: it starts with neither \"DIVA\" nor \"DADA\"";
      Record(i, result);
      continue;
    }
    // What a person must see to, though no conversion can start.
    if (file.kind == BatchFileKind::kUnreadable || file.kind == BatchFileKind::kUnreachable) {
      const bool unreadable = file.kind == BatchFileKind::kUnreadable;
      result.status = unreadable ? BatchStatus::kUnreadable : BatchStatus::kFailed;
      result.message = unreadable ? "cannot be read as a return: " + file.why : file.why;
      RemoveFile(OutputPath(file));  // what an earlier run left would now mislead
      if (!reportSuffix_.empty()) RemoveFile(ReportPath(file));
      progress_->Note(ShownPath(result.input) + ": " + result.message);
      progress_->Done(true);
      Record(i, result);
      continue;
    }
    if (!badNames_[i].empty()) {
      result.status = BatchStatus::kFailed;
      result.message = badNames_[i];
      progress_->Note(ShownPath(result.input) + ": " + result.message);
      progress_->Done(true);
      Record(i, result);
      continue;
    }
    const std::optional<BatchStatus> earlier = results_ ? results_->Earlier(i) : std::nullopt;
    const bool done = earlier == BatchStatus::kConverted || earlier == BatchStatus::kSkipped;
    if (options_.resume && done && AllWritten(file)) {
      result.status = BatchStatus::kSkipped;
      result.output = OutputPath(file);
      result.message = "converted by an earlier batch; skipped";
      progress_->Skipped();
      Record(i, result);
      continue;
    }
    queue_.push_back(i);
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
          job.shownOutput = OutputPath(file);
          job.shownReport = ReportPath(file);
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

void AddBatchCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<BatchOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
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
  command->callback([options, &status] { status = Batch(*options).Run(); });
}

}  // namespace lx::cli
