#include "inspection.h"

#include <map>
#include <set>

#include "decode/field_index.h"
#include "writer/return_description.h"

namespace lx::cli {
namespace {

template <typename T>
std::optional<int32_t> SizeOf(const std::optional<std::vector<T>>& table) {
  if (!table) return std::nullopt;
  return static_cast<int32_t>(table->size());
}

std::string Trimmed(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  return name.substr(0, end);
}

// The text a value names, as selection finds it: the id in the low 16 bits
// under LayoutFlag, else in the high ones; the pool's last text with the id.
std::optional<std::string> TextOf(const FormDescription& form, int32_t value, bool layout) {
  if (!form.texts) return std::nullopt;
  const auto bits = static_cast<uint32_t>(value);
  const auto id = static_cast<uint16_t>(layout ? bits : bits >> 16);
  for (auto text = form.texts->rbegin(); text != form.texts->rend(); ++text) {
    if (text->first == id) return text->second;
  }
  return std::nullopt;
}

}  // namespace

std::vector<FormFacts> InspectForms(const OpenedReturn& opened) {
  const ReturnDescription description = DescribeForms(opened.forms, opened.flags);
  std::vector<FormFacts> facts;
  std::map<std::string, std::vector<size_t>> instancesOf;  // code -> indices in file order
  std::vector<std::string> codes;                          // in order of first appearance
  for (const FormDescription& form : description.forms) {
    std::vector<size_t>& instances = instancesOf[form.code];
    if (instances.empty()) codes.push_back(form.code);
    instances.push_back(facts.size());
    FormFacts& fact = facts.emplace_back();
    fact.code = form.code;
    fact.instance = static_cast<int32_t>(instances.size());
    fact.names = SizeOf(form.names);
    fact.values = SizeOf(form.values);
    fact.texts = SizeOf(form.texts);
    if (form.values) {
      for (const ValueEntryDescription& entry : *form.values) fact.usedValues += entry.used ? 1 : 0;
    }
  }
  // The k-th selection of a code is its k-th form in file order. A fresh
  // index per code: a form with no parent form before it then reports 0, not
  // what an earlier selection of another code left behind.
  for (const std::string& code : codes) {
    FieldIndex index(opened.forms, opened.flags);
    for (const size_t at : instancesOf[code]) {
      int32_t parent = 0;
      int32_t f8829 = 0;
      if (index.SelectNextInstance(code, &parent, false, &f8829) != 1) break;
      facts[at].parentCopy = parent;
      facts[at].f8829Copy = f8829;
    }
  }
  return facts;
}

std::vector<FormFields> InspectFields(const OpenedReturn& opened, const std::string& code) {
  const ReturnDescription description = DescribeForms(opened.forms, opened.flags);
  std::vector<FormFields> result;
  for (const FormDescription& form : description.forms) {
    if (form.code != code) continue;
    FormFields& instance = result.emplace_back();
    instance.instance = static_cast<int32_t>(result.size());
    std::set<uint16_t> withEntry;
    const auto nameOf = [&](uint16_t field) -> std::string {
      if (!form.names) return {};
      for (const auto& [name, number] : *form.names) {
        if (number == field) return Trimmed(name);
      }
      return {};
    };
    if (form.values) {
      for (const ValueEntryDescription& entry : *form.values) {
        FieldFacts& fact = instance.fields.emplace_back();
        fact.name = nameOf(entry.field);
        fact.field = entry.field;
        fact.hasEntry = true;
        fact.copy = entry.copy;
        fact.value = entry.value;
        fact.flags = entry.flags;
        fact.used = entry.used;
        fact.text = TextOf(form, entry.value, opened.flags.layout);
        withEntry.insert(entry.field);
      }
    }
    if (form.names) {
      for (const auto& [name, number] : *form.names) {
        if (withEntry.count(number) != 0) continue;
        FieldFacts& fact = instance.fields.emplace_back();
        fact.name = Trimmed(name);
        fact.field = number;
      }
    }
  }
  return result;
}

}  // namespace lx::cli
