// What the field index can tell about where a lookup's answer came from: the
// value entry of a source form that a search stopped at, and the form each
// selection takes. Optional: the index holds a null pointer unless a tool
// (the conversion review) passes one in, and then does exactly the same work
// besides telling it.
#pragma once

#include <cstdint>

#include "decode/form_list.h"

namespace lx {

class EntryObserver {
 public:
  virtual ~EntryObserver() = default;
  // A selection took this form.
  virtual void Selected(const SourceForm& /*form*/) {}
  // The parent-form walk's HCOPYNUM lookup stopped at entry `entry` (its
  // position in the newest value table of `form`, counting every entry). The
  // walk's later parent forms read the same entries at every walk while the
  // store stays as it is, and are told only at the first walk to pass them.
  virtual void CopyNumberRead(const SourceForm& /*form*/, uint32_t /*entry*/) {}
};

}  // namespace lx
