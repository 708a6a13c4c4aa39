// The batch's wait for its workers' replies, with stand-in workers
// (reply_writer) that reply when and how a test says: many at once, late,
// larger than anything read ahead, cut short by a crash, or never.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reply_pattern.h"
#include "worker_process.h"

namespace lx::cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Writer {
  int delayMs;
  size_t bytes;
  const char* ending;  // "wait", "die" or "hang"
};

void StartWriter(WorkerProcess& process, unsigned seed, const Writer& writer) {
  const std::vector<std::string> arguments = {"reply_writer", std::to_string(seed), std::to_string(writer.delayMs),
                                              std::to_string(writer.bytes), writer.ending};
  std::string error;
  ASSERT_TRUE(process.Start(LX_REPLY_WRITER, arguments, error)) << error;
}

// Reads bytes of seed's pattern; where the first wrong byte is, when one is.
std::string ReadReply(const ByteStream& stream, unsigned seed, size_t bytes) {
  std::string reply(bytes, '\0');
  if (!stream.ReadExactly(reply.data(), bytes)) return "the reply came up short";
  for (size_t at = 0; at < bytes; ++at) {
    if (reply[at] != test::ReplyByte(seed, at)) return "a wrong byte at " + std::to_string(at);
  }
  return "";
}

TEST(WorkerWait, EveryReplyArrivesWholeWhileManyWorkersAreWaitedOnAtOnce) {
  // More workers than one wait on the system's handles can take, replying
  // at different times, some with more than a read ahead holds; and one that
  // never replies, waited on throughout.
  constexpr Writer kKinds[] = {
      {0, 1, "wait"}, {40, 300, "wait"}, {5, 100000, "wait"}, {80, 4096, "wait"}, {20, 4097, "wait"},
  };
  constexpr size_t kRepliers = 66;
  std::vector<WorkerProcess> workers(kRepliers + 1);
  for (size_t i = 0; i < kRepliers; ++i) StartWriter(workers[i], static_cast<unsigned>(i), kKinds[i % 5]);
  WorkerProcess& silent = workers[kRepliers];
  StartWriter(silent, 999, {0, 0, "hang"});
  ASSERT_FALSE(HasFatalFailure());

  std::vector<bool> replied(kRepliers, false);
  size_t left = kRepliers;
  std::vector<const ByteStream*> polled;
  std::vector<size_t> polledWorkers;
  std::vector<bool> ready;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (left > 0) {
    ASSERT_LT(Clock::now(), deadline) << left << " workers never replied";
    polled.clear();
    polledWorkers.clear();
    for (size_t i = 0; i <= kRepliers; ++i) {
      if (i < kRepliers && replied[i]) continue;
      polled.push_back(&workers[i].output());
      polledWorkers.push_back(i);
    }
    if (!WaitReadable(polled, milliseconds(5000), ready)) continue;
    for (size_t p = 0; p < polled.size(); ++p) {
      if (!ready[p]) continue;
      const size_t i = polledWorkers[p];
      ASSERT_LT(i, kRepliers) << "the worker that sent nothing was ready";
      EXPECT_EQ(ReadReply(workers[i].output(), static_cast<unsigned>(i), kKinds[i % 5].bytes), "")
          << "worker " << i;
      replied[i] = true;
      --left;
    }
  }

  // Alone, the silent one makes the wait last its whole time, and is still
  // killed while a read waits on it.
  const ByteStream* alone[] = {&silent.output()};
  const auto before = Clock::now();
  EXPECT_FALSE(WaitReadable(alone, milliseconds(300), ready));
  EXPECT_GE(Clock::now() - before, milliseconds(250));
  EXPECT_EQ(silent.End(true).kind, ProcessEnd::Kind::kKilled);
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(30));
  for (size_t i = 0; i < kRepliers; ++i) {
    const ProcessEnd end = workers[i].End(false);
    EXPECT_EQ(end.kind, ProcessEnd::Kind::kExited) << "worker " << i;
    EXPECT_EQ(end.number, 0) << "worker " << i;
  }
}

TEST(WorkerWait, AWorkerThatDiesInTheMiddleOfAReplyIsReadyAndItsReplyComesUpShort) {
  for (const size_t sent : {size_t{0}, size_t{10}, size_t{5000}}) {
    SCOPED_TRACE("sent " + std::to_string(sent));
    WorkerProcess worker;
    StartWriter(worker, 7, {10, sent, "die"});
    ASSERT_FALSE(HasFatalFailure());
    const ByteStream* streams[] = {&worker.output()};
    std::vector<bool> ready;
    ASSERT_TRUE(WaitReadable(streams, milliseconds(60000), ready));
    EXPECT_TRUE(ready[0]);
    // What it sent before it died, and then the end.
    EXPECT_EQ(ReadReply(worker.output(), 7, sent), "");
    char more = 0;
    std::string error;
    EXPECT_EQ(worker.output().ReadSome(&more, 1, error), 0) << error;
    const ProcessEnd end = worker.End(false);
    EXPECT_EQ(end.kind, ProcessEnd::Kind::kExited);
    EXPECT_EQ(end.number, 3);
  }
}

}  // namespace
}  // namespace lx::cli
