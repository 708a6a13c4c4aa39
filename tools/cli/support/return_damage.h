// What the decoder passed over in a return, sorted by whose doing it is.
//
// Damage is a state that no undamaged return has: a table compressed in the
// format's coding whose expansion failed, a stored table shorter than its
// record announces, a form body whose part for the field
// tables holds another record, a record tree that could not be read to its
// end. A conversion that met damage is converted in part, whatever the
// library's result code, because values of the return reached neither the
// output nor, for a lost table of values, the worklist.
//
// Information is what the format itself leaves out and an undamaged return
// may well have: a table in a method that this decoder does not expand, a table larger than a block can hold, a form with
// values but no table of field names, a form without values. It is told,
// never counted as damage.
//
// What no tool can see: a changed byte inside a value gives another value
// with no sign at all, as the format carries no checksum; and damage that
// turns a record or a blob into one the format reads past (an unknown record
// tag, a blob of neither tag) is, to the format, a return without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode/entry_observer.h"
#include "decode/form_list.h"

namespace lx::cli {

struct LostForm {
  int32_t position = 0;  // in file order
  std::string code;      // as read
  int32_t instance = 1;  // among the forms of its code, from 1
};

// Damage first, then information.
enum class LossKind : uint8_t {
  kNotExpanded,    // a table of the format's own coding whose expansion failed
  kShortTable,     // a stored table shorter than its record announces
  kNoFieldTables,  // a form body whose part for the field tables holds another record
  kUnreadable,     // the record tree could not be read to its end
  kNoCoding,       // a block in a method the format defines no coding for (0 to 3)
  kOtherMethod,    // a block in a method the format leaves to other writers (5 to 7)
  kOverBlockLimit,  // a table larger than a block holds
  kNoNames,      // a form with values but no table of field names
  kNoValues,     // a form without a table of values
};

// Whether the kind is damage; its name in the review report ("notExpanded").
bool IsDamage(LossKind kind);
const char* KindName(LossKind kind);

struct ReturnLoss {
  LossKind kind = LossKind::kNotExpanded;
  std::optional<LostForm> form;    // none: the return as a whole
  std::optional<FormTable> table;  // the table concerned, if one
  std::optional<uint8_t> method;   // a block's method number, where it decided
  std::string words;               // "form F1040EZ #1 lost its field names, so its 4 values were not read"

  bool damage() const { return IsDamage(kind); }
};

// "names", "values", "texts".
const char* TableName(FormTable table);

// Collects what the record parser tells of one parse, for any tool that
// reads a return.
class PassedTables : public EntryObserver {
 public:
  void TablePassedOver(const PassedTable& table) override { passed_.push_back(table); }
  const std::vector<PassedTable>& passed() const { return passed_; }

 private:
  std::vector<PassedTable> passed_;
};

// The losses of the tables of a store as the parser left it, damage first,
// each in file order: the tables passed over, the forms with values but no
// table of field names, and the forms without values.
std::vector<ReturnLoss> TableLossesOf(const FormList& forms, const std::vector<PassedTable>& passed);
// The damage of a parse that failed: the record tree could not be read past
// the store's newest form (or any form).
ReturnLoss UnreadablePast(const FormList& forms);

// Whether any of them is damage.
bool AnyDamage(const std::vector<ReturnLoss>& losses);

// The damage in one clause: "the return is damaged: form F1040EZ #1 lost its
// field names, so its 4 values were not read"; empty without damage. The
// record tree's cut is left out when `withoutCut`, for words that say it
// already.
std::string DamageWhy(const std::vector<ReturnLoss>& losses, bool withoutCut);

}  // namespace lx::cli
