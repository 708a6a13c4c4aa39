// The parent forms that SelectNextInstance's walk passes, summed up ahead of
// time so that a selection need not walk the store again.
//
// The walk visits the forms oldest first up to its result. At every parent
// form it loads the form's tables, reads HCOPYNUM when both the values-loaded
// and the names-loaded flags are set, and releases the tables. Only the first
// parent form of the store meets tables that an earlier selection left; every
// later one starts from released tables, so what it does depends only on its
// own tables: it sets the flags they set, and gives the HCOPYNUM they hold
// (tables that hold one set both flags, so the walk reads it). Those facts
// are gathered here once for each state of the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "decode/form_list.h"

namespace lx {

// The two copy numbers that parent forms report.
enum class ParentKind : uint8_t {
  kNone,        // not a parent form
  kParent,      // FSCHC, FSCHE1WS, FSCHF, F2106, F4835: the parent copy number
  kHomeOffice,  // F8829: the F8829 copy number
};
ParentKind ParentKindOf(std::string_view code);

// The entry of the form's own value table that FindValue of HCOPYNUM, copy 0,
// stops at over the form's own tables (as a parent form met after the first
// one reads it), or none.
std::optional<uint32_t> OwnCopyNumberEntry(const SourceForm& form, DataFlags flags);

class ParentWalk {
 public:
  static constexpr int32_t kNever = INT32_MAX;
  // The field of a parent form that holds its copy number.
  static constexpr std::string_view kCopyNumberField = "HCOPYNUM";

  // Brings the summary up to date with the store; a no-op while the store's
  // revision is the one last summed up. Throws std::bad_alloc.
  void Update(const FormList& forms, DataFlags flags);

  // The position of the oldest parent form, or -1 when there is none.
  int32_t firstParent() const { return firstParent_; }
  // The first position after firstParent() of a parent form whose own tables
  // set each flag, or kNever.
  int32_t firstSettingValues() const { return firstSettingValues_; }
  int32_t firstSettingTexts() const { return firstSettingTexts_; }
  int32_t firstSettingNames() const { return firstSettingNames_; }
  // The HCOPYNUM of the last parent form of the kind after firstParent() and
  // up to `last` whose own tables give one (such tables set both flags).
  std::optional<int32_t> LastCopyNumber(ParentKind kind, int32_t last) const;

  // Every parent form after firstParent() whose own tables hold HCOPYNUM,
  // in file order, with the entry that lookup stops at: what an observer is
  // told the walk read, without searching the store again at each walk.
  struct CopyNumberEntry {
    int32_t position;
    uint32_t entry;
  };
  const std::vector<CopyNumberEntry>& laterCopyNumberEntries() const { return laterEntries_; }

 private:
  struct CopyNumberAt {
    int32_t position;
    int32_t copyNumber;
  };

  bool current_ = false;
  uint64_t revision_ = 0;
  int32_t firstParent_ = -1;
  int32_t firstSettingValues_ = kNever;
  int32_t firstSettingTexts_ = kNever;
  int32_t firstSettingNames_ = kNever;
  // Per kind, in file order.
  std::vector<CopyNumberAt> parentNumbers_;
  std::vector<CopyNumberAt> homeOfficeNumbers_;
  std::vector<CopyNumberEntry> laterEntries_;
};

}  // namespace lx
