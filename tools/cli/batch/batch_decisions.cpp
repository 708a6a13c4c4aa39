/*
 * Turns what is known of one file into the result recorded for it, once before a worker gets it
 * and once after. SettleWithoutConverting tries its cases in order and returns at the first that
 * fits, so an empty return sends the file to a worker. ConvertedResult maps the worker's outcome
 * to a status, putting staged files in place on the way. Both can also remove what an earlier run
 * left, so they change the output folder as well as decide.
 */
#include "batch_decisions.h"

namespace lx::cli {

std::optional<SettledFile> SettleWithoutConverting(const BatchTree& tree, size_t index, const BatchOutputs& outputs,
                                                   const std::string& badName, std::optional<BatchStatus> earlier,
                                                   bool resume) {
  const BatchFile& file = tree.files[index];
  SettledFile settled;
  BatchResult& result = settled.result;
  result.input = tree.PathOf(file);
  if (file.kind == BatchFileKind::kNotReturn) {
    result.status = BatchStatus::kNotReturn;
    result.message = "not a return file: it starts with neither \"DIVA\" nor \"DADA\"";
    return settled;
  }
  // What a person must see to, though no conversion can start.
  if (file.kind == BatchFileKind::kUnreadable || file.kind == BatchFileKind::kUnreachable) {
    const bool unreadable = file.kind == BatchFileKind::kUnreadable;
    result.status = unreadable ? BatchStatus::kUnreadable : BatchStatus::kFailed;
    result.message = unreadable ? "cannot be read as a return: " + file.why : file.why;
    outputs.RemoveEarlier(file);  // what an earlier run left would now mislead
    settled.shown = SettledFile::Shown::kFailure;
    return settled;
  }
  if (!badName.empty()) {
    result.status = BatchStatus::kFailed;
    result.message = badName;
    settled.shown = SettledFile::Shown::kFailure;
    return settled;
  }
  // An empty earlier equals neither status, so a file without a recorded one is converted.
  // kSkipped counts as done, so a second resume skips again what the first one skipped; kPartial
  // does not, and is converted anew.
  const bool done = earlier == BatchStatus::kConverted || earlier == BatchStatus::kSkipped;
  if (resume && done && outputs.AllWritten(file)) {
    result.status = BatchStatus::kSkipped;
    result.output = outputs.OutputPath(file);
    result.message = "converted by an earlier batch; skipped";
    settled.shown = SettledFile::Shown::kSkipped;
    return settled;
  }
  return std::nullopt;
}

BatchResult ConvertedResult(const PoolOutcome& outcome, const BatchTree& tree, BatchOutputs& outputs) {
  const BatchFile& file = tree.files[outcome.id];
  BatchResult result;
  result.input = tree.PathOf(file);
  result.message = outcome.message;
  result.seconds = outcome.seconds;
  switch (outcome.kind) {
    case PoolOutcome::Kind::kReplied: {
      result.code = outcome.code;
      // The report is placed whatever the exit code, so a failed conversion can still have one. If
      // placing it fails, only result.report stays empty; the status does not change.
      if (outputs.reports() && outputs.Place(outcome.stagedReport, outputs.ReportPath(file))) {
        result.report = outputs.ReportPath(file);
      }
      const std::string target = outputs.OutputPath(file);
      std::string why;
      const bool placed = outputs.Place(outcome.stagedOutput, target, &why);
      if (placed) result.output = target;
      if (!why.empty()) result.message = "the conversion wrote its output, but " + why;
      // Failure holds unless code, placing and status all agree: code 0 with kPartial but an
      // output not placed stays kFailed and gets no totals.
      result.status = BatchStatus::kFailed;
      if (outcome.code == 0 && placed && outcome.status == ExitStatus::kOk) {
        result.status = BatchStatus::kConverted;
      } else if (outcome.code == 0 && placed && outcome.status == ExitStatus::kPartial) {
        result.status = BatchStatus::kPartial;
      }
      if (result.status == BatchStatus::kConverted || result.status == BatchStatus::kPartial) {
        result.totals = outcome.totals;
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
  if (outcome.kind != PoolOutcome::Kind::kReplied) outputs.RemoveStale(file);  // an earlier run's would mislead
  return result;
}

}  // namespace lx::cli
