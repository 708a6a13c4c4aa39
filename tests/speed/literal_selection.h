// Selection exactly as first written: SelectNextInstance walks the store from
// its oldest form on every call, passing each parent form on the way, and
// SelectForm finds the newest form by walking from the newest. Kept for the
// sameness tests only: the fast FieldIndex must leave every observable part of
// the index as this one does, after every selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/data_flags.h"
#include "decode/field_tables.h"
#include "decode/form_list.h"

namespace lx::test {

class LiteralFieldIndex {
 public:
  LiteralFieldIndex(const FormList& forms, DataFlags flags) : forms_(forms), tables_(flags) {}

  int SelectForm(std::string_view code);
  int SelectNextInstance(std::string_view code, int32_t* parentCopyNumber, bool prefix,
                         int32_t* f8829CopyNumber);

  const FieldTables& tables() const { return tables_; }
  int32_t parentCopyNumber() const { return parentCopyNumber_; }
  int32_t f8829CopyNumber() const { return f8829CopyNumber_; }

 private:
  const SourceForm* NewestByWalk(std::string_view code) const;
  bool PassParent(const SourceForm& form);

  const FormList& forms_;
  FieldTables tables_;
  std::optional<std::string> selectionName_;
  int32_t selectionCounter_ = 0;
  int32_t parentCopyNumber_ = 0;
  int32_t f8829CopyNumber_ = 0;
};

}  // namespace lx::test
