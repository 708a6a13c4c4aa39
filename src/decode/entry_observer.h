// What the decoder can tell a tool beyond its results: the tables of forms
// that the record parser met but did not keep, and, from the field index,
// where a lookup's answer came from (the value entry of a source form that a
// search stopped at, and the form each selection takes). Optional: the parser
// and the index hold a null pointer unless a tool (the conversion review, the
// commands that report a return) passes one in, and then do exactly the same
// work besides telling it.
#pragma once

#include <cstdint>

#include "decode/form_list.h"

namespace lx {

// The three tables of a form.
enum class FormTable : uint8_t { kNames, kValues, kTexts };

// Why a form did not get the table its record carries, in full or at all.
enum class TableLoss : uint8_t {
  // A block of the format's own coding whose expansion failed or gave another
  // size than announced: the table is absent.
  kNotExpanded,
  // A block whose method number names no coding of the format (0 to 3): the
  // table is absent.
  kNoCoding,
  // A block in one of the methods 5 to 7, which the format leaves to other
  // writers and this decoder does not expand: the table is absent.
  kOtherMethod,
  // A compressed table announced larger than any block expands to: absent.
  kOverBlockLimit,
  // A stored table whose blob holds fewer bytes than its record announces:
  // the table is the shorter one.
  kShortStored,
  // The part of a form body that holds the form's field tables is another
  // record, which the parse reads past: the form has no names from it.
  kNoFieldTables,
};

struct PassedTable {
  int32_t form = 0;  // the form's position in file order
  FormTable table = FormTable::kNames;
  TableLoss loss = TableLoss::kNotExpanded;
  uint32_t announced = 0;  // the table's bytes, as its record announces them
  uint32_t kept = 0;       // the bytes kept (a short stored table), else 0
  uint8_t method = 0;      // a compressed block's method number, else 0
};

class EntryObserver {
 public:
  virtual ~EntryObserver() = default;
  // The record parser passed over (part of) a table of a form it had added,
  // without failing: the form has that table of an older copy, or none, and
  // a selection of it keeps the table that the previous selection loaded.
  virtual void TablePassedOver(const PassedTable& /*table*/) {}
  // A selection took this form.
  virtual void Selected(const SourceForm& /*form*/) {}
  // The parent-form walk's HCOPYNUM lookup stopped at entry `entry` (its
  // position in the newest value table of `form`, counting every entry). The
  // walk's later parent forms read the same entries at every walk while the
  // store stays as it is, and are told only at the first walk to pass them.
  virtual void CopyNumberRead(const SourceForm& /*form*/, uint32_t /*entry*/) {}
};

}  // namespace lx
