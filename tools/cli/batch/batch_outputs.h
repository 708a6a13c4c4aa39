// Where a batch puts each return's output and report in OUTDIR, what it
// decides about them before anything starts (what no output may replace, what
// is there already), and how a finished file is put in its place: through the
// batch's staging folder, folder by folder, with cp's care for what it
// replaces.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_files.h"

namespace lx::cli {

class ResultsFile;

// The files a batch writes beside its outputs, and the one it reads, as given.
struct BatchSideFiles {
  std::string results;    // empty: none
  std::string overview;   // empty: none
  std::string passwords;  // empty: none
};

class BatchOutputs {
 public:
  // outdir in one spelling (NormalPathText); reportSuffix ".report.html" or
  // ".report.json", empty without reports; force: read-only outputs are
  // replaced, as cp -f does.
  BatchOutputs(std::string outdir, std::string reportSuffix, bool force)
      : outdir_(std::move(outdir)), reportSuffix_(std::move(reportSuffix)), force_(force) {}

  std::string OutputPath(const BatchFile& file) const { return InOutdir(file, kOutputSuffix); }
  // Empty without reports.
  std::string ReportPath(const BatchFile& file) const {
    return reportSuffix_.empty() ? std::string() : InOutdir(file, reportSuffix_);
  }
  bool reports() const { return !reportSuffix_.empty(); }
  // Whether the output, or its report, is in OUTDIR already; whether both are.
  bool AnyWritten(const BatchFile& file) const;
  bool AllWritten(const BatchFile& file) const;

  // No output, report or side file may replace a file the batch reads: a
  // return found under the INPUTs (through any link to it) or the passwords
  // file; nor may the overview be the results file. False with the refusal.
  bool RefuseOverwritingInputs(const BatchTree& tree, const BatchSideFiles& side, std::string& error) const;
  // What no output may replace (a device, a link to nothing, a read-only file
  // without force) refuses the batch: false with the refusal. A return whose
  // output a name of the system's devices keeps from being made gets the
  // words of its own failed result in badNames (by file; empty: none).
  bool RefuseHarmfulOutputs(const BatchTree& tree, std::vector<std::string>& badNames, std::string& error);
  // Without --resume or --force, outputs already in OUTDIR for the chosen
  // files refuse the batch: the refusal, naming the first; none when there
  // are none.
  std::optional<std::string> ExistingOutputs(const BatchTree& tree, const std::vector<size_t>& chosen) const;
  // The output names an earlier batch gave the returns it converted, whole
  // or not (by file: whether the name was whole), so that a file that
  // appears beside one later leaves its output where it is.
  std::map<size_t, bool> EarlierNames(const BatchTree& tree, const ResultsFile& results) const;

  // Moves a finished output or report from the staging folder to target, or,
  // when the conversion left none, removes what an earlier run left there.
  // A file that was written but could not be put in place gets its reason.
  bool Place(const std::string& staged, const std::string& target, std::string* why = nullptr);
  // What an earlier run left for a return that now has none would mislead:
  // gone, as far as this batch wrote it (RemoveStaleOutput).
  void RemoveStale(const BatchFile& file) const;
  // Gone, whatever it is, for a file that is no return.
  void RemoveEarlier(const BatchFile& file) const;

 private:
  std::string InOutdir(const BatchFile& file, std::string_view suffix) const;

  std::string outdir_;
  std::string reportSuffix_;
  bool force_ = false;
  std::string madeFolder_;    // the output folder made last
  std::string takingFolder_;  // the folder an output was put in last, as FolderOf names it
};

}  // namespace lx::cli
