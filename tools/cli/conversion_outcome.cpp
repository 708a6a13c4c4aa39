/*
 * Runs the conversion, then the optional review and its report, and reduces them to one status and
 * message. A failed conversion decides the outcome even when the report fails too; a failed report
 * decides it only after a successful conversion. With the bundled library, the output file's
 * stamps from before and after are compared last, since the result code alone does not show that
 * the file was written.
 */
#include "conversion_outcome.h"

#include <sys/stat.h>

#include <cstdio>

#include "entry/conversion_entry.h"
#include "entry/result_codes.h"
#include "lximport/lximport.h"
#include "result_messages.h"

namespace lx::cli {
namespace {

// Enough of a file's identity to tell whether it was replaced.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  int64_t modified = 0;  // nanoseconds

  bool operator==(const FileStamp&) const = default;
};

// A missing file gives the default stamp, with exists false, so a newly created file differs from
// it. The nanoseconds fit: 1,700,000,000 seconds make 1.7e18, below the int64_t limit of about
// 9.2e18.
FileStamp StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_ino,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string ResultLine(uint16_t code, bool fileIsProtected, bool passwordGiven) {
  const ResultMessage& message = DescribeResult(code);
  // The prefix and four digits take 6 characters and the ending zero a seventh; code 10 prints as
  // 0x000A.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
  std::string_view what = message.what;
  std::string_view hint = message.hint;
  if (code == kResultBadPassword) {
    what = BadPasswordWhat(fileIsProtected, passwordGiven);
    hint = BadPasswordHint(fileIsProtected, passwordGiven);
  }
  return std::string(what) + " (" + hex + "); " + std::string(hint);
}

}  // namespace

ConversionOutcome RunConversion(const ConversionJob& job, ReviewRun* review) {
  ConversionOutcome outcome;
  const FileStamp before = StampOf(job.outputPath);
  if (job.trace != nullptr) {
    outcome.code = ConvertReturn(job.returnPath.c_str(), job.outputPath.c_str(), job.password,
                                 job.hostLibrary.c_str(), *job.trace);
  } else {
    outcome.code = TTaxToLedgix(job.returnPath.c_str(), job.outputPath.c_str(), job.password,
                                job.hostLibrary.c_str());
  }
  if (review != nullptr) {
    RunReview(job.returnPath, job.password, *review);
    // Has to come after RunReview has filled the review and before the report is written from it.
    if (outcome.code != kResultOk) review->code = outcome.code;  // the report tells what it returned
    std::string error;
    if (!job.reportPath.empty()) {
      if (WriteReviewFile(*review, job.reportPath, error)) {
        outcome.reportLine = "wrote the review report " + job.shownReport;
      } else if (outcome.code != kResultOk) {
        outcome.reportLine = "no report: " + error;
      } else {
        outcome.status = ExitStatus::kOutputFailed;
        outcome.message = "no report: " + error;
        return outcome;
      }
    }
  }
  if (outcome.code != kResultOk) {
    outcome.status = DescribeResult(outcome.code).status;
    outcome.message = ResultLine(outcome.code, job.fileIsProtected, job.password != nullptr);
    return outcome;
  }
  // The reference library writes the output at lxClose, whose result the
  // conversion does not read: a file that was not replaced was not written.
  if (job.referenceHost) {
    const FileStamp after = StampOf(job.outputPath);
    // A file that was there before and is gone now also differs from its old stamp, so absence
    // needs a test of its own.
    if (!after.exists || after == before) {
      outcome.status = ExitStatus::kOutputFailed;
      outcome.message = "the conversion ran, but the form-writing library could not write " +
                        job.shownOutput + "; check the folder's free space and permissions";
      return outcome;
    }
  }
  outcome.message =
      "converted " + job.returnPath + " into " + job.shownOutput + " through " + job.hostLibrary;
  return outcome;
}

}  // namespace lx::cli
