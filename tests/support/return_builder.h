// A compact builder for test returns: forms by code, fields by name, turned
// into a ReturnDescription and through our own writer into a decrypted body.
//
// Within one form the builder numbers the fields from 1 in the order they are
// first named and the texts from 1 in the order they are added. A text's value
// names its id in the high 16 bits when the layout flag is clear and in the
// low 16 bits when it is set. Every entry is marked used; flag byte 1 unless
// made with Unflagged.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "writer/return_description.h"

namespace lx::test {

class FormBuilder {
 public:
  FormBuilder(std::string_view code, DataFlags flags);

  // A stored number; names must be 8 characters, padded with spaces.
  FormBuilder& Number(std::string_view name, int32_t value, uint16_t copy = 0);
  // A text in the form's pool and an entry whose value names it.
  FormBuilder& Text(std::string_view name, std::string_view text, uint16_t copy = 0);
  // An entry whose flag byte has bit 0 clear: present, but holding no value.
  FormBuilder& Unflagged(std::string_view name, int32_t value, uint16_t copy = 0);
  // A name in the name table without any entry.
  FormBuilder& Name(std::string_view name);

  // The description as built so far, for what the helpers above do not make
  // (a table of no entries, an entry without its used mark, ...).
  FormDescription& description() { return form_; }
  const FormDescription& description() const { return form_; }

 private:
  uint16_t FieldNumber(std::string_view name);
  void AddEntry(std::string_view name, int32_t value, uint16_t copy, uint8_t flags);

  DataFlags flags_;
  FormDescription form_;
};

class ReturnBuilder {
 public:
  explicit ReturnBuilder(DataFlags flags = {}) : flags_(flags) {}

  // A new form, after all forms added before it in file order.
  FormBuilder& Form(std::string_view code);
  // A form with no tables at all.
  ReturnBuilder& Bare(std::string_view code);

  DataFlags flags() const { return flags_; }
  ReturnDescription Description() const;
  std::vector<uint8_t> Body(const BodyWriteOptions& options = {}) const;

 private:
  DataFlags flags_;
  std::deque<FormBuilder> forms_;  // a deque: references handed out stay valid
};

}  // namespace lx::test
