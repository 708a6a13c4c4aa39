#include "decode/form_list.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

namespace lx {

namespace {

// Codes compare as zero-terminated texts: whatever follows a NUL is not part
// of the code.
std::string_view UpToNul(std::string_view code) {
  const size_t nul = code.find('\0');
  return nul == std::string_view::npos ? code : code.substr(0, nul);
}

int Attach(SourceForm* form, BufferList SourceForm::*kind, ByteBuffer&& table) {
  if (form == nullptr || table.capacity() == 0) return 1;  // nothing to attach
  return (form->*kind).Add(std::move(table));
}

}  // namespace

int FormList::AddForm(std::string_view code) {
  // Running out of memory at any step leaves the store as it was: the new
  // form is taken back, and so is the new code's entry.
  const std::string_view kept = UpToNul(code);
  auto slot = positions_.find(kept);
  bool entryAdded = false;
  try {
    auto form = std::make_unique<SourceForm>();
    form->code = std::string(kept);
    if (slot == positions_.end()) {
      slot = positions_.emplace(std::piecewise_construct, std::forward_as_tuple(kept),
                                std::forward_as_tuple())
                 .first;
      entryAdded = true;
    }
    forms_.push_back(std::move(form));
    try {
      slot->second.push_back(count() - 1);
    } catch (const std::bad_alloc&) {
      forms_.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    if (entryAdded) positions_.erase(slot);
    return 0;
  }
  ++revision_;
  return 1;
}

SourceForm* FormList::Newest(std::string_view code) const {
  // The parser attaches every table to the form it added last: no search,
  // and as stored codes hold no NUL, one equal to the code as given is it.
  if (!forms_.empty() && forms_.back()->code == code) return forms_.back().get();
  const std::string_view kept = UpToNul(code);
  if (!forms_.empty() && forms_.back()->code == kept) return forms_.back().get();
  // Or to the form of an enclosing record, for each of its tables in turn:
  // the answer stands until a form is added.
  if (lastFound_ != nullptr && lastFoundCount_ == forms_.size() && lastFound_->code == kept) {
    return lastFound_;
  }
  const auto slot = positions_.find(kept);
  if (slot == positions_.end()) return nullptr;
  lastFound_ = forms_[slot->second.back()].get();
  lastFoundCount_ = forms_.size();
  return lastFound_;
}

const SourceForm* FormList::FindNewestForm(std::string_view code) const { return Newest(code); }

SourceForm* FormList::FindNewestForm(std::string_view code) { return Newest(code); }

// A caller's buffer is copied for the store, which then takes the copy.
int FormList::AttachValueTable(const std::optional<std::string>& code, const ByteBuffer& table) {
  ByteBuffer copy;
  return copy.CopyFrom(table) ? AttachValueTable(code, std::move(copy)) : 0;
}

int FormList::AttachTextPool(const std::optional<std::string>& code, const ByteBuffer& pool) {
  ByteBuffer copy;
  return copy.CopyFrom(pool) ? AttachTextPool(code, std::move(copy)) : 0;
}

int FormList::AttachNameTable(const std::optional<std::string>& code, const ByteBuffer& names) {
  ByteBuffer copy;
  return copy.CopyFrom(names) ? AttachNameTable(code, std::move(copy)) : 0;
}

int FormList::AttachValueTable(const std::optional<std::string>& code, ByteBuffer&& table) {
  if (!code) return 1;
  ++revision_;
  return Attach(Newest(*code), &SourceForm::valueTables, std::move(table));
}

int FormList::AttachTextPool(const std::optional<std::string>& code, ByteBuffer&& pool) {
  if (!code) return 1;
  ++revision_;
  return Attach(Newest(*code), &SourceForm::textPools, std::move(pool));
}

int FormList::AttachNameTable(const std::optional<std::string>& code, ByteBuffer&& names) {
  if (!code) return 1;
  ++revision_;
  return Attach(Newest(*code), &SourceForm::nameTables, std::move(names));
}

void FormList::Release() {
  lastFound_ = nullptr;
  forms_.clear();
  positions_.clear();
  positionBlocks_.release();
  tableBlocks_.Release();
  ++revision_;
}

std::span<const int32_t> FormList::InstancesOf(std::string_view code) const {
  const auto slot = positions_.find(code);
  if (slot == positions_.end()) return {};
  return slot->second;
}

std::vector<int32_t> FormList::InstancesStartingWith(std::string_view prefix) const {
  std::vector<int32_t> merged;
  // Every position is one form's: in file order, none repeats.
  for (const auto& [code, positions] : positions_) {
    if (std::string_view(code).starts_with(prefix))
      merged.insert(merged.end(), positions.begin(), positions.end());
  }
  std::sort(merged.begin(), merged.end());
  return merged;
}

}  // namespace lx
