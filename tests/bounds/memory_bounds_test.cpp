// The heap a conversion takes grows at most by a fixed multiple of the body
// size. Measured with this program's own operator new over the whole
// conversion (head check, parse, every selection of the schedule, every
// converter, a host that keeps nothing), for returns with the largest legal
// counts: every form of the schedule with the largest tables a block holds,
// and a table expanded again and again from one record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/schedule.h"
#include "crafted_bodies.h"
#include "forms/form_schedule.h"
#include "heap_counter.h"
#include "quiet_host.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "seed_returns.h"
#include "writer/return_description.h"

namespace lx::bounds {
namespace {

// The bound: a tree of records carries at most one block of 65535 bytes per
// 20 bytes of body or so (a directory offset and the tag, count, blob fields
// and end byte of a field table record, around a 5-byte stream that expands
// to the largest table: 3277 times its record), and a selection works on one
// form's tables at a time: 4096 times the body, and a fixed allowance.
constexpr double kMaxHeapMultiple = 4096.0;
// What any conversion may take whatever its body: the schedule, the kept
// values and one selection of the largest tables.
constexpr std::size_t kHeapAllowance = std::size_t{16} << 20;

// The largest tables a block holds: whole entries up to 65535 bytes.
constexpr uint32_t kLargestValueCount = 65535 / 16;  // 4095 value entries
constexpr uint32_t kLargestNameCount = 65535 / 10;   // 6553 names
constexpr uint32_t kLargestEmptyTexts = 65535 / 3;   // an id and a NUL each
// Field tables in the crafted bodies: enough that the body dwarfs its head.
constexpr uint32_t kCraftedTables = 256;
// Entries naming one shared table: enough that their copies pass the
// allowance as well as the bound.
constexpr uint32_t kSharedEntries = 4096;

struct Measure {
  std::size_t bodySize = 0;
  std::size_t peakHeap = 0;
  double seconds = 0.0;
  int result = 0;
  double multiple() const { return static_cast<double>(peakHeap) / static_cast<double>(bodySize); }
};

Measure MeasureConversion(const std::vector<uint8_t>& body) {
  Measure m;
  m.bodySize = body.size();
  const std::size_t before = HeapLive();
  ResetHeapPeak();
  const auto start = std::chrono::steady_clock::now();
  {
    MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
    DataFlags flags;
    if (CheckReturnHeader(reader, flags.order, flags.layout) == 1) {
      m.result = RunConversion(reader, flags, QuietHost(), FormSchedule(), SilentTrace());
    }
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakHeap = HeapPeak() - before;
  EXPECT_EQ(HeapLive(), before) << "the conversion kept heap after it returned";
  return m;
}

void Print(const char* what, const Measure& m) {
  std::printf("memory: %s: body %zu bytes, peak heap %zu bytes (%.1f x the body), %.3f s\n", what,
              m.bodySize, m.peakHeap, m.multiple(), m.seconds);
}

void ExpectWithinBound(const Measure& m) {
  EXPECT_LE(static_cast<double>(m.peakHeap),
            kMaxHeapMultiple * static_cast<double>(m.bodySize) + kHeapAllowance)
      << m.peakHeap << " bytes of heap for a body of " << m.bodySize;
}

// A form with the largest tables, every entry alike so that each block
// compresses to a few hundred bytes: the most heap per byte of body.
FormDescription LargestForm(const std::string& code) {
  FormDescription form;
  form.code = code;
  form.names.emplace(kLargestNameCount, std::pair<std::string, uint16_t>("NAME    ", 1));
  form.values.emplace(kLargestValueCount, ValueEntryDescription{.field = 1, .copy = 0, .value = 7});
  form.texts.emplace(kLargestEmptyTexts, std::pair<uint16_t, std::string>(1, std::string()));
  return form;
}

TEST(MemoryBounds, LargestTablesOnEveryScheduledForm) {
  ReturnDescription description;
  for (const std::string& code : seeds::ScheduleCodes()) description.forms.push_back(LargestForm(code));
  const std::vector<uint8_t> body = BuildReturnBody(description);
  ASSERT_FALSE(body.empty());
  const Measure m = MeasureConversion(body);
  Print("the largest tables on every scheduled form", m);
  EXPECT_EQ(m.result, 1);
  ExpectWithinBound(m);
}

TEST(MemoryBounds, LargestTablesFromTheShortestRecords) {
  const Measure m = MeasureConversion(SmallestTablesBody(kCraftedTables));
  Print("field tables of the largest name table from 5-byte streams", m);
  EXPECT_EQ(m.result, 1);
  ExpectWithinBound(m);
}

// A table that would be expanded and kept again for every entry naming its
// record: 4 bytes of body for each 65535-byte copy, four times the bound. The
// parser enters each record once, so the second entry fails the parse.
TEST(MemoryBounds, OneTableNamedByManyEntries) {
  const Measure m = MeasureConversion(SharedTableBody(kSharedEntries));
  Print("one field table of the largest name table named by every entry", m);
  ExpectWithinBound(m);
}

}  // namespace
}  // namespace lx::bounds
