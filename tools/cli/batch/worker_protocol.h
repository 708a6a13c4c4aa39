// What `lximport batch` and its workers say to each other, one frame each
// (batch_pipe.h): a request to convert one return, the reply that tells how it
// went, and, at a worker's start, before it reads a request, that it is
// ready. Until it says so the batch counts it as still starting, and starts no
// other worker. Each message is encoded and decoded here alone; a frame that
// is not exactly one of them decodes to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch_pipe.h"
#include "conversion_summary.h"
#include "exit_status.h"

namespace lx::cli {

struct WorkerRequest {
  // Which password comes with the request.
  enum class Password : uint8_t {
    kNone,
    kOwn,     // the return's own entry: given whether or not it is protected
    kFolder,  // its folder's or the default entry: given to a protected return only
  };
  // Decoded, each text is a view into the frame, followed there by a zero
  // byte: the password stays in the frame's buffer, which is wiped.
  std::string_view returnPath;
  std::string_view stagedOutput;  // where the worker writes the output
  std::string_view shownOutput;   // the output as messages name it
  std::string_view stagedReport;  // empty: no report
  std::string_view shownReport;   // empty exactly when stagedReport is
  std::string_view hostLibrary;
  bool referenceHost = false;   // the bundled library
  bool passwordsFile = false;   // the batch has one: its failures are worded by it
  std::string_view passwordEntry;  // the key of the return's entry in it; empty: none
  Password password = Password::kNone;
  std::string_view passwordText;  // empty unless a password is given (and then maybe empty too)
};

struct WorkerReply {
  uint16_t code = 0;  // what the conversion returned
  ExitStatus status = ExitStatus::kOk;
  std::string message;
  bool passwordGiven = false;  // the conversion was given the request's password
  std::optional<ValueTotals> totals;  // exactly for a conversion that returned 0
};

// Each replaces the frame's contents.
void EncodeRequest(const WorkerRequest& request, PipeFrame& frame);
void EncodeReply(const WorkerReply& reply, PipeFrame& frame);
void EncodeReady(PipeFrame& frame);

// False, leaving the message as it was, unless the frame holds exactly one
// such message: its number of fields, flags and numbers each in their range.
bool DecodeRequest(const PipeFrame& frame, WorkerRequest& request);
bool DecodeReply(const PipeFrame& frame, WorkerReply& reply);
bool DecodeReady(const PipeFrame& frame);

}  // namespace lx::cli
