/*
 * Collects forms and their fields, then has BuildReturnBody turn the result into bytes. Each
 * FormBuilder call edits its FormDescription at once, creating the name, value and text tables on
 * first use, so a form that was given nothing has none of them. Description copies the forms as
 * they stand, so a change made later through a form reference shows only in the next Description
 * or Body.
 */
#include "support/return_builder.h"

#include <stdexcept>

namespace lx::test {
namespace {

constexpr size_t kNameLength = 8;  // FieldNames are 8 characters, space-padded

}  // namespace

FormBuilder::FormBuilder(std::string_view code, DataFlags flags) : flags_(flags) {
  form_.code = std::string(code);
}

uint16_t FormBuilder::FieldNumber(std::string_view name) {
  if (name.size() != kNameLength) {
    throw std::invalid_argument("field names are 8 characters: \"" + std::string(name) + "\"");
  }
  if (!form_.names) form_.names.emplace();
  // A known name keeps its number, so entries for copies 1 and 2 of one field share it.
  for (const auto& [known, number] : *form_.names) {
    if (known == name) return number;
  }
  // Numbers follow the table's size: with two names present, the next gets 3. Past 65535 names the
  // cast would wrap to 0.
  const auto number = static_cast<uint16_t>(form_.names->size() + 1);
  form_.names->emplace_back(std::string(name), number);
  return number;
}

void FormBuilder::AddEntry(std::string_view name, int32_t value, uint16_t copy, uint8_t flags) {
  const uint16_t field = FieldNumber(name);
  if (!form_.values) form_.values.emplace();
  ValueEntryDescription entry;
  entry.field = field;
  entry.copy = copy;
  entry.value = value;
  entry.flags = flags;
  form_.values->push_back(entry);
}

FormBuilder& FormBuilder::Number(std::string_view name, int32_t value, uint16_t copy) {
  AddEntry(name, value, copy, 1);
  return *this;
}

FormBuilder& FormBuilder::Text(std::string_view name, std::string_view text, uint16_t copy) {
  if (!form_.texts) form_.texts.emplace();
  const auto id = static_cast<uint16_t>(form_.texts->size() + 1);
  form_.texts->emplace_back(id, std::string(text));
  // Id 3 becomes 3 with the layout flag set and 0x00030000 (196608) without it. The shift is
  // unsigned because ids from 0x8000 up reach the sign bit.
  const int32_t value = flags_.layout ? int32_t{id} : static_cast<int32_t>(uint32_t{id} << 16);
  AddEntry(name, value, copy, 1);
  return *this;
}

FormBuilder& FormBuilder::Unflagged(std::string_view name, int32_t value, uint16_t copy) {
  AddEntry(name, value, copy, 0);
  return *this;
}

FormBuilder& FormBuilder::Name(std::string_view name) {
  // Called for its side effect of adding the name; the number is not needed.
  FieldNumber(name);
  return *this;
}

FormBuilder& ReturnBuilder::Form(std::string_view code) {
  return forms_.emplace_back(code, flags_);
}

ReturnBuilder& ReturnBuilder::Bare(std::string_view code) {
  Form(code);
  return *this;
}

ReturnDescription ReturnBuilder::Description() const {
  ReturnDescription description;
  description.flags = flags_;
  for (const FormBuilder& form : forms_) description.forms.push_back(form.description());
  return description;
}

std::vector<uint8_t> ReturnBuilder::Body(const BodyWriteOptions& options) const {
  return BuildReturnBody(Description(), options);
}

}  // namespace lx::test
