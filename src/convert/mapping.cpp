// The engine behind the converters that are tables: one row is one writer
// call, and ConvertMapped wraps the rows in the common begin / end / count.
#include "convert/mapping.h"

#include "convert/field_io.h"

namespace lx {

int WriteRow(ConversionContext& ctx, const Row& row, int32_t counter) {
  // A kNext row with counter 2 writes target copy 3; a kSourceCopy row ignores the counter and
  // writes the copy it reads.
  const uint16_t target = TargetCopyOf(row.target, counter, row.copy);
  const std::string_view name = row.field.text;
  switch (row.writer) {
    case Writer::kCopyText: return CopyText(ctx, name, row.line, row.copy, target);
    case Writer::kCopyZip: return CopyZip(ctx, name, row.line, row.copy, target);
    case Writer::kCopyCheck: return CopyCheck(ctx, name, row.line, row.copy, target);
    case Writer::kCopyCheckOrBlank:
      return CopyCheckOrBlank(ctx, name, row.line, row.copy, target);
    case Writer::kCopyNumber:
      return CopyNumber(ctx, name, row.line, row.copy, target, row.divisor);
    case Writer::kCopyNumberOrZero:
      return CopyNumberOrZero(ctx, name, row.line, row.copy, target, row.divisor);
  }
  // Reached only when the writer holds no listed enumerator; the 0 then stops the table like a
  // failed write.
  return 0;
}

int WriteRows(ConversionContext& ctx, std::span<const Row> rows, int32_t counter) {
  for (const Row& row : rows) {
    // A field without a value does not stop the table once the field tables are loaded, because
    // its writer returns 1 or writes a blank or zero.
    if (WriteRow(ctx, row, counter) == 0) return 0;
  }
  return 1;
}

int WriteRowsAt(ConversionContext& ctx, std::span<const Row> rows, int32_t sourceCopy,
                int32_t counter) {
  // Each row is taken by value because the table is const. The new copy also moves a kSourceCopy
  // row's target: sourceCopy 3 reads copy 3 and writes copy 3.
  for (Row row : rows) {
    row.copy = sourceCopy;
    if (WriteRow(ctx, row, counter) == 0) return 0;
  }
  return 1;
}

int BeginForm(ConversionContext& ctx, int32_t form, int32_t variant) {
  ctx.trace.LabelNumber("\tttBeginForm(): ", form);
  const int result = ctx.api.beginForm(form, variant);
  // The observer is told after the host call, so it sees failed begins too.
  if (ctx.provenance != nullptr) ctx.provenance->BeginForm(form, variant, result);
  return result;
}

int BeginChildForm(ConversionContext& ctx, int32_t childForm, int32_t parentForm,
                   int32_t parentCopy) {
  ctx.trace.LabelNumber("\tttBeginChildForm(): ", childForm);
  const int result = ctx.api.beginChildForm(childForm, parentForm, parentCopy);
  if (ctx.provenance != nullptr)
    ctx.provenance->BeginChildForm(childForm, parentForm, parentCopy, result);
  return result;
}

int EndForm(ConversionContext& ctx, int32_t* counter) {
  ctx.trace.Text("\tttEndForm()");
  const int result = ctx.api.endForm();
  if (ctx.provenance != nullptr) ctx.provenance->EndForm(result);
  // A failed end leaves the counter alone, so the next kNext rows get the same target copy again.
  if (result != 0 && counter != nullptr) ++*counter;
  return result;
}

int ConvertMapped(ConversionContext& ctx, int32_t form, int32_t variant, std::span<const Row> rows,
                  int32_t* counter) {
  if (BeginForm(ctx, form, variant) == 0) return 0;
  // The counter is read before EndForm raises it: at 0 the kNext rows write copy 1, and the next
  // instance writes copy 2. Without a counter they write copy 1.
  if (WriteRows(ctx, rows, counter != nullptr ? *counter : 0) == 0) return 0;
  return EndForm(ctx, counter);
}

}  // namespace lx
