/*
 * Builds return descriptions for the decoding tests, loads written bodies into a form store and
 * reports where two descriptions differ. SampleDescription puts its forms together mostly through
 * MakeForm, and the flags it is given travel with the description. Parse needs the same flags
 * again as an argument, because they decide how the body's tables are read. The helpers share no
 * state; the store belongs to the caller.
 */
#include "description_fixtures.h"

#include <sstream>

#include "decode/record_parser.h"
#include "returnfile/memory_reader.h"

namespace lx::test {

std::vector<DataFlags> AllFlagCombinations() {
  std::vector<DataFlags> all;
  // The three low bits of the counter become the three members, so 0 turns all of them off and 7
  // turns all of them on.
  for (int bits = 0; bits < 8; ++bits) {
    all.push_back(DataFlags{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});
  }
  return all;
}

// The result serves as the name of a parameterized gtest case, so it is made of letters and
// underscores only.
std::string FlagsName(const DataFlags& flags) {
  std::string name;
  name += flags.order ? "order" : "noorder";
  name += flags.layout ? "_layout" : "_nolayout";
  name += flags.swapped ? "_swapped" : "_plain";
  return name;
}

FormDescription MakeForm(std::string code, std::vector<std::pair<std::string, uint16_t>> names,
                         std::vector<ValueEntryDescription> values,
                         std::vector<std::pair<uint16_t, std::string>> texts) {
  FormDescription form;
  form.code = std::move(code);
  // An empty list leaves the optional unset, which means an absent table. A table that is present
  // with no entries has to be set on the form directly.
  if (!names.empty()) form.names = std::move(names);
  if (!values.empty()) form.values = std::move(values);
  if (!texts.empty()) form.texts = std::move(texts);
  return form;
}

ReturnDescription SampleDescription(DataFlags flags) {
  ReturnDescription d;
  d.flags = flags;
  // Numbers whose bytes all differ, so that a byte order slip shows.
  d.forms.push_back(MakeForm("F1040", {{"L7      ", 0x0102}, {"SSN     ", 0x0A0B}},
                             {{0x0102, 0, 0x01020304, 1, true},
                              {0x0A0B, 0, static_cast<int32_t>(0xA1B2C3D4), 1, true},
                              {0x0102, 3, -250, 0x81, true},
                              {0x0505, 1, 77, 0, false}},
                             {{0xA1B2, "123-45-6789"}, {0x0003, ""}}));
  // Two forms share a code, so each one's tables must stay with it. Without LayoutFlag a text id
  // is the value's high half: 0x00050006 refers to text 5 here, and 0x00090000 to text 9 in the
  // next form.
  d.forms.push_back(MakeForm("FW2", {{"EIN     ", 7}}, {{7, 0, 0x00050006, 1, true}},
                             {{5, "12-3456789"}}));
  d.forms.push_back(MakeForm("FW2", {{"EIN     ", 7}}, {{7, 0, 0x00090000, 1, true}},
                             {{9, "98-7654321"}}));
  d.forms.push_back(MakeForm("FEMPTY", {}, {}));
  FormDescription onlyTexts;
  onlyTexts.code = "FTEXTS";
  std::string allBytes;
  // The loop starts at 1 because a zero byte ends a text in the pool. The counter is an int, as an
  // 8-bit one would wrap before reaching 256.
  for (int b = 1; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  onlyTexts.texts = std::vector<std::pair<uint16_t, std::string>>{{0xFFFF, allBytes}, {0, "x"}};
  d.forms.push_back(onlyTexts);
  // A long table: repetitive enough to compress well, long enough for
  // distances beyond 255 and copies of the longest length.
  std::vector<ValueEntryDescription> many;
  std::vector<std::pair<std::string, uint16_t>> manyNames;
  for (uint16_t i = 0; i < 600; ++i) {
    // Field and copy together are unique: entry 85 is field 5, copy 2, value 85000, and entry 599
    // is field 39, copy 14. Every seventh entry, starting with the first, is unused.
    many.push_back({static_cast<uint16_t>(i % 40), static_cast<uint16_t>(i / 40),
                    static_cast<int32_t>(i * 1000), static_cast<uint8_t>(i % 3 == 0 ? 1 : 3),
                    i % 7 != 0});
  }
  for (uint16_t i = 0; i < 40; ++i) {
    std::string name = "L";
    name += std::to_string(i);
    // Names are looked up with exactly eight characters, so "L7" is padded with six spaces.
    name.resize(8, ' ');
    manyNames.emplace_back(name, i);
  }
  d.forms.push_back(MakeForm("FSCHC", manyNames, many, {{1, std::string(300, 'A')}}));
  d.forms.push_back(MakeForm("FASSET", {{"COST    ", 1}}, {}, {}));
  return d;
}

int Parse(const std::vector<uint8_t>& body, const DataFlags& flags, FormList& forms) {
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  return LoadReturnData(reader, flags, forms);
}

namespace {

// The parts are streamed in order, so a uint8_t would appear as a character and not as a number.
template <typename... T>
std::string Show(const T&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  return s.str();
}

}  // namespace

// Only the forms are compared, in order; the flags of the two descriptions are not looked at.
std::string FirstDifference(const ReturnDescription& expected, const ReturnDescription& actual) {
  // Equal counts are needed before the loop, which uses one index for both lists.
  if (expected.forms.size() != actual.forms.size()) {
    return Show("form count ", expected.forms.size(), " vs ", actual.forms.size());
  }
  for (size_t i = 0; i < expected.forms.size(); ++i) {
    const FormDescription& e = expected.forms[i];
    const FormDescription& a = actual.forms[i];
    // Naming the expected code is enough, since a differing code returns before this is first
    // called.
    const auto where = [&](const char* what) { return Show("form ", i, " (", e.code, "): ", what); };
    if (e.code != a.code) return Show("form ", i, ": code ", e.code, " vs ", a.code);
    // Presence is compared before contents, so both optionals are known to be set when they are
    // dereferenced. An absent table and an empty one count as different.
    if (e.names.has_value() != a.names.has_value()) return where("names presence");
    if (e.names && *e.names != *a.names) return where("names");
    if (e.texts.has_value() != a.texts.has_value()) return where("texts presence");
    if (e.texts && *e.texts != *a.texts) return where("texts");
    if (e.values.has_value() != a.values.has_value()) return where("values presence");
    // Both sides lack values at this point, so the form is equal and the loop moves on.
    if (!e.values) continue;
    if (e.values->size() != a.values->size()) return where("value count");
    for (size_t k = 0; k < e.values->size(); ++k) {
      const ValueEntryDescription& x = (*e.values)[k];
      const ValueEntryDescription& y = (*a.values)[k];
      if (x.field != y.field || x.copy != y.copy || x.value != y.value || x.flags != y.flags ||
          x.used != y.used) {
        return Show("form ", i, " (", e.code, "): value entry ", k);
      }
    }
  }
  return "";
}

}  // namespace lx::test
