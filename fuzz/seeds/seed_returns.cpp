/*
 * Fills returns with made-up values, using a compiled-in table of the fields to set on each form
 * code. ScheduleCodes lists the codes, GroupReturn takes a run of them, and FilledForm picks the
 * table's rows for one code and collects them in a SeedForm. The flags given to a form must be
 * those of its return, because the layout flag decides where a value holds its text id.
 */
#include "seed_returns.h"

#include <cstdint>
#include <utility>

#include "forms/form_schedule.h"

namespace lx::seeds {
namespace {

struct SeedField {
  std::string_view code;
  std::string_view name;
  bool text;
  uint16_t copy;
};

constexpr SeedField kSeedFields[] = {
#include "seed_fields.inc"
};

// The parent forms whose "HCOPYNUM" the child-form converters are told about.
constexpr std::string_view kParentCodes[] = {"FSCHC", "FSCHE1WS", "FSCHF",
                                             "F2106", "F8829",    "F4835"};
constexpr std::string_view kCopyNumberName = "HCOPYNUM";
constexpr int32_t kFirstAmount = 12345;
// Forms that no converter reads still carry a table: a conversion in which no
// table was ever loaded reads no number at all.
constexpr std::string_view kFillerName = "AMOUNT  ";

// Field numbers and text ids of one form, numbered from 1 in first use.
class SeedForm {
 public:
  SeedForm(std::string_view code, DataFlags flags) : flags_(flags) { form_.code = code; }

  void Number(std::string_view name, int32_t value, uint16_t copy) { Entry(name, value, copy); }
  // Text adds a value too, so a form with only texts does not count as empty.
  bool empty() const { return !form_.values; }
  void Text(std::string_view name, std::string_view text, uint16_t copy) {
    if (!form_.texts) form_.texts.emplace();
    // The second text gets id 2, which its value holds as 2 with the layout flag and as 2 << 16 =
    // 131072 without.
    const auto id = static_cast<uint16_t>(form_.texts->size() + 1);
    form_.texts->emplace_back(id, std::string(text));
    // A text value names its id in the high half, or the low one with LayoutFlag.
    const int32_t value = flags_.layout ? int32_t{id} : static_cast<int32_t>(uint32_t{id} << 16);
    Entry(name, value, copy);
  }
  // Moves the form out, so the SeedForm must not be used afterwards.
  FormDescription take() { return std::move(form_); }

 private:
  void Entry(std::string_view name, int32_t value, uint16_t copy) {
    if (!form_.names) form_.names.emplace();
    // Zero can mean "not found" because numbers start at 1. A name seen before keeps its number,
    // so its copies share one name entry.
    uint16_t field = 0;
    for (const auto& [known, number] : *form_.names) {
      if (known == name) field = number;
    }
    if (field == 0) {
      field = static_cast<uint16_t>(form_.names->size() + 1);
      form_.names->emplace_back(std::string(name), field);
    }
    if (!form_.values) form_.values.emplace();
    form_.values->push_back({.field = field, .copy = copy, .value = value});
  }

  DataFlags flags_;
  FormDescription form_;
};

}  // namespace

std::vector<std::string> ScheduleCodes() {
  std::vector<std::string> codes;
  for (const ScheduleRow& row : FormSchedule()) {
    if (row.code.empty()) continue;
    bool known = false;
    // Keeps the first occurrence, so the codes stay in schedule order.
    for (const std::string& code : codes) known = known || code == row.code;
    if (!known) codes.emplace_back(row.code);
  }
  return codes;
}

FormDescription FilledForm(std::string_view code, DataFlags flags, int instance) {
  SeedForm form(code, flags);
  // Instance 1 starts at 13345 and its next number is 14122; texts do not advance the amount.
  int32_t amount = kFirstAmount + 1000 * instance;
  for (const SeedField& field : kSeedFields) {
    if (field.code != code) continue;
    if (field.text) {
      form.Text(field.name, field.name.starts_with("ZIP") ? "123456789" : "Sample 12", field.copy);
    } else {
      form.Number(field.name, amount, field.copy);
      amount += 777;
    }
  }
  for (const std::string_view parent : kParentCodes) {
    // Copy numbers count from 1, so instance 0 is told as 1.
    if (parent == code) form.Number(kCopyNumberName, instance + 1, 0);
  }
  if (form.empty()) form.Number(kFillerName, amount, 0);
  return form.take();
}

ReturnDescription GroupReturn(const std::vector<std::string>& codes, std::size_t first,
                              std::size_t count, DataFlags flags) {
  ReturnDescription description;
  description.flags = flags;
  // The run is cut at the end of codes, and a first beyond it gives a return without forms.
  for (std::size_t i = first; i < codes.size() && i < first + count; ++i) {
    description.forms.push_back(FilledForm(codes[i], flags, 0));
    // These codes get two instances with different amounts, so a return can hold more than count
    // forms.
    if (codes[i].starts_with("FW2") || codes[i].starts_with("F1099")) {
      description.forms.push_back(FilledForm(codes[i], flags, 1));
    }
  }
  return description;
}

}  // namespace lx::seeds
