// The form schedule: a fixed list of source form codes visited in a fixed
// order, each selected once or instance by instance and handed to its action.
//
// The rows fall into two parts around the junction row: a failing step in the
// first part ends that part and the junction runs without selecting its form;
// a failing junction or step of the second part ends the schedule with 0.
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

// The actions a row may run. Which argument is passed follows from args.
using PlainAction = int (*)(ConversionContext&);
using ParentAction = int (*)(ConversionContext&, int32_t parentCopyNumber);
using HomeOfficeAction = int (*)(ConversionContext&, int32_t parentCopyNumber,
                                 int32_t f8829CopyNumber);
using JunctionAction = int (*)(ConversionContext&, int32_t found);

// kNone: a plain action, or none at all for a select-only row. kParentCopy and
// kF8829Copy pass one copy number to a ParentAction, kBothCopies both to a
// HomeOfficeAction, kFlag whether the junction found its form.
enum class ActionArgs : uint8_t { kNone, kParentCopy, kF8829Copy, kBothCopies, kFlag };

// The short business schedules of the spouse and the taxpayer: when only the
// spouse's form is present, the taxpayer's row still traces that a blank
// taxpayer form is to be made, and counts as a successful step.
enum class ShortScheduleRole : uint8_t {
  kNone,
  kSpouseProbe,    // select only, silent; remembers whether the spouse's form was found
  kTaxpayer,       // select only; the blank-form trace when only the spouse's was found
};

struct ScheduleRow {
  std::string_view code;
  StepKind kind;
  std::string_view traceText;  // empty: "Dumping form:" followed by the code
  ActionArgs args = ActionArgs::kNone;
  // At most one of these is set, as args says; none for a select-only row.
  PlainAction plain = nullptr;
  ParentAction withCopy = nullptr;
  HomeOfficeAction homeOffice = nullptr;
  JunctionAction junction = nullptr;
  ShortScheduleRole role = ShortScheduleRole::kNone;

  constexpr bool selectOnly() const {
    return plain == nullptr && withCopy == nullptr && homeOffice == nullptr &&
           junction == nullptr;
  }
};

// Whether the row selects forms of this code: its own code, and for a prefix
// row every code that begins with it. The load row names no code.
constexpr bool RowTakes(const ScheduleRow& row, std::string_view code) {
  if (row.kind == StepKind::kLoad) return false;
  return row.kind == StepKind::kEachPrefix ? code.starts_with(row.code) : code == row.code;
}

// The longest form code a row may name: the trace text "Dumping form:" and
// the code are composed in a fixed buffer of the schedule's own.
inline constexpr size_t kMaxScheduleCode = 16;

// Rows read like the schedule's own table: kind, code, action, trace text.
namespace steps {

constexpr ScheduleRow Load() { return {.code = {}, .kind = StepKind::kLoad, .traceText = {}}; }
constexpr ScheduleRow Once(std::string_view code, PlainAction action,
                           std::string_view trace = {}) {
  return {.code = code, .kind = StepKind::kOnce, .traceText = trace, .plain = action};
}
constexpr ScheduleRow First(std::string_view code, PlainAction action,
                            std::string_view trace = {}) {
  return {.code = code, .kind = StepKind::kFirst, .traceText = trace, .plain = action};
}
constexpr ScheduleRow Each(std::string_view code, PlainAction action) {
  return {.code = code, .kind = StepKind::kEach, .traceText = {}, .plain = action};
}
constexpr ScheduleRow EachWithParent(std::string_view code, ParentAction action) {
  return {.code = code, .kind = StepKind::kEach, .traceText = {},
          .args = ActionArgs::kParentCopy, .withCopy = action};
}
constexpr ScheduleRow EachPrefixWithParent(std::string_view code, ParentAction action) {
  return {.code = code, .kind = StepKind::kEachPrefix, .traceText = {},
          .args = ActionArgs::kParentCopy, .withCopy = action};
}
constexpr ScheduleRow EachWithF8829(std::string_view code, ParentAction action) {
  return {.code = code, .kind = StepKind::kEach, .traceText = {},
          .args = ActionArgs::kF8829Copy, .withCopy = action};
}
constexpr ScheduleRow EachWithBoth(std::string_view code, HomeOfficeAction action) {
  return {.code = code, .kind = StepKind::kEach, .traceText = {},
          .args = ActionArgs::kBothCopies, .homeOffice = action};
}
constexpr ScheduleRow SelectOnce(std::string_view code, std::string_view trace = {},
                                 ShortScheduleRole role = ShortScheduleRole::kNone) {
  return {.code = code, .kind = StepKind::kOnce, .traceText = trace, .role = role};
}
constexpr ScheduleRow SelectFirst(std::string_view code) {
  return {.code = code, .kind = StepKind::kFirst, .traceText = {}};
}
constexpr ScheduleRow SelectEach(std::string_view code) {
  return {.code = code, .kind = StepKind::kEach, .traceText = {}};
}
constexpr ScheduleRow Junction(std::string_view code, JunctionAction action) {
  return {.code = code, .kind = StepKind::kJunction, .traceText = {}, .args = ActionArgs::kFlag,
          .junction = action};
}

}  // namespace steps

// Runs the schedule's rows over the context and traces its end; the result of
// the last step run, 0 when the junction or a later step failed.
int RunFormSchedule(ConversionContext& ctx, std::span<const ScheduleRow> rows);

// Builds the context, runs the schedule, releases the context. 1 when the
// schedule's result is nonzero; 0 also when memory runs out on the way. The
// observer, when given, is told where every value went.
int RunConversion(MemoryReader& reader, DataFlags flags, FormFunctions functions,
                  std::span<const ScheduleRow> rows, TraceHook& trace,
                  ProvenanceObserver* observer = nullptr);

}  // namespace lx
