/*
 * Turns the messages between a batch and its workers into the fields of a frame and back. Both
 * directions index the fields by the same enums, so an encoder and its decoder cannot disagree on
 * the order. Numbers and flags travel as plain text. Each decoder checks the number of fields
 * before it touches one, fills a local message, and assigns it to the caller's only once every
 * check has passed.
 */
#include "worker_protocol.h"

#include <array>
#include <charconv>
#include <system_error>

namespace lx::cli {
namespace {

// The fields of each message, in the order they travel.
enum RequestField {
  // The last name is no field but their number, 11 here; a new field goes before it, and needs a
  // line in both EncodeRequest and DecodeRequest.
  kReturnPath, kStagedOutput, kShownOutput, kStagedReport, kShownReport, kHostLibrary,
  kReference, kPasswordsFile, kPasswordEntry, kPasswordKind, kPassword, kRequestFields
};
enum ReplyField { kReplyCode, kReplyStatus, kReplyMessage, kReplyPasswordGiven, kReplyTotals, kReplyFields };
constexpr std::string_view kReadyWord = "ready";

// The totals' numbers, in the order they travel, a space between each.
constexpr int32_t ValueTotals::*kTotalsFields[] = {&ValueTotals::values,    &ValueTotals::written,
                                                    &ValueTotals::consulted, &ValueTotals::selection,
                                                    &ValueTotals::notRead,   &ValueTotals::nothingToEnter};

// How a password's kind travels: its index here.
constexpr std::string_view kPasswordWords[] = {"0", "1", "2"};
// kFolder is 2, so three words are needed. This relies on kFolder staying the last kind: one added
// after it would index past the words.
static_assert(std::size(kPasswordWords) == static_cast<size_t>(WorkerRequest::Password::kFolder) + 1,
              "a word for each kind of password");

std::string_view Flag(bool on) { return on ? "1" : "0"; }

// Strict, so that an empty field or "01" is refused and not taken for off.
bool ReadFlag(std::string_view text, bool& on) {
  if (text != "0" && text != "1") return false;
  on = text == "1";
  return true;
}

// A decimal number and nothing else.
template <typename Number>
bool Decimal(std::string_view text, Number& number) {
  // from_chars skips no spaces and takes no plus sign. "12x" stops before the end and is refused,
  // and so is "65536" for a 16-bit number, as out of range.
  const char* const end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, number);
  return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

std::string TotalsText(const ValueTotals& totals) {
  std::string text;
  for (const auto field : kTotalsFields) {
    // Only the first number finds the text empty, so six totals travel as, say, "12 10 0 3 1 1",
    // with no space at either end.
    if (!text.empty()) text += ' ';
    text += std::to_string(totals.*field);
  }
  return text;
}

// Every number, none negative, one space between each, nothing else.
bool ReadTotals(std::string_view text, ValueTotals& totals) {
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (const auto field : kTotalsFields) {
    if (field != kTotalsFields[0]) {
      if (at == end || *at != ' ') return false;
      ++at;
    }
    // The fields are signed and from_chars would accept "-1", so the sign is refused first. A
    // second space is refused by from_chars itself, as it is no digit.
    if (at == end || *at == '-') return false;
    const std::from_chars_result read = std::from_chars(at, end, totals.*field);
    if (read.ec != std::errc()) return false;
    at = read.ptr;
  }
  // A seventh number or a trailing space leaves something unread, and the text is refused.
  return at == end;
}

}  // namespace

void EncodeRequest(const WorkerRequest& request, PipeFrame& frame) {
  std::array<std::string_view, kRequestFields> fields;
  fields[kReturnPath] = request.returnPath;
  fields[kStagedOutput] = request.stagedOutput;
  fields[kShownOutput] = request.shownOutput;
  fields[kStagedReport] = request.stagedReport;
  fields[kShownReport] = request.shownReport;
  fields[kHostLibrary] = request.hostLibrary;
  fields[kReference] = Flag(request.referenceHost);
  fields[kPasswordsFile] = Flag(request.passwordsFile);
  fields[kPasswordEntry] = request.passwordEntry;
  fields[kPasswordKind] = kPasswordWords[static_cast<size_t>(request.password)];
  // Text left in a request of kind kNone is not sent; DecodeRequest would refuse the whole frame
  // for it.
  fields[kPassword] = request.password == WorkerRequest::Password::kNone ? std::string_view() : request.passwordText;
  frame.Set(fields);
}

bool DecodeRequest(const PipeFrame& frame, WorkerRequest& request) {
  const std::vector<std::string_view>& fields = frame.fields();
  if (fields.size() != kRequestFields) return false;
  // Its texts are views into the frame, so the frame must outlive the request and keep its
  // contents while they are used.
  WorkerRequest read;
  read.returnPath = fields[kReturnPath];
  read.stagedOutput = fields[kStagedOutput];
  read.shownOutput = fields[kShownOutput];
  read.stagedReport = fields[kStagedReport];
  read.shownReport = fields[kShownReport];
  read.hostLibrary = fields[kHostLibrary];
  read.passwordEntry = fields[kPasswordEntry];
  read.passwordText = fields[kPassword];
  // A report needs both its paths or neither: one without the other is refused.
  if (read.returnPath.empty() || read.stagedOutput.empty() || read.shownOutput.empty() ||
      read.hostLibrary.empty() || read.stagedReport.empty() != read.shownReport.empty()) {
    return false;
  }
  if (!ReadFlag(fields[kReference], read.referenceHost) || !ReadFlag(fields[kPasswordsFile], read.passwordsFile)) {
    return false;
  }
  // Looks the word up instead of converting a number, so "3" or "02" matches nothing and the cast
  // below only sees a kind that exists.
  size_t kind = 0;
  while (kind < std::size(kPasswordWords) && kPasswordWords[kind] != fields[kPasswordKind]) ++kind;
  if (kind == std::size(kPasswordWords)) return false;
  read.password = static_cast<WorkerRequest::Password>(kind);
  // No password travels without its kind.
  if (read.password == WorkerRequest::Password::kNone && !read.passwordText.empty()) return false;
  request = read;
  return true;
}

void EncodeReply(const WorkerReply& reply, PipeFrame& frame) {
  // The fields are only views, so these texts need names that live until Set has been called; a
  // temporary would be gone by then.
  const std::string code = std::to_string(reply.code);
  const std::string status = std::to_string(StatusCode(reply.status));
  const std::string totals = reply.totals ? TotalsText(*reply.totals) : std::string();
  std::array<std::string_view, kReplyFields> fields;
  fields[kReplyCode] = code;
  fields[kReplyStatus] = status;
  fields[kReplyMessage] = reply.message;
  fields[kReplyPasswordGiven] = Flag(reply.passwordGiven);
  fields[kReplyTotals] = totals;
  frame.Set(fields);
}

bool DecodeReply(const PipeFrame& frame, WorkerReply& reply) {
  const std::vector<std::string_view>& fields = frame.fields();
  if (fields.size() != kReplyFields) return false;
  WorkerReply read;
  int status = 0;
  if (!Decimal(fields[kReplyCode], read.code) || !Decimal(fields[kReplyStatus], status)) return false;
  read.status = static_cast<ExitStatus>(status);
  // Only a status the tool knows.
  if (MeaningOf(read.status).empty()) return false;
  if (!ReadFlag(fields[kReplyPasswordGiven], read.passwordGiven)) return false;
  // Totals come exactly with code 0: a success without them is refused, and so is a failure that
  // carries some.
  if (fields[kReplyTotals].empty() != (read.code != 0)) return false;
  // The totals are created in place and filled number by number; if one fails, the half-filled set
  // goes away with read.
  if (read.code == 0 && !ReadTotals(fields[kReplyTotals], read.totals.emplace())) return false;
  read.message = fields[kReplyMessage];
  reply = std::move(read);
  return true;
}

void EncodeReady(PipeFrame& frame) { frame.Set({kReadyWord}); }

// One field holding exactly this word. A request has 11 fields and a reply 5, so neither can pass
// for it.
bool DecodeReady(const PipeFrame& frame) { return frame.fields().size() == 1 && frame.fields()[0] == kReadyWord; }

}  // namespace lx::cli
