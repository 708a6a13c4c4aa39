// The readers and writers over the field index of the selected form.
//
// Before the first selection that loaded a value table and a name table (the
// loaded flags are never cleared again) nothing is found: the text and check
// writers then write nothing and succeed, while the number readers and writers
// fail, which ends the converter that called them.
#include "convert/field_io.h"

#include <array>
#include <cstring>
#include <optional>

namespace lx {
namespace {

constexpr char kCheckMark[] = "X";
constexpr char kClearedBox[] = " ";

bool NumbersLoaded(const FieldIndex& index) {
  return index.valuesLoaded() && index.namesLoaded();
}

// With an observer, a lookup searches for its slot itself, once, so that it
// can tell the observer the entry it stopped at.
[[gnu::cold, gnu::noinline]] std::optional<uint32_t> ObservedSlot(const ConversionContext& ctx,
                                                                   uint32_t field, int32_t copy,
                                                                   bool anyFlag) {
  return ctx.index.tables().FindSlot(field, copy, anyFlag);
}

void TellEntry(ConversionContext& ctx, std::optional<uint32_t> slot, const std::string* text) {
  if (slot) ctx.provenance->EntryRead(*ctx.index.tables().triplesForm(), *slot, text);
}

// The field's value at the copy: true only when the name is in the name table
// and FindValue gives a value. Checking the name first keeps kNoField from
// being looked up as if it were a field number. tell: whether the lookup is
// told to an observer here (the text readers tell it with the text found);
// *slot: with an observer, the slot the lookup stopped at.
bool ValueOf(ConversionContext& ctx, std::string_view name, int32_t copy, int32_t* value,
             bool tell = true, std::optional<uint32_t>* slot = nullptr) {
  const FieldIndex& index = ctx.index;
  if (!NumbersLoaded(index)) return false;
  const uint32_t field = index.FieldNumberOf(name);
  if (field == kNoField) return false;
  int32_t found = kNoValue;
  if (ctx.provenance != nullptr) [[unlikely]] {
    const std::optional<uint32_t> stopped = ObservedSlot(ctx, field, copy, false);
    if (stopped) found = index.tables().ValueAtSlot(*stopped);
    if (tell) TellEntry(ctx, stopped, nullptr);
    if (slot != nullptr) *slot = stopped;
  } else {
    found = index.FindValue(field, copy);
  }
  if (found == kNoValue) return false;
  *value = found;
  return true;
}

const std::string* TextOf(ConversionContext& ctx, std::string_view name, int32_t copy) {
  if (!ctx.index.textsLoaded()) return nullptr;
  int32_t value = 0;
  std::optional<uint32_t> slot;
  const std::string* text =
      ValueOf(ctx, name, copy, &value, false, &slot) ? ctx.index.FindText(value) : nullptr;
  if (ctx.provenance != nullptr) [[unlikely]] TellEntry(ctx, slot, text);
  return text;
}

// The lookups made inside a field writer are the writer's own.
class WriterScope {
 public:
  explicit WriterScope(ConversionContext& ctx) : observer_(ctx.provenance) {
    if (observer_ != nullptr) [[unlikely]] observer_->WriterBegins();
  }
  WriterScope(const WriterScope&) = delete;
  WriterScope& operator=(const WriterScope&) = delete;
  ~WriterScope() {
    if (observer_ != nullptr) [[unlikely]] observer_->WriterEnds();
  }

