// The messages between lximport batch and its workers: each comes back from
// its frame as it was sent, through a real pipe, and a frame that is not
// exactly one of them is refused without touching what it was read into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "worker_protocol.h"

namespace lx::cli {
namespace {

// The frame as the other end of a pipe reads it.
void ThroughPipe(const PipeFrame& sent, PipeFrame& received) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_TRUE(sent.Write(ByteStream::Borrowed(ends[1])));
  ::close(ends[1]);
  ASSERT_TRUE(received.Read(ByteStream::Borrowed(ends[0])));
  ::close(ends[0]);
}

WorkerRequest SomeRequest() {
  WorkerRequest request;
  request.returnPath = "clients/Jos\xC3\xA9/a.ret";
  request.stagedOutput = "out/.staging/w0/output.json";
  request.shownOutput = "out/clients/Jos\xC3\xA9/a.json";
  request.stagedReport = "out/.staging/w0/report.html";
  request.shownReport = "out/clients/Jos\xC3\xA9/a.report.html";
  request.hostLibrary = "/usr/lib/lximport/liblxform.so";
  request.referenceHost = true;
  request.passwordsFile = true;
  request.passwordEntry = "clients/";
  request.password = WorkerRequest::Password::kFolder;
  request.passwordText = std::string_view("pass\0word \"1\"", 13);
  return request;
}

void ExpectSame(const WorkerRequest& got, const WorkerRequest& sent) {
  EXPECT_EQ(got.returnPath, sent.returnPath);
  EXPECT_EQ(got.stagedOutput, sent.stagedOutput);
  EXPECT_EQ(got.shownOutput, sent.shownOutput);
  EXPECT_EQ(got.stagedReport, sent.stagedReport);
  EXPECT_EQ(got.shownReport, sent.shownReport);
  EXPECT_EQ(got.hostLibrary, sent.hostLibrary);
  EXPECT_EQ(got.referenceHost, sent.referenceHost);
  EXPECT_EQ(got.passwordsFile, sent.passwordsFile);
  EXPECT_EQ(got.passwordEntry, sent.passwordEntry);
  EXPECT_EQ(got.password, sent.password);
  EXPECT_EQ(got.passwordText, sent.passwordText);
}

TEST(WorkerProtocolTest, RequestsComeBackAsSent) {
  std::vector<WorkerRequest> requests(4, SomeRequest());
  requests[1].password = WorkerRequest::Password::kOwn;
  requests[1].passwordText = "";  // an empty password is a password
  requests[2].password = WorkerRequest::Password::kNone;
  requests[2].passwordText = "";
  requests[2].passwordEntry = "";
  requests[3].stagedReport = requests[3].shownReport = "";  // no report
  requests[3].referenceHost = requests[3].passwordsFile = false;
  for (size_t i = 0; i < requests.size(); ++i) {
    PipeFrame sent;
    EncodeRequest(requests[i], sent);
    PipeFrame received;
    ThroughPipe(sent, received);
    WorkerRequest got;
    ASSERT_TRUE(DecodeRequest(received, got)) << i;
    ExpectSame(got, requests[i]);
    // The password is passed on as a C string, from the frame itself.
    EXPECT_EQ(got.passwordText.data()[got.passwordText.size()], '\0') << i;
    WorkerReply notReply;
    EXPECT_FALSE(DecodeReply(received, notReply)) << i;
    EXPECT_FALSE(DecodeReady(received)) << i;
  }
}

TEST(WorkerProtocolTest, APasswordTravelsOnlyWithItsKind) {
  WorkerRequest request = SomeRequest();
  request.password = WorkerRequest::Password::kNone;
  PipeFrame frame;
  EncodeRequest(request, frame);
  WorkerRequest got;
  ASSERT_TRUE(DecodeRequest(frame, got));
  EXPECT_EQ(got.password, WorkerRequest::Password::kNone);
  EXPECT_TRUE(got.passwordText.empty());
}

TEST(WorkerProtocolTest, RepliesComeBackAsSent) {
  std::vector<WorkerReply> replies(3);
  replies[0] = {0, ExitStatus::kPartial, "converted in part: ...", true, ValueTotals{120, 80, 7, 3, 30, 2147483647}};
  replies[1] = {0xFFFA, ExitStatus::kBadPassword, "the password of the passwords file's entry \"*\" is wrong", true,
                std::nullopt};
  replies[2] = {0, ExitStatus::kOk, "", false, ValueTotals{}};
  for (const WorkerReply& sent : replies) {
    PipeFrame frame;
    EncodeReply(sent, frame);
    PipeFrame received;
    ThroughPipe(frame, received);
    WorkerReply got;
    ASSERT_TRUE(DecodeReply(received, got)) << sent.message;
    EXPECT_EQ(got.code, sent.code);
    EXPECT_EQ(got.status, sent.status);
    EXPECT_EQ(got.message, sent.message);
    EXPECT_EQ(got.passwordGiven, sent.passwordGiven);
    ASSERT_EQ(got.totals.has_value(), sent.totals.has_value());
    if (sent.totals) {
      EXPECT_EQ(got.totals->values, sent.totals->values);
      EXPECT_EQ(got.totals->written, sent.totals->written);
      EXPECT_EQ(got.totals->consulted, sent.totals->consulted);
      EXPECT_EQ(got.totals->selection, sent.totals->selection);
      EXPECT_EQ(got.totals->notRead, sent.totals->notRead);
      EXPECT_EQ(got.totals->nothingToEnter, sent.totals->nothingToEnter);
    }
  }
}

TEST(WorkerProtocolTest, ReadyIsItsOwnMessage) {
  PipeFrame frame;
  EncodeReady(frame);
  EXPECT_TRUE(DecodeReady(frame));
  WorkerRequest request;
  WorkerReply reply;
  EXPECT_FALSE(DecodeRequest(frame, request));
  EXPECT_FALSE(DecodeReply(frame, reply));
  for (const std::vector<std::string_view>& fields :
       std::vector<std::vector<std::string_view>>{{}, {"Ready"}, {"ready", ""}, {"0", "0", "", "0", "0 0 0 0 0 0"}}) {
    frame.Set(fields);
    EXPECT_FALSE(DecodeReady(frame)) << fields.size();
  }
}

// The fields of a request as the encoder lays them out, with one changed.
std::vector<std::string> RequestFields(size_t field, std::string_view value) {
  PipeFrame frame;
  EncodeRequest(SomeRequest(), frame);
  std::vector<std::string> fields(frame.fields().begin(), frame.fields().end());
  if (field < fields.size()) fields[field] = value;
  return fields;
}

std::vector<std::string> ReplyFields(size_t field, std::string_view value) {
  PipeFrame frame;
  EncodeReply({0, ExitStatus::kOk, "converted", false, ValueTotals{1, 2, 3, 4, 5, 6}}, frame);
  std::vector<std::string> fields(frame.fields().begin(), frame.fields().end());
  if (field < fields.size()) fields[field] = value;
  return fields;
}

void SetFrame(PipeFrame& frame, const std::vector<std::string>& fields) {
  const std::vector<std::string_view> views(fields.begin(), fields.end());
  frame.Set(views);
}

TEST(WorkerProtocolTest, MalformedRequestsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> fields;
  };
  std::vector<std::string> shortOne = RequestFields(99, "");
  shortOne.pop_back();
  std::vector<std::string> longOne = RequestFields(99, "");
  longOne.push_back("");
  const Case cases[] = {
      {"a field short", shortOne},
      {"a field over", longOne},
      {"no return", RequestFields(0, "")},
      {"no staged output", RequestFields(1, "")},
      {"no output to show", RequestFields(2, "")},
      {"a staged report without its name", RequestFields(4, "")},
      {"a report's name without the staged one", RequestFields(3, "")},
      {"no host library", RequestFields(5, "")},
      {"a flag that is neither 0 nor 1", RequestFields(6, "yes")},
      {"a second flag that is empty", RequestFields(7, "")},
      {"an unknown kind of password", RequestFields(9, "3")},
      {"a kind of password spelled out", RequestFields(9, "01")},
      {"a password without its kind", RequestFields(9, "0")},
  };
  for (const Case& c : cases) {
    PipeFrame frame;
    SetFrame(frame, c.fields);
    WorkerRequest request;
    request.returnPath = "as it was";
    EXPECT_FALSE(DecodeRequest(frame, request)) << c.what;
    EXPECT_EQ(request.returnPath, "as it was") << c.what;
  }
}

