// The form store: one SourceForm per form record of the return, with copies of
// the tables found below it. Nothing is removed before the store is released.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/buffer_list.h"

namespace lx {

struct SourceForm {
  std::string code;  // the FormCode as read, up to its first NUL
  BufferList valueTables;
  BufferList textPools;
  BufferList nameTables;
};

class FormList {
 public:
  // Adds a new form with the code as the newest. 0 when memory runs out.
  int AddForm(std::string_view code);
  // The newest form with exactly this code, or null.
  SourceForm* FindNewestForm(std::string_view code);
  const SourceForm* FindNewestForm(std::string_view code) const;

  // Attach a copy of the buffer to the newest form with the code. With no
  // code, no such form or an empty buffer nothing happens and the result is 1.
  int AttachValueTable(const std::optional<std::string>& code, const ByteBuffer& table);
  int AttachTextPool(const std::optional<std::string>& code, const ByteBuffer& pool);
  int AttachNameTable(const std::optional<std::string>& code, const ByteBuffer& names);

  void Release() { forms_.clear(); }
  int32_t count() const { return static_cast<int32_t>(forms_.size()); }
  // Form i in file order (0 = the first the parser met, the oldest).
  const SourceForm& InFileOrder(int32_t i) const { return *forms_[i]; }

 private:
  std::vector<std::unique_ptr<SourceForm>> forms_;  // file order: oldest first
};

}  // namespace lx
