#include "decode/form_list.h"

#include <new>

namespace lx {

namespace {

// Codes compare as zero-terminated texts: whatever follows a NUL is not part
// of the code.
std::string_view UpToNul(std::string_view code) {
  const size_t nul = code.find('\0');
  return nul == std::string_view::npos ? code : code.substr(0, nul);
}

int Attach(SourceForm* form, BufferList SourceForm::*kind, const ByteBuffer& table) {
  if (form == nullptr || table.capacity() == 0) return 1;  // nothing to attach
  return (form->*kind).AddCopy(table);
}

}  // namespace

int FormList::AddForm(std::string_view code) {
  try {
    auto form = std::make_unique<SourceForm>();
    form->code = std::string(UpToNul(code));
    forms_.push_back(std::move(form));
  } catch (const std::bad_alloc&) {
    return 0;  // push_back's strong guarantee leaves the list as it was
  }
  return 1;
}

const SourceForm* FormList::FindNewestForm(std::string_view code) const {
  const std::string_view wanted = UpToNul(code);
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->code == wanted) return it->get();
  }
  return nullptr;
}

SourceForm* FormList::FindNewestForm(std::string_view code) {
  return const_cast<SourceForm*>(static_cast<const FormList*>(this)->FindNewestForm(code));
}

int FormList::AttachValueTable(const std::optional<std::string>& code, const ByteBuffer& table) {
  if (!code) return 1;
  return Attach(FindNewestForm(*code), &SourceForm::valueTables, table);
}

int FormList::AttachTextPool(const std::optional<std::string>& code, const ByteBuffer& pool) {
  if (!code) return 1;
  return Attach(FindNewestForm(*code), &SourceForm::textPools, pool);
}

int FormList::AttachNameTable(const std::optional<std::string>& code, const ByteBuffer& names) {
  if (!code) return 1;
  return Attach(FindNewestForm(*code), &SourceForm::nameTables, names);
}

}  // namespace lx
