#include "conversion_outcome.h"

#include <cstdio>
#include <optional>

#include "base/trace.h"
#include "entry/conversion_entry.h"
#include "entry/result_codes.h"
#include "files.h"
#include "memory_host.h"
#include "path_checks.h"
#include "result_messages.h"
#include "schedule_stop.h"
#include "paths.h"

namespace lx::cli {
namespace {

// Enough of a file's identity to tell whether it was replaced.
struct FileStamp {
  bool exists = false;
  FileIdentity identity;
  int64_t modified = 0;  // nanoseconds

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  // Mostly nothing is there yet, which a look by name tells for less.
  if (LookAtWithoutIdentity(path).kind == FileKind::kNone) return {};
  const FileFacts facts = LookAt(path);
  if (facts.kind == FileKind::kNone) return {};
  return {true, facts.identity, facts.modified};
}

// What to say of an output the form-writing library could not write: a full
// file system, when the folder's free space says so, is the likeliest cause
// and the one a person can mend.
std::string WhyNotWritten(const std::string& outputPath) {
  const std::optional<uint64_t> free = FreeSpace(FolderOf(outputPath));
  if (free && *free < kNearlyFullBytes) {
    return "the output's file system is full (" + std::to_string(*free / 1024) +
           " KiB free): free some space and convert it again";
  }
  return "check the folder's free space and permissions";
}

// The line for a failed conversion's result code. The problems found with
// the return's and the output's paths, if any, replace the code's general
// words for the failures they explain.
std::string FailureLine(uint16_t code, bool fileIsProtected, bool passwordGiven,
                        const std::optional<std::string>& returnProblem,
                        const std::optional<std::string>& outputProblem) {
  if (code == kResultFileError && returnProblem) return *returnProblem + " (" + HexCode(code) + ")";
  if (code == kResultOutputRefused && outputProblem) {
    return "the form-writing library refused to open the output: " + *outputProblem + " (" +
           HexCode(code) + ")";
  }
  const ResultMessage& message = DescribeResult(code);
  std::string_view what = message.what;
  std::string_view hint = message.hint;
  if (code == kResultBadPassword) {
    what = BadPasswordWhat(fileIsProtected, passwordGiven);
    hint = BadPasswordHint(fileIsProtected, passwordGiven);
  }
  return std::string(what) + " (" + HexCode(code) + "); " + std::string(hint);
}

// A failed conversion's status and line; the output's problem, when the
// library was given one, words a refused output.
void SayFailure(const ConversionJob& job, ConversionOutcome& outcome,
                const std::optional<std::string>& outputProblem) {
  outcome.status = DescribeResult(outcome.code).status;
  outcome.message = FailureLine(outcome.code, job.source->isProtected(), job.password != nullptr,
                                ReturnPathProblem(*job.source), outputProblem);
}

// Writes the review's report when the job asks for one. False when the
// outcome is decided by it: the conversion succeeded, its report did not.
bool WriteReportOf(const ConversionJob& job, ReviewRun* review, ConversionOutcome& outcome) {
  if (review == nullptr) return true;
  review->code = outcome.code;
  if (job.reportPath.empty()) return true;
  std::string error;
  if (WriteReviewFile(*review, job.reportPath, error)) {
    outcome.reportLine = "wrote the review report " + job.shownReport;
    outcome.reportWritten = true;
  } else if (outcome.code != kResultOk) {
    outcome.reportLine = "no report: " + error;
  } else {
    outcome.status = ExitStatus::kOutputFailed;
    outcome.message = "no report: " + error;
    return false;
  }
  return true;
}

TraceHook& TraceOf(const ConversionJob& job) { return job.trace != nullptr ? *job.trace : SilentTrace(); }

// Over the in-memory host: the review, or the observer, is all it gives.
ConversionOutcome ConvertInMemory(const ConversionJob& job, ReviewRun* review, ScheduleStop& stop) {
  ConversionOutcome outcome;
  const NativePath returnPath = ToNativePath(job.source->path);
  outcome.code = ConvertReturnWithHost(returnPath.c_str(), kNoOutput, job.password, MemoryHost(), TraceOf(job), &stop);
  outcome.partial = ConvertedInPart(outcome.code, stop);
  if (!WriteReportOf(job, review, outcome)) return outcome;
  if (outcome.code != kResultOk) {
    SayFailure(job, outcome, std::nullopt);
  } else if (outcome.partial) {
    outcome.status = ExitStatus::kPartial;
    outcome.message = "converted in part: " + InPartWhy(stop);
  }
  return outcome;
}

// Through the host library loaded by path, which writes the output.
ConversionOutcome ConvertThroughHost(const ConversionJob& job, ReviewRun* review, ScheduleStop& stop) {
  ConversionOutcome outcome;
  const std::string& returnText = job.source->path;
  // A staged output is a new name in the batch's own private folder: there
  // is nothing to decide (and on Windows the decision costs a file made and
  // removed for every return).
  const bool staged = job.outputPath != job.shownOutput;
  const OutputDecision decision = staged ? OutputDecision{} : DecideOutput(job.outputPath);
  // The library writes where a link leads, so that the link stays.
  const std::string written = staged || !decision.writable() ? job.outputPath : decision.place;
  // The form-writing library is given a name the system's code page holds,
  // as the host gives it; on Windows the output is moved onto its own name
  // afterwards when that name is outside the code page.
  std::string reason;
  const std::optional<HostOutputName> hostOutput = HostOutputNameFor(written, reason);
  if (!hostOutput) {
    outcome.code = kResultOutputRefused;
    outcome.status = DescribeResult(outcome.code).status;
    outcome.message = "cannot convert into " + job.shownOutput + ": " + reason;
    return outcome;
  }
  const FileStamp before = StampOf(written);
  // The output and the report hold the return's values: no one may read
  // them who may not read the return, and a protected return's are its
  // user's alone.
  const NewFileAccess access(job.source->isProtected() ? NewFileAccess::Rule::kOwnerOnly
                                                       : NewFileAccess::Rule::kNoWiderThanSource,
                             returnText);
  // The library is given the system's own names, which on Windows reach any
  // file, whatever the code page.
  const NativePath returnPath = ToNativePath(returnText);
  const NativePath outputPath = ToNativePath(hostOutput->path);
  const NativePath hostLibrary = ToNativePath(job.hostLibrary);
  outcome.code =
      ConvertReturn(returnPath.c_str(), outputPath.c_str(), job.password, hostLibrary.c_str(), TraceOf(job), &stop);
  outcome.partial = ConvertedInPart(outcome.code, stop);
  std::string notMoved;  // why a written output could not be moved onto its name
  if (hostOutput->moved && EntryExists(hostOutput->path)) {
    if (outcome.code != kResultOk) {
      RemoveFile(hostOutput->path);
    } else if (!MoveOntoOutput(*hostOutput, written, notMoved) && notMoved.empty()) {
      notMoved = "it could not be moved";
    }
  }
  if (!WriteReportOf(job, review, outcome)) return outcome;
  if (outcome.code != kResultOk) {
    // The path checks only choose the words: the library was called all the
    // same, and its code decided. A staged output's folder is the batch's own.
    SayFailure(job, outcome, staged || decision.writable() ? std::nullopt : std::optional(decision.words));
    return outcome;
  }
  // The reference library writes the output at lxClose, whose result the
  // conversion does not read: a file that was not replaced was not written.
  if (job.referenceHost) {
    // Where nothing stood before, a file there now was written, whichever
    // file it is.
    FileStamp after;
    if (before.exists) {
      after = StampOf(written);
    } else {
      after.exists = LookAtWithoutIdentity(written).kind != FileKind::kNone;
    }
    if (!after.exists || after == before) {
      outcome.status = ExitStatus::kOutputFailed;
      outcome.message = "the conversion ran, but the form-writing library could not write " +
                        job.shownOutput + "; " + WhyNotWritten(job.outputPath);
      return outcome;
    }
    // Where the system has no umask for the library's own file (Windows),
    // the protected return's output is made its user's alone now.
    if (job.source->isProtected() && !MakeOwnerOnly(written, reason)) {
      outcome.status = ExitStatus::kOutputFailed;
      outcome.message = "the conversion ran, but " + job.shownOutput +
                        " could not be made its user's alone: " + reason;
      return outcome;
    }
  }
  if (!notMoved.empty()) {
    outcome.status = ExitStatus::kOutputFailed;
    outcome.message = "the conversion ran, but its output could not be moved onto " + job.shownOutput +
                      ": " + notMoved;
    return outcome;
  }
  if (outcome.partial) {
    outcome.status = ExitStatus::kPartial;
    outcome.message = "converted " + returnText + " into " + job.shownOutput + " IN PART: " + InPartWhy(stop);
    return outcome;
  }
  outcome.message = "converted " + returnText + " into " + job.shownOutput + " through " + job.hostLibrary;
  return outcome;
}

}  // namespace

ConversionOutcome RunConversion(const ConversionJob& job, ReviewRun* review, ScheduleStop* observer) {
  ScheduleStop plain;
  ScheduleStop* stop = observer != nullptr ? observer : &plain;
  if (review != nullptr) {
    review->source = job.source;
    review->passwordGiven = job.password != nullptr;
    stop = &review->recorder;
  }
  return job.hostLibrary.empty() ? ConvertInMemory(job, review, *stop) : ConvertThroughHost(job, review, *stop);
}

}  // namespace lx::cli
