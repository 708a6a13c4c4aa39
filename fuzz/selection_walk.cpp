#include "selection_walk.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx::fuzz {
namespace {

constexpr uint32_t kNameSize = 8;        // a FieldName: 8 characters, space-padded
constexpr uint32_t kNameEntrySize = 10;  // the name and its 16-bit field number
// Names probed after each selection: enough to reach every table of a small
// input, few enough that one input stays fast.
constexpr std::size_t kMaxProbedNames = 48;
// Copies a converter asks for: any, stored copy 0, and a few repeated ones.
constexpr int32_t kProbedCopies[] = {0, -1, 1, 2, 0xFFFF};

// Names as they stand in the store's name tables, plus the parent-form name
// and one of the wrong length, which must never be found.
std::vector<std::string> CollectNames(const FormList& forms) {
  std::vector<std::string> names = {"HCOPYNUM", "HCOPYNU"};
  for (int32_t i = 0; i < forms.count() && names.size() < kMaxProbedNames; ++i) {
    const ByteBuffer* table = forms.InFileOrder(i).nameTables.Newest();
    if (table == nullptr || table->data() == nullptr) continue;
    for (uint32_t at = 0; at + kNameEntrySize <= table->capacity() &&
                          names.size() < kMaxProbedNames;
         at += kNameEntrySize) {
      names.emplace_back(reinterpret_cast<const char*>(table->data() + at), kNameSize);
    }
  }
  return names;
}

void Probe(const FieldIndex& index, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const uint32_t field = index.FieldNumberOf(name);
    // Only a name of exactly 8 characters can name a field.
    if (name.size() != kNameSize && field != kNoField) __builtin_trap();
    if (field == kNoField) continue;
    for (const int32_t copy : kProbedCopies) {
      const int32_t value = index.FindValue(field, copy);
      const std::string* text = index.FindText(value);
      if (text != nullptr) (void)text->size();
      (void)index.FindValueEntry(field, copy);
    }
  }
}

}  // namespace

void WalkScheduleSelections(FieldIndex& index, const FormList& forms,
                            std::span<const ScheduleRow> rows) {
  const std::vector<std::string> names = CollectNames(forms);
  for (const ScheduleRow& row : rows) {
    int32_t parent = 0;
    int32_t f8829 = 0;
    switch (row.kind) {
      case StepKind::kLoad:
        break;
      case StepKind::kOnce:
        if (index.SelectForm(row.code) == 1) Probe(index, names);
        break;
      case StepKind::kFirst:
      case StepKind::kJunction:
        if (index.SelectNextInstance(row.code, &parent, false, &f8829) == 1) Probe(index, names);
        break;
      case StepKind::kEach:
      case StepKind::kEachPrefix: {
        const bool prefix = row.kind == StepKind::kEachPrefix;
        // Each call steps to the next instance; the store is finite, so the
        // loop ends after at most one call per form.
        while (index.SelectNextInstance(row.code, &parent, prefix, &f8829) == 1) {
          Probe(index, names);
        }
        break;
      }
    }
  }
}

}  // namespace lx::fuzz
