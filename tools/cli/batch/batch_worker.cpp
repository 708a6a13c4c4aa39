#include "batch_worker.h"

#include <optional>
#include <string>

#include "batch_password_failure.h"
#include "byte_stream.h"
#include "conversion_outcome.h"
#include "entry/result_codes.h"
#include "return_facts.h"
#include "resident_library.h"
#include "value_counter.h"
#include "worker_process.h"
#include "worker_protocol.h"

namespace lx::cli {
namespace {

// One request's conversion and its reply. The password is passed on from the
// request's frame, never copied.
WorkerReply Convert(const WorkerRequest& request, ResidentLibrary& host) {
  // The return is looked at once: whether it is protected decides its
  // password, and the same facts word a failure.
  const ReturnFacts facts = LookAtReturn(std::string(request.returnPath));
  ConversionJob job;
  job.source = &facts;
  job.outputPath = std::string(request.stagedOutput);
  job.shownOutput = std::string(request.shownOutput);
  job.hostLibrary = std::string(request.hostLibrary);
  job.referenceHost = request.referenceHost;
  job.reportPath = std::string(request.stagedReport);
  job.shownReport = std::string(request.shownReport);
  host.Keep(job.hostLibrary);
  // A folder's or the default password opens its protected returns; an
  // unprotected one must be converted without.
  if (request.password == WorkerRequest::Password::kOwn ||
      (request.password == WorkerRequest::Password::kFolder && facts.isProtected())) {
    job.password = request.passwordText.data();  // followed by its zero byte in the frame
  }
  // The results line's totals come from the same conversion: from its
  // review for a report, else from a counter that keeps only the statuses.
  std::optional<ReviewRun> review;
  ValueCounter counter;
  if (!job.reportPath.empty()) review.emplace();
  ConversionOutcome outcome = RunConversion(job, review ? &*review : nullptr, &counter);

  WorkerReply reply;
  reply.code = outcome.code;
  reply.status = outcome.status;
  reply.passwordGiven = job.password != nullptr;
  reply.message = std::move(outcome.message);
  if (outcome.code == kResultBadPassword && (facts.isProtected() || reply.passwordGiven)) {
    reply.message = BatchPasswordFailure(facts.isProtected(), reply.passwordGiven, request.passwordsFile,
                                         request.passwordEntry);
  }
  if (outcome.code == kResultOk) reply.totals = review ? review->recorder.Totals() : counter.Totals();
  return reply;
}

}  // namespace

int ServeBatchWorker() {
  EndWithParent();
  const ByteStream replies = TakeStandardOutput();
  if (!replies.valid()) return StatusCode(ExitStatus::kFailed);
  const ByteStream requests = ByteStream::StandardInput();

  PipeFrame frame;
  EncodeReady(frame);
  if (!frame.Write(replies)) return StatusCode(ExitStatus::kFailed);
  // The host library stays loaded for the worker's life: each conversion's
  // load by path then costs a reference, not a load.
  ResidentLibrary host;
  while (frame.Read(requests)) {
    WorkerRequest request;
    if (!DecodeRequest(frame, request)) return StatusCode(ExitStatus::kFailed);
    const WorkerReply reply = Convert(request, host);
    frame.Wipe();  // the password with it
    EncodeReply(reply, frame);
    if (!frame.Write(replies)) break;
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace lx::cli
