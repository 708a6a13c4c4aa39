// A return's data as plain values: the forms in file order, each with its
// optional name table, value table and text pool. Our writer builds a body
// from it, and a decoded form store can be described by it again, so tools
// and tests can make returns and read back what a file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/data_flags.h"
#include "decode/form_list.h"

namespace lx {

struct ValueEntryDescription {
  uint16_t field = 0;
  uint16_t copy = 0;
  int32_t value = 0;
  uint8_t flags = 1;  // bit 0: the entry holds a stored value
  bool used = true;   // the entry's 0xCC mark
};

struct FormDescription {
  std::string code;
  std::optional<std::vector<std::pair<std::string, uint16_t>>> names;  // 8-character names
  std::optional<std::vector<ValueEntryDescription>> values;
  std::optional<std::vector<std::pair<uint16_t, std::string>>> texts;  // id, bytes of the text
};

struct ReturnDescription {
  DataFlags flags;
  std::vector<FormDescription> forms;  // file order
};

struct BodyWriteOptions {
  bool stored = false;  // every table in a stored blob instead of a compressed one
};

// The decrypted body of a return holding the description.
std::vector<uint8_t> BuildReturnBody(const ReturnDescription& description,
                                     const BodyWriteOptions& options = {});

// What a parsed form store holds, as a description (tables decoded with the
// flags' byte orders; the newest table of each kind).
ReturnDescription DescribeForms(const FormList& forms, DataFlags flags);

}  // namespace lx
