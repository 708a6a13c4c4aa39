// The deepest nesting of records the parser accepts fits the stack of a host
// thread (1 MiB, the Windows default) with room to spare: it is found by
// search, then parsed and converted on a thread with a 1 MiB stack and on one
// with a quarter of that; a body one level deeper, and one far deeper, fail
// cleanly on the same stack. Natively the peak stack use is measured.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/schedule.h"
#include "crafted_bodies.h"
#include "decode/form_list.h"
#include "decode/record_parser.h"
#include "forms/form_schedule.h"
#include "quiet_host.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "stack_thread.h"

namespace lx::bounds {
namespace {

// The stack of a host thread: the Windows default reservation.
constexpr std::size_t kHostStack = std::size_t{1} << 20;
// Room to spare: the deepest parse must also fit a quarter of it.
constexpr std::size_t kSpareStack = kHostStack / 4;
// Real returns nest a handful of records; the parser must accept far more.
constexpr uint32_t kMinAcceptedDepth = 32;
// Deeper than any bound a parser could mean to allow; the search stops here.
constexpr uint32_t kFarTooDeep = 100000;

int Load(const std::vector<uint8_t>& body) {
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  FormList forms;
  return LoadReturnData(reader, DataFlags{}, forms);
}

// The head check, then the whole conversion as the entry point runs it.
int Convert(const std::vector<uint8_t>& body) {
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  DataFlags flags;
  if (CheckReturnHeader(reader, flags.order, flags.layout) != 1) return -1;
  return RunConversion(reader, flags, QuietHost(), FormSchedule(), SilentTrace());
}

// The largest chain that parses: acceptance falls from 1 to 0 once as the
// chain grows, so a binary search finds it.
uint32_t DeepestAccepted() {
  if (Load(NestedChainBody(kFarTooDeep)) == 1) return kFarTooDeep;
  uint32_t good = 0;
  uint32_t bad = kFarTooDeep;
  while (bad - good > 1) {
    const uint32_t mid = good + (bad - good) / 2;
    (Load(NestedChainBody(mid)) == 1 ? good : bad) = mid;
  }
  return good;
}

struct DepthFindings {
  uint32_t deepest = 0;
  int deepestParse = 0;
  int deepestConversion = 0;
  int oneDeeper = 1;
  int farDeeper = 1;
};

TEST(StackBounds, DeepestNestingFitsAHostThreadStack) {
  DepthFindings found;
  const StackRun search = RunOnStack(kHostStack, [&found] {
    found.deepest = DeepestAccepted();
    found.oneDeeper = Load(NestedChainBody(found.deepest + 1));
    found.farDeeper = Load(NestedChainBody(kFarTooDeep));
  });
  ASSERT_TRUE(search.ran);
  EXPECT_GE(found.deepest, kMinAcceptedDepth);
  EXPECT_LT(found.deepest, kFarTooDeep) << "no bound on nesting";
  EXPECT_EQ(found.oneDeeper, 0);
  EXPECT_EQ(found.farDeeper, 0);

  const std::vector<uint8_t> deepest = NestedChainBody(found.deepest);
  for (const std::size_t stack : {kHostStack, kSpareStack}) {
    const StackRun run = RunOnStack(stack, [&] {
      found.deepestParse = Load(deepest);
      found.deepestConversion = Convert(deepest);
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(found.deepestParse, 1) << stack << "-byte stack";
    EXPECT_EQ(found.deepestConversion, 1) << stack << "-byte stack";
    if (run.stackUsed) {
      std::printf("stack: deepest nesting accepted %u records below the top directory; "
                  "its conversion used %zu bytes of a %zu-byte stack\n",
                  found.deepest, *run.stackUsed, stack);
      EXPECT_LT(*run.stackUsed, kSpareStack);
    } else {
      std::printf("stack: deepest nesting accepted %u records below the top directory; "
                  "parsed and converted on a %zu-byte stack\n",
                  found.deepest, stack);
    }
  }
}

}  // namespace
}  // namespace lx::bounds
