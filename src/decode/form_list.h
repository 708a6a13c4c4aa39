// The form store: one SourceForm per form record of the return, with the
// tables found below it: each expanded into a block the store holds, or, when
// stored in the body uncompressed, read where it lies there (so the store must
// not outlive the body it was parsed from). Nothing is removed before the
// store is released.
//
// Besides the forms in file order the store keeps, for every code, the file
// positions of its forms, so that the newest form of a code (which every
// attach while parsing looks up) and the instances of a code (which selection
// steps through) are found without walking the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decode/buffer_list.h"
#include "decode/table_arena.h"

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
  // The newest form with exactly this code (compared up to its first NUL),
  // or null.
  SourceForm* FindNewestForm(std::string_view code);
  const SourceForm* FindNewestForm(std::string_view code) const;

  // Attach a copy of the buffer to the newest form with the code. With no
  // code, no such form or an empty buffer nothing happens and the result is 1.
  int AttachValueTable(const std::optional<std::string>& code, const ByteBuffer& table);
  int AttachTextPool(const std::optional<std::string>& code, const ByteBuffer& pool);
  int AttachNameTable(const std::optional<std::string>& code, const ByteBuffer& names);
  // The same, taking the buffer itself instead of a copy (the parser's tables,
  // each made for the store or borrowing from the body, which outlives it).
  int AttachValueTable(const std::optional<std::string>& code, ByteBuffer&& table);
  int AttachTextPool(const std::optional<std::string>& code, ByteBuffer&& pool);
  int AttachNameTable(const std::optional<std::string>& code, ByteBuffer&& names);

  // A block of n bytes (n >= 1) for a table the caller expands and then
  // attaches, valid until the store is released; null when memory runs out.
  // The block of the last such call may be given back.
  uint8_t* TableBlock(uint32_t n) { return tableBlocks_.Take(n); }
  void GiveBackTableBlock() { tableBlocks_.GiveBackLast(); }

  void Release();
  int32_t count() const { return static_cast<int32_t>(forms_.size()); }
  // Form i in file order (0 = the first the parser met, the oldest).
  const SourceForm& InFileOrder(int32_t i) const { return *forms_[i]; }

  // The file-order positions of the forms whose code is exactly `code` (a
  // code holding a NUL matches none), oldest first.
  std::span<const int32_t> InstancesOf(std::string_view code) const;
  // The same for the forms whose code begins with `prefix`, merged into file
  // order. Throws std::bad_alloc when memory runs out.
  std::vector<int32_t> InstancesStartingWith(std::string_view prefix) const;

  // Changes whenever the store does through this interface (a form added, a
  // table attached, the store released), so that what is derived from the
  // store can tell whether it is still current.
  uint64_t revision() const { return revision_; }

 private:
  SourceForm* Newest(std::string_view code) const;

  // Declared before the forms, whose tables read its blocks: they go first.
  TableArena tableBlocks_;
  std::vector<std::unique_ptr<SourceForm>> forms_;  // file order: oldest first
  // Codes hashed and compared as texts, so that the store's own strings and
  // a caller's views find each other without a copy. Codes are a few bytes.
  struct CodeHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view code) const {
      uint32_t h = 2166136261u;  // FNV-1a
      for (const char c : code) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
      return h;
    }
  };
  struct CodeEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  // The blocks of the positions' nodes, codes and lists: a form adds to
  // them, and they go together when the store is released.
  std::pmr::monotonic_buffer_resource positionBlocks_;
  // Every code's positions in forms_, oldest first; never an empty list.
  std::pmr::unordered_map<std::pmr::string, std::pmr::vector<int32_t>, CodeHash, CodeEqual>
      positions_{&positionBlocks_};
  uint64_t revision_ = 0;
  // The form the last search of Newest found, while the store held
  // lastFoundCount_ forms.
  mutable SourceForm* lastFound_ = nullptr;
  mutable std::size_t lastFoundCount_ = 0;
};

}  // namespace lx
