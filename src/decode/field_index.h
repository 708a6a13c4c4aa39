// Selection of one source form at a time and the field index built from its
// tables: value triples, texts and a copy of its field name table.
//
// SelectNextInstance behaves as a walk over the forms from the oldest to the
// result, passing every parent form on the way; it reaches the same instance,
// copy numbers and tables without walking again: the instances of a code come
// from the store's index, and the parent forms' effects from a ParentWalk
// summed up once per state of the store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "decode/entry_observer.h"
#include "decode/field_tables.h"
#include "decode/form_list.h"
#include "decode/parent_walk.h"

namespace lx {

class FieldIndex {
 public:
  FieldIndex(const FormList& forms, DataFlags flags)
      : forms_(forms), tables_(flags), flags_(flags) {}

  // Selects the newest form with the code. 1, or 0 when none has it (or memory
  // runs out while copying its name table).
  int SelectForm(std::string_view code);
  // Selects the next instance, in file order, of the forms whose code equals
  // the given one (prefix false) or begins with it (prefix true). Writes the
  // parent and F8829 copy numbers to the out-parameters that are given.
  int SelectNextInstance(std::string_view code, int32_t* parentCopyNumber, bool prefix,
                         int32_t* f8829CopyNumber);

  // The field number of an 8-character name, or kNoField.
  uint32_t FieldNumberOf(std::string_view name) const { return tables_.FieldNumberOf(name); }
  // A value, or kNoValue. Copy 0: any stored copy; -1: stored copy 0; else the
  // stored copy equal to the copy's low 16 bits. Only flagged triples count.
  int32_t FindValue(uint32_t field, int32_t copy) const { return tables_.FindValue(field, copy); }
  // A value when flagged, kUnflaggedEntry when not, kNoValue when none.
  int32_t FindValueEntry(uint32_t field, int32_t copy) const {
    return tables_.FindValueEntry(field, copy);
  }
  // The text that a value names, or null.
  const std::string* FindText(int32_t value) const { return tables_.FindText(value); }

  bool valuesLoaded() const { return tables_.valuesLoaded(); }
  bool textsLoaded() const { return tables_.textsLoaded(); }
  bool namesLoaded() const { return tables_.namesLoaded(); }
  int32_t parentCopyNumber() const { return parentCopyNumber_; }
  int32_t f8829CopyNumber() const { return f8829CopyNumber_; }
  // The tables as a reader sees them, for comparing two indexes, and for
  // telling an observer which entry a lookup stopped at.
  const FieldTables& tables() const { return tables_; }

  // Told of every selection and of the parent-form walk's lookups; none by
  // default.
  void SetObserver(EntryObserver* observer) { observer_ = observer; }

 private:
  // The forms that SelectNextInstance steps through for the code; throws
  // std::bad_alloc.
  std::span<const int32_t> Instances(std::string_view code, bool prefix);
  // What the walk does to the index up to and including the form at `last`.
  // False when memory runs out.
  bool WalkTo(int32_t last);
  void Report(ParentKind kind, int32_t copyNumber);
  // Tells the observer of the HCOPYNUM lookups of the walk's later parent
  // forms, after `first` and up to `last`, as the walk would make them, but
  // of each only once while the store stays as it is.
  void ObserveLaterParents(int32_t first, int32_t last);

  const FormList& forms_;
  FieldTables tables_;
  DataFlags flags_;
  ParentWalk walk_;
  EntryObserver* observer_ = nullptr;
  // The store revision whose later parents the observer was told of, and the
  // last position told.
  std::optional<uint64_t> toldRevision_;
  int32_t toldUpTo_ = 0;

  std::optional<std::string> selectionName_;
  int32_t selectionCounter_ = 0;
  int32_t parentCopyNumber_ = 0;
  int32_t f8829CopyNumber_ = 0;

  // The instances of the last code selected, for that store revision.
  std::optional<std::string> exactCode_;
  uint64_t exactRevision_ = 0;
  std::span<const int32_t> exactInstances_;
  // The instances of the last prefix selected, for that store revision.
  std::optional<std::string> prefixCode_;
  uint64_t prefixRevision_ = 0;
  std::vector<int32_t> prefixInstances_;
};

}  // namespace lx
