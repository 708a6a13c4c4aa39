// The form schedule: a fixed list of source form codes visited in a fixed
// order, each selected once or instance by instance and handed to its action.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/context.h"
#include "returnfile/memory_reader.h"
#include "target/target_api.h"

namespace lx {

enum class StepKind : uint8_t {
  kLoad,            // row 1: parse the whole body
  kOnce,            // SelectForm
  kFirst,           // SelectNextInstance once
  kEach,            // SelectNextInstance until it returns 0
  kEachPrefix,      // the same with the prefix flag
  kJunction,        // the itemized-deduction carryover step between the two parts
};

// The actions a row may run. Which argument is passed follows from the kind.
using PlainAction = int (*)(ConversionContext&);
using ParentAction = int (*)(ConversionContext&, int32_t parentCopyNumber);
using HomeOfficeAction = int (*)(ConversionContext&, int32_t parentCopyNumber,
                                 int32_t f8829CopyNumber);
using JunctionAction = int (*)(ConversionContext&, int32_t found);

enum class ActionArgs : uint8_t { kNone, kParentCopy, kF8829Copy, kBothCopies, kFlag };

struct ScheduleRow {
  std::string_view code;
  StepKind kind;
  std::string_view traceText;  // empty: "Dumping form:" and the code; see kSilent
  ActionArgs args;
  // Exactly one of these is set, by args; none for a select-only row.
  PlainAction plain = nullptr;
  ParentAction withCopy = nullptr;
  HomeOfficeAction homeOffice = nullptr;
  JunctionAction junction = nullptr;
};

// Runs the schedule's rows over the context; the result of the last step run.
int RunFormSchedule(ConversionContext& ctx, std::span<const ScheduleRow> rows);

// Builds the context, runs the schedule, releases the context. 1 when the
// schedule's result is nonzero.
int RunConversion(MemoryReader& reader, DataFlags flags, FormFunctions functions,
                  std::span<const ScheduleRow> rows, TraceHook& trace);

}  // namespace lx