TEST(WorkerProtocolTest, MalformedRepliesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> fields;
  };
  std::vector<std::string> shortOne = ReplyFields(99, "");
  shortOne.pop_back();
  const Case cases[] = {
      {"a field short", shortOne},
      {"an empty code", ReplyFields(0, "")},
      {"a code over 16 bits", ReplyFields(0, "65536")},
      {"a negative code", ReplyFields(0, "-1")},
      {"a code in hexadecimal", ReplyFields(0, "0xFFFA")},
      {"a code with a sign", ReplyFields(0, "+0")},
      {"a status no command gives", ReplyFields(1, "7")},
      {"a status with a space", ReplyFields(1, "0 ")},
      {"a password flag that is neither 0 nor 1", ReplyFields(3, "true")},
      {"a conversion that returned 0 without totals", ReplyFields(4, "")},
      {"a failed conversion with totals", [] {
         std::vector<std::string> fields = ReplyFields(0, "65535");
         fields[1] = "10";
         return fields;
       }()},
      {"five totals", ReplyFields(4, "1 2 3 4 5")},
      {"seven totals", ReplyFields(4, "1 2 3 4 5 6 7")},
      {"a negative total", ReplyFields(4, "1 2 -3 4 5 6")},
      {"two spaces between totals", ReplyFields(4, "1 2  3 4 5 6")},
      {"a space after the totals", ReplyFields(4, "1 2 3 4 5 6 ")},
      {"a total over 31 bits", ReplyFields(4, "1 2 3 4 5 2147483648")},
      {"a total that is not a number", ReplyFields(4, "1 2 3 4 5 x")},
  };
  for (const Case& c : cases) {
    PipeFrame frame;
    SetFrame(frame, c.fields);
    WorkerReply reply;
    reply.message = "as it was";
    EXPECT_FALSE(DecodeReply(frame, reply)) << c.what;
    EXPECT_EQ(reply.message, "as it was") << c.what;
    EXPECT_FALSE(reply.totals.has_value()) << c.what;
  }
}

}  // namespace
}  // namespace lx::cli
