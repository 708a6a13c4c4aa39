/*
 * Converts between a list of named fields and the three tables of a form, in both directions.
 * BuildNamedTables numbers names and texts from 1 in the order the list brings them up.
 * RecoverNamedFields reads tables back into such a list, then builds them again and accepts the
 * list only if the result is identical. Both directions need the same layout flag, since it
 * decides which half of a value holds a text id.
 */
#include "named_fields.h"

#include <map>
#include <utility>

namespace lx::cli {
namespace {

// Text ids and field numbers are 16-bit and start at 1.
constexpr size_t kMaxNumbered = 0xFFFF;
// Given to every entry built here, and required of every entry when fields are recovered.
constexpr uint8_t kStoredValueFlag = 1;

// Id 3 becomes 3 under layout and 196608 (3 << 16) otherwise. The shift is done unsigned because
// ids from 0x8000 up would overflow a signed int.
int32_t TextValue(uint16_t id, bool layout) {
  return layout ? static_cast<int32_t>(id) : static_cast<int32_t>(static_cast<uint32_t>(id) << 16);
}

// The text id a value names when the rest of the value is clear, or 0.
uint16_t TextIdOf(int32_t value, bool layout) {
  // Without layout 196608 gives id 3, but 196609 gives 0 because its low half is not clear. 0 can
  // mean "no id" since ids start at 1.
  const auto bits = static_cast<uint32_t>(value);
  if (layout) return (bits >> 16) == 0 ? static_cast<uint16_t>(bits) : 0;
  return (bits & 0xFFFF) == 0 ? static_cast<uint16_t>(bits >> 16) : 0;
}

std::string TrimmedName(const std::string& padded) {
  size_t end = padded.size();
  while (end > 0 && padded[end - 1] == ' ') --end;
  return padded.substr(0, end);
}

NamedField NameOnly(std::string name) {
  NamedField field;
  field.name = std::move(name);
  return field;
}

bool SameEntry(const ValueEntryDescription& a, const ValueEntryDescription& b) {
  return a.field == b.field && a.copy == b.copy && a.value == b.value && a.flags == b.flags &&
         a.used == b.used;
}

}  // namespace

// A name longer than the field width comes back unchanged, so the length has to be checked
// separately.
std::string PaddedName(const std::string& name) {
  std::string padded = name;
  if (padded.size() < kFieldNameBytes) padded.resize(kFieldNameBytes, ' ');
  return padded;
}

// A missing table and an empty one count as different, and the order of entries matters.
bool SameTables(const FormDescription& a, const FormDescription& b) {
  if (a.code != b.code || a.names != b.names || a.texts != b.texts) return false;
  if (a.values.has_value() != b.values.has_value()) return false;
  if (!a.values) return true;
  if (a.values->size() != b.values->size()) return false;
  for (size_t i = 0; i < a.values->size(); ++i) {
    if (!SameEntry((*a.values)[i], (*b.values)[i])) return false;
  }
  return true;
}

// Works on local tables and touches the form only at the end, so on failure the form is unchanged
// and error names the field. The form's code is left to the caller.
bool BuildNamedTables(const std::vector<NamedField>& fields, bool layout, FormDescription& form,
                      std::string& error) {
  std::vector<std::pair<std::string, uint16_t>> names;
  std::vector<ValueEntryDescription> values;
  std::vector<std::pair<uint16_t, std::string>> texts;
  std::map<std::string, uint16_t> numberOf;
  std::map<std::pair<uint16_t, uint16_t>, size_t> seen;  // (field, copy) -> list index
  for (size_t i = 0; i < fields.size(); ++i) {
    const NamedField& field = fields[i];
    const std::string where = "fields[" + std::to_string(i) + "]";
    if (field.name.size() > kFieldNameBytes) {
      error = where + ": name \"" + field.name + "\" is longer than 8 characters";
      return false;
    }
    // The padded name is the key, so "EIN" with and without trailing spaces is one name.
    const std::string padded = PaddedName(field.name);
    if (TrimmedName(padded).empty()) {
      error = where + ": name is empty";
      return false;
    }
    // A repeated name keeps its first number. With 65535 names already present the cast wraps to
    // 0, but the check below returns before that number is used.
    auto [at, added] = numberOf.try_emplace(padded, static_cast<uint16_t>(names.size() + 1));
    if (added) {
      if (names.size() >= kMaxNumbered) {
        error = where + ": more than 65535 names in one form";
        return false;
      }
      names.emplace_back(padded, at->second);
    }
    if (field.kind == NamedField::Kind::kNameOnly) continue;
    const auto key = std::make_pair(at->second, field.copy);
    if (const auto [before, fresh] = seen.try_emplace(key, i); !fresh) {
      error = where + ": " + TrimmedName(padded) + " copy " + std::to_string(field.copy) +
              " has a value already in fields[" + std::to_string(before->second) + "]";
      return false;
    }
    ValueEntryDescription entry;
    entry.field = at->second;
    entry.copy = field.copy;
    entry.flags = kStoredValueFlag;
    entry.used = true;
    if (field.kind == NamedField::Kind::kNumber) {
      entry.value = field.number;
    } else {
      if (field.text.find('\0') != std::string::npos) {
        error = where + ": a text cannot hold the character U+0000";
        return false;
      }
      if (texts.size() >= kMaxNumbered) {
        error = where + ": more than 65535 texts in one form";
        return false;
      }
      // Equal texts are not shared: "IL" given twice gets ids 1 and 2. Recovery relies on ids
      // rising in entry order.
      const auto id = static_cast<uint16_t>(texts.size() + 1);
      texts.emplace_back(id, field.text);
      entry.value = TextValue(id, layout);
    }
    values.push_back(entry);
  }
  // A table without entries stays absent rather than empty, which SameTables tells apart.
  form.names.reset();
  form.values.reset();
  form.texts.reset();
  if (!names.empty()) form.names = std::move(names);
  if (!values.empty()) form.values = std::move(values);
  if (!texts.empty()) form.texts = std::move(texts);
  return true;
}

// Returns nullopt when the tables cannot be expressed as named fields; an empty list stands for a
// form without tables.
std::optional<std::vector<NamedField>> RecoverNamedFields(const FormDescription& form,
                                                          bool layout) {
  std::vector<NamedField> fields;
  const auto& names = form.names;
  if (!names) {
    if (form.values || form.texts) return std::nullopt;
    return fields;  // a form without tables
  }
  // Field i + 1 is the i-th name, as pack numbers them.
  for (size_t i = 0; i < names->size(); ++i) {
    if ((*names)[i].second != i + 1 || (*names)[i].first.size() != kFieldNameBytes) {
      return std::nullopt;
    }
  }
  const auto nameOf = [&](uint16_t field) { return TrimmedName((*names)[field - 1u].first); };
  size_t nextName = 1;  // the first name not yet in the list
  size_t nextText = 0;  // the next text of the pool an entry may name
  const size_t textCount = form.texts ? form.texts->size() : 0;
  if (form.values) {
    for (const ValueEntryDescription& entry : *form.values) {
      // The range test also protects nameOf, which indexes the names with field - 1.
      if (!entry.used || entry.flags != kStoredValueFlag || entry.field == 0 ||
          entry.field > names->size()) {
        return std::nullopt;
      }
      // Names the list meets before this entry's own come first, without values.
      for (; nextName < entry.field; ++nextName) {
        fields.push_back(NameOnly(nameOf(static_cast<uint16_t>(nextName))));
      }
      // With three names and entries for fields 3 and 1, the list becomes name 1, name 2, field 3
      // with its value, then field 1 with its value, so building meets the names in their old
      // order.
      if (nextName == entry.field) ++nextName;
      NamedField field = NameOnly(nameOf(entry.field));
      field.copy = entry.copy;
      const uint16_t id = TextIdOf(entry.value, layout);
      // Only the pool's next text is tried, because building hands out ids in entry order. A text
      // that no entry picks up is missing from the rebuilt pool, and the comparison below then
      // fails.
      if (nextText < textCount && id != 0 && (*form.texts)[nextText].first == id) {
        field.kind = NamedField::Kind::kText;
        field.text = (*form.texts)[nextText++].second;
      } else {
        field.kind = NamedField::Kind::kNumber;
        field.number = entry.value;
      }
      fields.push_back(std::move(field));
    }
  }
  for (; nextName <= names->size(); ++nextName) {
    fields.push_back(NameOnly(nameOf(static_cast<uint16_t>(nextName))));
  }
  // Whatever the guesses above, only tables that pack makes again count.
  FormDescription rebuilt;
  // Copied because SameTables compares codes and BuildNamedTables does not set one.
  rebuilt.code = form.code;
  std::string error;
  if (!BuildNamedTables(fields, layout, rebuilt, error) || !SameTables(rebuilt, form)) {
    return std::nullopt;
  }
  return fields;
}

}  // namespace lx::cli
