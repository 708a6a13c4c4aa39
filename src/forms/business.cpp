// The business profit-or-loss schedule, target form 7: the parent of the
// business assets and vehicles converted after it.
#include "convert/field_io.h"
#include "convert/mapping.h"
#include "forms/converter_rows.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

using enum Writer;
using enum TargetCopy;

constexpr int32_t kBusinessForm = 7;

constexpr Row kBusinessRows[] = {
    {kCopyCheck, "OWNS    ", 0, 553, kNext, 0},
    {kCopyText, "A       ", 0, 543, kNext, 0},
    {kCopyText, "B       ", 0, 542, kNext, 0},
    {kCopyText, "C       ", 0, 544, kNext, 0},
    {kCopyText, "D       ", 0, 546, kNext, 0},
    {kCopyText, "EA      ", 0, 540, kNext, 0},
    {kCopyText, "EB      ", 0, 541, kNext, 0},
    {kCopyCheck, "F1      ", 0, 545, kNext, 0},
    {kCopyCheck, "F2      ", 0, 539, kNext, 0},
    {kCopyCheck, "F3      ", 0, 549, kNext, 0},
    {kCopyText, "FD      ", 0, 550, kNext, 0},
    {kCopyCheck, "GIY     ", 0, 548, kNext, 0},
    {kCopyCheck, "GIN     ", 0, 547, kNext, 0},
    {kCopyCheck, "L33A    ", 0, 551, kNext, 0},
    {kCopyCheck, "L33B    ", 0, 552, kNext, 0},
    {kCopyCheck, "L33C    ", 0, 554, kNext, 0},
    {kCopyNumber, "L41     ", 0, 565, kNext, 1},
    {kCopyNumber, "CFOSUSP ", 0, 566, kNext, 1},
    {kCopyNumber, "CFOASUS ", 0, 567, kNext, 1},
};
static_assert(ValidRows(kBusinessRows) && DistinctLines(kBusinessRows));

}  // namespace

// A schedule whose "CEZX    " holds a nonzero value is passed over: nothing
// written, the counter unchanged, success.
int ConvertFSCHC(ConversionContext& ctx) {
  StoredValue shortSchedule;
  if (LookupStored(ctx, "CEZX    ", shortSchedule, 0) == 0) return 0;
  if (shortSchedule.found && shortSchedule.value != 0) return 1;
  return ConvertMapped(ctx, kBusinessForm, 0, kBusinessRows, &StateOf(ctx).counters.FSCHCCount);
}

namespace {
constexpr CodeRows kCodeRows[] = {
    {"FSCHC", kBusinessRows},
};
}  // namespace

std::span<const CodeRows> BusinessRows() { return kCodeRows; }

}  // namespace lx
