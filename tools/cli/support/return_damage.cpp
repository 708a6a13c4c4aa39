/*
 * Turns what the parser passed over, and the gaps in the forms it stored, into losses that each
 * carry a kind and a finished sentence. TableLossesOf first words the reported tables through
 * LossOf, then walks the stored forms for missing tables that no report has covered, and puts
 * damage ahead of information. UnreadablePast words a parse that broke off, and DamageWhy joins
 * the damage sentences into one clause. Whether a loss counts as damage is decided in one place,
 * the kind table, which the sorting and the summaries all consult.
 */
#include "return_damage.h"

#include <algorithm>
#include <iterator>

#include "byte_text.h"
#include "decode/decompress.h"
#include "decode/field_tables.h"
#include "decode/record_tags.h"

namespace lx::cli {
namespace {

// The kind is stored only so that RowsInOrder can check the row's place; lookups go by index.
struct KindRow {
  LossKind kind;
  const char* name;
  bool damage;
};
// The last column decides what AnyDamage reports and what DamageWhy repeats, so changing a flag
// changes both.
constexpr KindRow kKinds[] = {
    {LossKind::kNotExpanded, "notExpanded", true},
    {LossKind::kShortTable, "shortTable", true},
    {LossKind::kNoFieldTables, "noFieldTables", true},
    {LossKind::kUnreadable, "unreadable", true},
    {LossKind::kNoCoding, "noCoding", false},
    {LossKind::kOtherMethod, "otherMethod", false},
    {LossKind::kOverBlockLimit, "overBlockLimit", false},
    {LossKind::kNoNames, "noNames", false},
    {LossKind::kNoValues, "noValues", false},
};
constexpr bool RowsInOrder() {
  // Row i must hold the kind whose value is i, because IsDamage and KindName index the table
  // without searching it.
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  return true;
}
static_assert(RowsInOrder(), "one row per kind, in the kinds' order");

// The instance number is the form's place among the positions sharing its code: with instances 0,
// 3 and 5, position 3 is found at index 1 and becomes instance 2. The position must be a valid one
// in the store.
LostForm FormAt(const FormList& forms, int32_t position) {
  const SourceForm& form = forms.InFileOrder(position);
  const std::span<const int32_t> instances = forms.InstancesOf(form.code);
  const auto at = std::find(instances.begin(), instances.end(), position);
  return {position, form.code, static_cast<int32_t>(at - instances.begin()) + 1};
}

// "form F1040EZ #1"
std::string FormWords(const LostForm& form) {
  return "form " + BytesForDisplay(form.code) + " #" + std::to_string(form.instance);
}

// The in-use entries of the form's newest value table: the values a reader
// could have read.
uint32_t ValuesOf(const SourceForm& form) {
  // A form without a value table counts as 0. The division drops an incomplete entry at the end,
  // so EntryInUse is asked about whole entries only.
  const ByteBuffer* table = form.valueTables.Newest();
  if (table == nullptr) return 0;
  uint32_t used = 0;
  for (uint32_t e = 0; e < table->capacity() / kValueEntrySize; ++e) used += EntryInUse(*table, e) ? 1 : 0;
  return used;
}

// The switch names every table and has no default, so a compiler that warns of unhandled
// enumerators can point here when one is added.
const BufferList& TablesOf(const SourceForm& form, FormTable table) {
  switch (table) {
    case FormTable::kNames: return form.nameTables;
    case FormTable::kValues: return form.valueTables;
    case FormTable::kTexts: break;
  }
  return form.textPools;
}

// Zero takes the plural: "0 entries".
std::string Plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a table's absence costs: "its 4 values were not read".
std::string WhatIsLost(FormTable table, const SourceForm& form, uint32_t announced) {
  // Lost names leave the values in place, so those can be counted in the form. A lost value table
  // leaves nothing to count, so its entries are worked out from the announced size: three times
  // kValueEntrySize gives "none of its 3 entries".
  switch (table) {
    case FormTable::kNames: {
      const uint32_t values = ValuesOf(form);
      if (values == 0) return "it has no values to read by them";
      return "its " + Plural(values, "value was", "values were") + " not read";
    }
    case FormTable::kValues:
      return "none of its " + Plural(announced / kValueEntrySize, "entry", "entries") +
             " was carried or listed";
    case FormTable::kTexts: break;
  }
  return "none of its texts was carried";
}

// Words for use inside a sentence; TableName gives the short names.
const char* TableWords(FormTable table) {
  switch (table) {
    case FormTable::kNames: return "field names";
    case FormTable::kValues: return "values";
    case FormTable::kTexts: break;
  }
  return "texts";
}

// passed.form must be a position in the store, since it is used here unchecked; TableLossesOf
// drops others before calling.
ReturnLoss LossOf(const FormList& forms, const PassedTable& passed) {
  ReturnLoss loss;
  const SourceForm& source = forms.InFileOrder(passed.form);
  const LostForm form = FormAt(forms, passed.form);
  const std::string who = FormWords(form);
  const std::string what = TableWords(passed.table);
  loss.form = form;
  loss.table = passed.table;
  switch (passed.loss) {
    case TableLoss::kNotExpanded:
    case TableLoss::kNoFieldTables:
      // Both cases read the same to a person, so only the kind keeps them apart.
      loss.kind = passed.loss == TableLoss::kNotExpanded ? LossKind::kNotExpanded : LossKind::kNoFieldTables;
      // Another copy of the table, older or newer, is read in its place.
      loss.words = TablesOf(source, passed.table).count() > 0
                       ? who + " lost a copy of its " + what + "; another copy was read in its place"
                       : who + " lost its " + what + ", so " + WhatIsLost(passed.table, source, passed.announced);
      break;
    case TableLoss::kShortStored: {
      loss.kind = LossKind::kShortTable;
      // Turns bytes into the unit that the sentence counts in; texts have no fixed entry size, so
      // they are counted in bytes.
      const uint32_t size = passed.table == FormTable::kNames    ? kNameEntrySize
                            : passed.table == FormTable::kValues ? kValueEntrySize
                                                                 : 1;
      const char* unit = passed.table == FormTable::kNames    ? "names"
                         : passed.table == FormTable::kValues ? "entries"
                                                              : "bytes";
      // The division rounds down, so an entry cut in the middle is not said to remain: two and a
      // half entries kept of four give "2 of 4 entries".
      loss.words = who + "'s " + what + " were cut short: " + std::to_string(passed.kept / size) + " of " +
                   std::to_string(passed.announced / size) + " " + unit + " remain, so " +
                   (passed.table == FormTable::kValues ? "the others were not carried or listed"
                    : passed.table == FormTable::kNames ? "some of its values may not have been read"
                                                        : "some of its texts were not carried");
      break;
    }
    case TableLoss::kNoCoding:
    case TableLoss::kOtherMethod:
      loss.kind = passed.loss == TableLoss::kNoCoding ? LossKind::kNoCoding : LossKind::kOtherMethod;
      // Set for these two cases only, where the method number is the reason for the loss.
      loss.method = passed.method;
      loss.words = who + " keeps its " + what + " in method " + std::to_string(passed.method) + ", which " +
                   (passed.loss == TableLoss::kNoCoding ? "the format defines no coding for"
                                                        : "this tool does not expand") +
                   ", so " +
                   (TablesOf(source, passed.table).count() > 0 ? std::string("another copy was read in its place")
                                                               : WhatIsLost(passed.table, source, passed.announced));
      break;
    case TableLoss::kOverBlockLimit:
      loss.kind = LossKind::kOverBlockLimit;
      loss.words = who + " announces " + what + " of " + std::to_string(passed.announced) +
                   " bytes, more than a block of the format holds (" + std::to_string(kMaxBlockSize) +
                   "), so " + WhatIsLost(passed.table, source, passed.announced);
      break;
  }
  return loss;
}

}  // namespace

// The kind is the row number, which the static_assert on RowsInOrder makes sound for the declared
// kinds.
bool IsDamage(LossKind kind) { return kKinds[static_cast<size_t>(kind)].damage; }
const char* KindName(LossKind kind) { return kKinds[static_cast<size_t>(kind)].name; }

const char* TableName(FormTable table) {
  switch (table) {
    case FormTable::kNames: return "names";
    case FormTable::kValues: return "values";
    case FormTable::kTexts: break;
  }
  return "texts";
}

// Takes two passes: the reports first, marking the forms they explain, then the stored forms,
// where only unmarked gaps become losses. Without the marks, one lost table could be told twice.
std::vector<ReturnLoss> TableLossesOf(const FormList& forms, const std::vector<PassedTable>& passed) {
  std::vector<ReturnLoss> losses;
  // A form whose table was passed over is told of by that.
  std::vector<bool> namesTold(static_cast<size_t>(forms.count()), false);
  std::vector<bool> valuesTold(static_cast<size_t>(forms.count()), false);
  for (const PassedTable& table : passed) {
    // Must come before the form number is used as an index into the store and the two marks.
    if (table.form < 0 || table.form >= forms.count()) continue;
    losses.push_back(LossOf(forms, table));
    if (table.table == FormTable::kNames) namesTold[static_cast<size_t>(table.form)] = true;
    if (table.table == FormTable::kValues) valuesTold[static_cast<size_t>(table.form)] = true;
  }
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    // With a report on its value table, the form falls through to the names check, where a count
    // of 0 values ends it.
    if (form.valueTables.count() == 0 && !valuesTold[static_cast<size_t>(i)]) {
      ReturnLoss loss;
      loss.kind = LossKind::kNoValues;
      loss.form = FormAt(forms, i);
      loss.table = FormTable::kValues;
      loss.words = FormWords(*loss.form) + " has no table of values, so nothing of it could be carried";
      losses.push_back(std::move(loss));
      // Without values, missing field names cost nothing more, so the form gets one loss.
      continue;
    }
    if (namesTold[static_cast<size_t>(i)] || form.nameTables.count() > 0) continue;
    const uint32_t values = ValuesOf(form);
    // A form whose value table has no entry in use loses nothing by having no names.
    if (values == 0) continue;
    ReturnLoss loss;
    loss.kind = LossKind::kNoNames;
    loss.form = FormAt(forms, i);
    loss.table = FormTable::kNames;
    loss.words = FormWords(*loss.form) + " has no table of field names, so its " +
                 Plural(values, "value", "values") + " could not be read by name";
    losses.push_back(std::move(loss));
  }
  // Damage first; each kind in the order met, which is file order.
  std::stable_sort(losses.begin(), losses.end(),
                   [](const ReturnLoss& a, const ReturnLoss& b) { return a.damage() && !b.damage(); });
  return losses;
}

