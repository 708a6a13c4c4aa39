// What `lximport inspect` reports about the forms of a return: one entry per
// form in file order with its table sizes and the parent copy numbers that
// selection reports for it, and the fields of the forms of one code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "opened_return.h"

namespace lx::cli {

struct FormFacts {
  std::string code;
  int32_t instance = 0;  // 1 for the first form of its code in file order
  // Entries of each table; nullopt when the form has no table of the kind.
  std::optional<int32_t> names, values, texts;
  int32_t usedValues = 0;  // value entries marked in use
  // As SelectNextInstance reports them when it selects this form.
  int32_t parentCopy = 0;
  int32_t f8829Copy = 0;
};

struct FieldFacts {
  std::string name;  // the name table's name for the field, or empty
  uint16_t field = 0;
  bool hasEntry = false;  // false: a name without a value entry
  uint16_t copy = 0;
  int32_t value = 0;
  uint8_t flags = 0;
  bool used = false;
  std::optional<std::string> text;  // the text the value names, if any
};

struct FormFields {
  int32_t instance = 0;
  std::vector<FieldFacts> fields;
};

std::vector<FormFacts> InspectForms(const OpenedReturn& opened);

// Each instance of the code in file order: its value entries in table order,
// then the names that no entry uses.
std::vector<FormFields> InspectFields(const OpenedReturn& opened, const std::string& code);

}  // namespace lx::cli
