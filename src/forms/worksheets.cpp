// The worksheet readers at the head of the schedule: they write nothing and
// keep values in the context for the converters that run after them.
#include "convert/field_io.h"
#include "forms/converters.h"
#include "forms/form_state.h"

namespace lx {
namespace {

// A PIN text is kept only when it fits the kept-text limit; a missing or a
// longer text leaves the kept value as it was.
void KeepPin(ConversionContext& ctx, std::string_view name, StoredText& into) {
  const std::string* text = LookupTextAt(ctx, name, 0);
  if (text == nullptr || text->size() > StoredText::kMaxKeptText) return;
  into.text = *text;
  into.present = true;
  NoteKept(ctx, &into);
}

}  // namespace

int ReadFEFHDSUM(ConversionContext& ctx) {
  KeepPin(ctx, "PTPIN   ", StateOf(ctx).kept.TaxpayerPinText);
  KeepPin(ctx, "STPIN   ", StateOf(ctx).kept.SpousePinText);
  return 1;
}

int ReadSREFTXBP(ConversionContext& ctx) {
  StoredValue refund;
  const int result = LookupStored(ctx, "REFNET  ", refund, 0);
  if (result != 0 && refund.found) {
    StateOf(ctx).kept.StoredREFNET.present = true;
    StateOf(ctx).kept.StoredREFNET.value = static_cast<double>(refund.value);
    NoteKept(ctx, &StateOf(ctx).kept.StoredREFNET);
  }
  return result;
}

int ReadF4255(ConversionContext& ctx) {
  const int result = LookupStored(ctx, "L13     ", StateOf(ctx).kept.StoredF4255L13, 0);
  NoteKept(ctx, &StateOf(ctx).kept.StoredF4255L13);
  return result;
}

int ReadFEDDED(ConversionContext& ctx) {
  const int result = LookupStored(ctx, "EDUEXPT ", StateOf(ctx).kept.StoredEDUEXPT, 0);
  NoteKept(ctx, &StateOf(ctx).kept.StoredEDUEXPT);
  if (result == 0) return 0;
  const int second = LookupStored(ctx, "EDUEXPS ", StateOf(ctx).kept.StoredEDUEXPS, 0);
  NoteKept(ctx, &StateOf(ctx).kept.StoredEDUEXPS);
  return second;
}

// The two contributions are read and not kept: the step fails only while no
// value table or name table has been loaded.
int ReadFW24(ConversionContext& ctx) {
  StoredValue contribution;
  if (LookupStored(ctx, "TTCONT  ", contribution, 0) == 0) return 0;
  return LookupStored(ctx, "STCONT  ", contribution, 0);
}

}  // namespace lx
