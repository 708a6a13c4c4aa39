// Running the form schedule: selection by kind, the step's trace text, its
// action, and the two parts joined by the junction row.
#include "convert/schedule.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "decode/record_parser.h"

namespace lx {
namespace {

constexpr std::string_view kDumpPrefix = "Dumping form:";
constexpr std::string_view kBlankTaxpayerText =
    "Dumping form: Create Blank TAXPAYER FORM if SPOUSE form is present";
constexpr std::string_view kScheduleDone = "**** Necessary forms processed ****";

// What the rows of one run remember for the rows after them.
struct RunState {
  bool spouseShortScheduleFound = false;
  const ScheduleRow* firstRow = nullptr;  // numbers the rows for an observer
};

int32_t RowNumber(const RunState& state, const ScheduleRow& row) {
  return static_cast<int32_t>(&row - state.firstRow) + 1;
}

void TraceStep(ConversionContext& ctx, const ScheduleRow& row) {
  if (!row.traceText.empty()) {
    ctx.trace.Text(row.traceText);
    return;
  }
  // "Dumping form:" and the code, composed without allocating.
  std::array<char, kDumpPrefix.size() + kMaxScheduleCode> text{};
  const size_t codeLength = std::min(row.code.size(), kMaxScheduleCode);
  std::memcpy(text.data(), kDumpPrefix.data(), kDumpPrefix.size());
  std::memcpy(text.data() + kDumpPrefix.size(), row.code.data(), codeLength);
  ctx.trace.Text(std::string_view(text.data(), kDumpPrefix.size() + codeLength));
}

int RunAction(ConversionContext& ctx, const ScheduleRow& row, int32_t parentCopy,
              int32_t f8829Copy) {
  if (row.selectOnly()) return 1;
  switch (row.args) {
    case ActionArgs::kNone: return row.plain(ctx);
    case ActionArgs::kParentCopy: return row.withCopy(ctx, parentCopy);
    case ActionArgs::kF8829Copy: return row.withCopy(ctx, f8829Copy);
    case ActionArgs::kBothCopies: return row.homeOffice(ctx, parentCopy, f8829Copy);
    case ActionArgs::kFlag: break;  // the junction runs through RunJunction
  }
  return 0;
}

// The rows 28 and 29 of the short business schedules: select only, with their
// own trace rules.
bool RunShortSchedule(ConversionContext& ctx, const ScheduleRow& row, RunState& state) {
  const bool found = ctx.index.SelectForm(row.code) == 1;
  if (row.role == ShortScheduleRole::kSpouseProbe) {
    if (found) state.spouseShortScheduleFound = true;
    return found;
  }
  if (found) {
    TraceStep(ctx, row);
    return true;
  }
  if (!state.spouseShortScheduleFound) return false;
  ctx.trace.Text(kBlankTaxpayerText);
  return true;
}

// One row. True when a step ran, with its result in *result; a row whose form
// is absent runs no step.
bool RunRow(ConversionContext& ctx, const ScheduleRow& row, RunState& state, int* result) {
  switch (row.kind) {
    case StepKind::kLoad:
      *result = LoadReturnData(ctx.reader, ctx.flags, ctx.forms, ctx.scheduleObserver);
      if (ctx.scheduleObserver != nullptr) ctx.scheduleObserver->StoreLoaded(ctx.forms, ctx.flags);
      return true;
    case StepKind::kOnce:
      if (row.role != ShortScheduleRole::kNone) {
        if (!RunShortSchedule(ctx, row, state)) return false;
        *result = 1;
        return true;
      }
      if (ctx.index.SelectForm(row.code) != 1) return false;
      TraceStep(ctx, row);
      *result = RunAction(ctx, row, 0, 0);
      return true;
    case StepKind::kFirst:
      if (ctx.index.SelectNextInstance(row.code, nullptr, false, nullptr) != 1) return false;
      TraceStep(ctx, row);
      *result = RunAction(ctx, row, 0, 0);
      return true;
    case StepKind::kEach:
    case StepKind::kEachPrefix: {
      const bool prefix = row.kind == StepKind::kEachPrefix;
      bool ran = false;
      int32_t parentCopy = 0;
      int32_t f8829Copy = 0;
      // A failing action ends the row: later instances are not visited.
      while (ctx.index.SelectNextInstance(row.code, &parentCopy, prefix, &f8829Copy) == 1) {
        TraceStep(ctx, row);
        ran = true;
        *result = RunAction(ctx, row, parentCopy, f8829Copy);
        if (*result == 0) break;
      }
      return ran;
    }
    case StepKind::kJunction:
      break;  // run by RunJunction only
  }
  return false;
}

// A part of the schedule: its rows in order until one fails. False at a failure.
bool RunPart(ConversionContext& ctx, std::span<const ScheduleRow> part, RunState& state,
             int* result) {
  for (const ScheduleRow& row : part) {
    if (ctx.scheduleObserver != nullptr) ctx.scheduleObserver->RowStarts(RowNumber(state, row));
    if (RunRow(ctx, row, state, result) && *result == 0) {
      if (ctx.scheduleObserver != nullptr) ctx.scheduleObserver->RowFailed(RowNumber(state, row));
      return false;
    }
  }
  return true;
}

// The junction selects its form only after a first part that ran to its end;
// its action learns whether the form was found.
int RunJunction(ConversionContext& ctx, const ScheduleRow& row, const RunState& state,
                bool select) {
  if (ctx.scheduleObserver != nullptr) ctx.scheduleObserver->RowStarts(RowNumber(state, row));
  const bool found =
      select && ctx.index.SelectNextInstance(row.code, nullptr, false, nullptr) == 1;
  TraceStep(ctx, row);
  const int result = row.junction != nullptr ? row.junction(ctx, found ? 1 : 0) : 1;
  if (result == 0 && ctx.scheduleObserver != nullptr) {
    ctx.scheduleObserver->RowFailed(RowNumber(state, row));
  }
  return result;
}

}  // namespace

int RunFormSchedule(ConversionContext& ctx, std::span<const ScheduleRow> rows) {
  const auto junction = std::find_if(rows.begin(), rows.end(), [](const ScheduleRow& row) {
    return row.kind == StepKind::kJunction;
  });
  const auto junctionAt = static_cast<size_t>(junction - rows.begin());
  RunState state;
  state.firstRow = rows.data();
  int result = 0;
  const bool firstPartDone = RunPart(ctx, rows.first(junctionAt), state, &result);
  if (junction != rows.end()) {
    result = RunJunction(ctx, *junction, state, firstPartDone);
    if (result != 0) RunPart(ctx, rows.subspan(junctionAt + 1), state, &result);
  }
  ctx.trace.Text(kScheduleDone);
  return result;
}

int RunConversion(MemoryReader& reader, DataFlags flags, FormFunctions functions,
                  std::span<const ScheduleRow> rows, TraceHook& trace,
                  ProvenanceObserver* observer) {
  try {
    ConversionContext ctx(reader, flags, functions, trace, observer);
    return RunFormSchedule(ctx, rows) != 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory anywhere in the run fails the conversion; the
    // context, and everything built from the body, is released on the way out.
    return 0;
  }
}

}  // namespace lx