 private:
  ProvenanceObserver* observer_;
};

// Nine digits and nothing else: a ZIP code with its four-digit extension.
bool IsNineDigitZip(const std::string& text) {
  if (text.size() != 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

int ttWriteStr(ConversionContext& ctx, const char* text, int32_t line, uint16_t targetCopy) {
  ctx.trace.LineText(line, text, targetCopy);
  ctx.trace.LabelNumber("\tttWriteStr(): ", line);
  const int result = ctx.api.writeStr(text, line, targetCopy);
  if (ctx.provenance != nullptr) ctx.provenance->WriteStr(line, text, targetCopy, result);
  return result;
}

int ttWriteNum(ConversionContext& ctx, double value, int32_t line, uint16_t targetCopy) {
  ctx.trace.LabelNumber("\tttWriteNum(): ", line);
  ctx.trace.LineNumber(line, value, targetCopy);
  const int result = ctx.api.writeNum(value, line, targetCopy);
  if (ctx.provenance != nullptr) ctx.provenance->WriteNum(line, value, targetCopy, result);
  return result;
}

int LookupNumber(ConversionContext& ctx, std::string_view name, bool* found, int32_t* value,
                 int32_t copy) {
  if (found != nullptr) *found = false;
  if (!NumbersLoaded(ctx.index)) return 0;
  int32_t stored = 0;
  if (ValueOf(ctx, name, copy, &stored)) {
    if (value != nullptr) *value = stored;
    if (found != nullptr) *found = true;
  }
  return 1;
}

int LookupStored(ConversionContext& ctx, std::string_view name, StoredValue& into, int32_t copy) {
  return LookupNumber(ctx, name, &into.found, &into.value, copy);
}

const std::string* LookupText(ConversionContext& ctx, std::string_view name) {
  return TextOf(ctx, name, 0);
}

const std::string* LookupTextAt(ConversionContext& ctx, std::string_view name, int32_t copy) {
  return TextOf(ctx, name, copy);
}

int FieldPresent(ConversionContext& ctx, std::string_view name, int32_t copy, bool* present) {
  if (present == nullptr) return 0;
  int32_t value = 0;
  *present = ValueOf(ctx, name, copy, &value);
  return 1;
}

int FieldHasValue(ConversionContext& ctx, int32_t copy, std::string_view name) {
  const FieldIndex& index = ctx.index;
  if (!NumbersLoaded(index)) return 0;
  const uint32_t field = index.FieldNumberOf(name);
  if (field == kNoField) return 0;
  int32_t entry = kNoValue;
  if (ctx.provenance != nullptr) [[unlikely]] {
    const std::optional<uint32_t> slot = ObservedSlot(ctx, field, copy, true);
    if (slot) entry = index.tables().EntryValueAtSlot(*slot);
    TellEntry(ctx, slot, nullptr);
  } else {
    entry = index.FindValueEntry(field, copy);
  }
  return entry != kNoValue && entry != kUnflaggedEntry ? 1 : 0;
}

int CopyText(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
             uint16_t targetCopy) {
  const WriterScope scope(ctx);
  const std::string* text = TextOf(ctx, name, copy);
  if (text == nullptr) return 1;
  return ttWriteStr(ctx, text->c_str(), line, targetCopy);
}

int CopyZip(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
            uint16_t targetCopy) {
  const WriterScope scope(ctx);
  const std::string* text = TextOf(ctx, name, copy);
  if (text == nullptr) return 1;
  if (!IsNineDigitZip(*text)) return ttWriteStr(ctx, text->c_str(), line, targetCopy);
  // "123456789" becomes "12345-6789": 10 characters and the terminator.
  std::array<char, 16> zip{};
  std::memcpy(zip.data(), text->data(), 5);
  zip[5] = '-';
  std::memcpy(zip.data() + 6, text->data() + 5, 4);
  return ttWriteStr(ctx, zip.data(), line, targetCopy);
}

int CopyCheck(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
              uint16_t targetCopy) {
  const WriterScope scope(ctx);
  int32_t value = 0;
  if (!ValueOf(ctx, name, copy, &value)) return 1;
  return ttWriteStr(ctx, kCheckMark, line, targetCopy);
}

int CopyCheckFlag(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                  uint16_t targetCopy, bool* wrote) {
  const WriterScope scope(ctx);
  if (wrote == nullptr) return 0;
  *wrote = false;
  int32_t value = 0;
  if (!ValueOf(ctx, name, copy, &value)) return 1;
  *wrote = true;
  return ttWriteStr(ctx, kCheckMark, line, targetCopy);
}

int CopyCheckOrBlank(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                     uint16_t targetCopy) {
  const WriterScope scope(ctx);
  if (!NumbersLoaded(ctx.index)) return 1;
  int32_t value = 0;
  const bool has = ValueOf(ctx, name, copy, &value);
  return ttWriteStr(ctx, has ? kCheckMark : kClearedBox, line, targetCopy);
}

int CopyNumber(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
               uint16_t targetCopy, uint32_t divisor) {
  const WriterScope scope(ctx);
  if (!NumbersLoaded(ctx.index)) return 0;
  int32_t value = 0;
  if (!ValueOf(ctx, name, copy, &value)) return 1;
  return ttWriteNum(ctx, static_cast<double>(value) / static_cast<double>(divisor), line,
                    targetCopy);
}

int CopyNumberOrZero(ConversionContext& ctx, std::string_view name, int32_t line, int32_t copy,
                     uint16_t targetCopy, uint32_t divisor) {
  const WriterScope scope(ctx);
  if (!NumbersLoaded(ctx.index)) return 0;
  int32_t value = 0;
  const double written = ValueOf(ctx, name, copy, &value)
                             ? static_cast<double>(value) / static_cast<double>(divisor)
                             : 0.0;
  return ttWriteNum(ctx, written, line, targetCopy);
}

}  // namespace lx