// The newest stored form marks how far the reading came. After three forms the sentence says "its
// form 3 of the file"; with none stored, the loss has no form and concerns the return as a whole.
ReturnLoss UnreadablePast(const FormList& forms) {
  ReturnLoss loss;
  loss.kind = LossKind::kUnreadable;
  if (forms.count() == 0) {
    loss.words = "the return's data could not be read, not even its first form";
    return loss;
  }
  loss.form = FormAt(forms, forms.count() - 1);
  loss.words = "the return's data could not be read past " + FormWords(*loss.form) + ", its form " +
               std::to_string(forms.count()) + " of the file: that form may be incomplete, and the forms after it are missing";
  return loss;
}

// False for an empty list.
bool AnyDamage(const std::vector<ReturnLoss>& losses) {
  return std::any_of(losses.begin(), losses.end(), [](const ReturnLoss& loss) { return loss.damage(); });
}

// With withoutCut, an empty result does not prove the return undamaged: the cut may have been the
// only damage. AnyDamage answers that question.
std::string DamageWhy(const std::vector<ReturnLoss>& losses, bool withoutCut) {
  std::string why;
  for (const ReturnLoss& loss : losses) {
    if (!loss.damage() || (withoutCut && loss.kind == LossKind::kUnreadable)) continue;
    // The opening words go before the first sentence only; later ones follow a semicolon.
    why += (why.empty() ? "the return is damaged: " : "; ") + loss.words;
  }
  return why;
}

}  // namespace lx::cli
