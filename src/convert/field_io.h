// The readers and writers every converter uses: a reader turns a field name
// and a source copy of the selected form into a number or a text; a writer
// reads a field the same way and writes it to one target line through the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/context.h"

namespace lx {

// The only two operations that call the host's write functions.
int ttWriteStr(ConversionContext& ctx, const char* text, int32_t line, uint16_t targetCopy);
int ttWriteNum(ConversionContext& ctx, double value, int32_t line, uint16_t targetCopy);

// Readers. Names are 8-character FieldNames; any other length is never found.
// Clears *found; 0 while no value table or name table has been loaded, else 1,
// with *found set and *value stored when the field has a value at the copy.
int LookupNumber(ConversionContext& ctx, std::string_view name, bool* found, int32_t* value,
                 int32_t copy);
// LookupNumber into a kept value's flag and number.
int LookupStored(ConversionContext& ctx, std::string_view name, StoredValue& into, int32_t copy);
const std::string* LookupText(ConversionContext& ctx, std::string_view name);
const std::string* LookupTextAt(ConversionContext& ctx, std::string_view name, int32_t copy);
int FieldPresent(ConversionContext& ctx, std::string_view name, int32_t copy, bool* present);
int FieldHasValue(ConversionContext& ctx, int32_t copy, std::string_view name);

// Writers: the host's result when something was written, 1 when nothing was
// (the number writers: 0 while no value or name table has been loaded).
int CopyText(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
             uint16_t targetCopy);
int CopyZip(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
            uint16_t targetCopy);
int CopyCheck(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
              uint16_t targetCopy);
int CopyCheckFlag(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                  uint16_t targetCopy, bool* wrote);
int CopyCheckOrBlank(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                     uint16_t targetCopy);
int CopyNumber(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
               uint16_t targetCopy, uint32_t divisor);
int CopyNumberOrZero(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                     uint16_t targetCopy, uint32_t divisor);

// For a provenance observer, when there is one: the lookups since the last
// write now stand behind a value kept in the context (holder, and item for
// one of several it holds), and a later write is made from that kept value.
inline void NoteKept(ConversionContext& ctx, const void* holder, int32_t item = 0) {
  if (ctx.provenance != nullptr) ctx.provenance->Kept(holder, item);
}
inline void NoteKeptUsed(ConversionContext& ctx, const void* holder, int32_t item = 0) {
  if (ctx.provenance != nullptr) ctx.provenance->KeptUsed(holder, item);
}

}  // namespace lx
