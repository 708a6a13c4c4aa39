// The description JSON and its by-name forms, in-process: what pack makes of
// fields, when unpack may give fields back, every kind of bad input with the
// place it is reported at, the bounds on nesting and keys, and byte strings
// in JSON.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bounds/heap_counter.h"
#include "byte_text.h"
#include "description_json.h"
#include "named_fields.h"

namespace lx::cli {
namespace {

// A failed parse is recorded with its message but does not stop the test, so each caller asserts
// the result before looking inside it.
std::optional<ReturnDescription> Parse(const std::string& json, DataFlags forced = {}) {
  std::string error;
  std::optional<ReturnDescription> description = ParseDescription(json, forced, error);
  EXPECT_TRUE(description.has_value()) << error;
  return description;
}

// Seven fields give six names and five values. WAGES occurs twice and keeps number 1, its second
// entry differing only in copy and value. NOTE has no value and DONE is false, so both take a name
// number but add no entry.
TEST(NamedTablesTest, PackNumbersNamesAndTextsInOrderOfFirstUse) {
  const auto description = Parse(R"({"forms": [{"code": "FW2", "fields": [
      {"name": "WAGES", "number": 5120000},
      {"name": "EIN", "text": "36-4179255"},
      {"name": "SPBX", "flag": true},
      {"name": "STATEST", "copy": 2, "text": "IL"},
      {"name": "WAGES", "copy": 1, "number": -7},
      {"name": "NOTE"},
      {"name": "DONE", "flag": false}]}]})");
  ASSERT_TRUE(description);
  const FormDescription& form = description->forms.at(0);
  using Names = std::vector<std::pair<std::string, uint16_t>>;
  // Names are stored padded with spaces to 8 bytes, and the numbers count from 1.
  EXPECT_EQ(form.names, (Names{{"WAGES   ", 1}, {"EIN     ", 2}, {"SPBX    ", 3},
                               {"STATEST ", 4}, {"NOTE    ", 5}, {"DONE    ", 6}}));
  using Texts = std::vector<std::pair<uint16_t, std::string>>;
  EXPECT_EQ(form.texts, (Texts{{1, "36-4179255"}, {2, "IL"}}));
  ASSERT_TRUE(form.values);
  ASSERT_EQ(form.values->size(), 5u);
  // Each row is field number, copy, value. Without the layout flag a text entry holds its text id
  // in the upper 16 bits, so text 1 is stored as 65536 and text 2 as 131072; a true flag is stored
  // as 1.
  const std::vector<std::vector<int32_t>> expected = {
      {1, 0, 5120000}, {2, 0, 1 << 16}, {3, 0, 1}, {4, 2, 2 << 16}, {1, 1, -7}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const ValueEntryDescription& entry = (*form.values)[i];
    EXPECT_EQ(entry.field, expected[i][0]) << i;
    EXPECT_EQ(entry.copy, expected[i][1]) << i;
    EXPECT_EQ(entry.value, expected[i][2]) << i;
    EXPECT_EQ(entry.flags, 1) << i;
    EXPECT_TRUE(entry.used) << i;
  }
}

// The layout flag is forced by the caller here, as the JSON does not mention it. The same two
// texts would be stored as 65536 and 131072 without it.
TEST(NamedTablesTest, LayoutFlagPutsTextIdsInTheLowBits) {
  const auto description =
      Parse(R"({"forms": [{"code": "F", "fields": [{"name": "A", "text": "x"},
                                                   {"name": "B", "text": "y"}]}]})",
            DataFlags{false, true, false});
  ASSERT_TRUE(description);
  EXPECT_TRUE(description->flags.layout);
  EXPECT_EQ(description->forms[0].values->at(0).value, 1);
  EXPECT_EQ(description->forms[0].values->at(1).value, 2);
}

// An empty field list must leave the three tables absent, not present and empty:
// RecoverNamedFields refuses a form whose text pool is present but empty.
TEST(NamedTablesTest, AFormWithoutFieldsHasNoTables) {
  const auto description = Parse(R"({"forms": [{"code": "FEMPTY", "fields": []}]})");
  ASSERT_TRUE(description);
  EXPECT_FALSE(description->forms[0].names);
  EXPECT_FALSE(description->forms[0].values);
  EXPECT_FALSE(description->forms[0].texts);
}

// Tables pack makes come back as the same fields, under either layout.
TEST(NamedTablesTest, RecoveredFieldsMakeTheSameTables) {
  // The five fields cover a text, numbers, a field with no value and a name used again under
  // another copy. ZIP takes text id 1, so the next text in order is id 2; that is how the number
  // 65536, which would mean id 1, is told from a text.
  std::vector<NamedField> fields(5);
  fields[0].name = "ZIP";
  fields[0].kind = NamedField::Kind::kText;
  fields[0].text = "627041843";
  fields[1].name = "HCOPYNUM";
  fields[1].kind = NamedField::Kind::kNumber;
  fields[1].number = 65536;  // looks like a text id, but the next text is not 1
  fields[2].name = "SPARE";
  fields[3].name = "L6C1A";
  fields[3].copy = 3;
  fields[3].kind = NamedField::Kind::kText;
  fields[4].name = "ZIP";
  fields[4].copy = 1;
  fields[4].kind = NamedField::Kind::kNumber;
  fields[4].number = -1;
  for (const bool layout : {false, true}) {
    FormDescription form;
    form.code = "FINFOWKS";
    std::string error;
    ASSERT_TRUE(BuildNamedTables(fields, layout, form, error)) << error;
    // Recovery must be given the layout the tables were built with, because the tables themselves
    // do not say which half of a value holds a text id.
    const auto recovered = RecoverNamedFields(form, layout);
    ASSERT_TRUE(recovered) << layout;
    FormDescription rebuilt;
    rebuilt.code = form.code;
    ASSERT_TRUE(BuildNamedTables(*recovered, layout, rebuilt, error)) << error;
    // Compares tables and not fields, since exact tables are what a round trip through unpack and
    // pack has to preserve.
    EXPECT_TRUE(SameTables(rebuilt, form)) << layout;
  }
}

// Tables pack would not make stay raw: unpack must describe them exactly.
TEST(NamedTablesTest, TablesPackWouldNotMakeAreNotGivenByName) {
  // The smallest tables that can be given by name: two names numbered 1 and 2, and one number for
  // each. The entries keep their default flag byte and used mark, which recovery accepts.
  const auto base = [] {
    FormDescription form;
    form.code = "F";
    form.names = std::vector<std::pair<std::string, uint16_t>>{{"A       ", 1}, {"B       ", 2}};
    form.values = std::vector<ValueEntryDescription>(2);
    (*form.values)[0].field = 1;
    (*form.values)[0].value = 5;
    (*form.values)[1].field = 2;
    (*form.values)[1].value = 6;
    return form;
  };
  // Shows that the unchanged base is recoverable, so a refusal below can only come from the one
  // change made to it.
  ASSERT_TRUE(RecoverNamedFields(base(), false));
  struct Case {
    const char* what;
    void (*change)(FormDescription&);
  };
  // Each case breaks one rule and keeps the rest intact where it can. The numbering case, for
  // instance, changes the name and its entry to 7 together, so the entry still finds its name and
  // only the count from 1 is wrong. In the duplicate case both entries end up as field 1, copy 0.
  const Case cases[] = {
      {"an entry without its used mark", [](FormDescription& f) { (*f.values)[0].used = false; }},
      {"a flag byte other than 1", [](FormDescription& f) { (*f.values)[1].flags = 3; }},
      {"field numbers not counted from 1",
       [](FormDescription& f) { (*f.names)[0].second = 7; (*f.values)[0].field = 7; }},
      {"an entry naming no field", [](FormDescription& f) { (*f.values)[1].field = 9; }},
      {"the same field and copy twice", [](FormDescription& f) { (*f.values)[1].field = 1; }},
      {"a name of spaces only", [](FormDescription& f) { (*f.names)[1].first = "        "; }},
      {"a name shorter than 8 bytes", [](FormDescription& f) { (*f.names)[1].first = "B"; }},
      {"an empty text pool", [](FormDescription& f) { f.texts.emplace(); }},
      {"a text no entry names",
       [](FormDescription& f) { f.texts = std::vector<std::pair<uint16_t, std::string>>{{1, "t"}}; }},
      {"values without names", [](FormDescription& f) { f.names.reset(); }},
  };
  for (const Case& c : cases) {
    // A fresh base for every case, so that changes do not add up.
    FormDescription form = base();
    c.change(form);
    EXPECT_FALSE(RecoverNamedFields(form, false)) << c.what;
  }
}

// Both expectations are searched for as parts of the message, so a case may give just the end of a
// place, such as fields[0] for an error reported at forms[0] (F): fields[0].
struct BadInput {
  const char* json;
  const char* where;  // the place the error must name
  const char* what;   // and what it must say was expected
};

TEST(DescriptionJsonTest, BadInputNamesThePlaceAndWhatWasExpected) {
  // Numeric cases sit just outside their range: 65536 for a copy, 2147483648 for a number and 256
  // for flags. A place carries the form's code in brackets once the code has been read, and just
  // the index when it is missing.
  const BadInput cases[] = {
      {"{\"forms\": [\n  {\"code\": \"F\",]}", "line 2", "not valid JSON"},
      {R"({"forms": [], "order": -1e999})", "", "not valid JSON: number overflow parsing '-1e999'"},
      {"[]", "", "the description must be a JSON object"},
      {R"({"forms": [], "flags": {}})", "", "unknown key \"flags\""},
      {R"({"order": 1, "forms": []})", "", "\"order\" must be true or false"},
      {R"({"layout": false})", "", "needs \"forms\""},
      {R"({"forms": [{"fields": []}]})", "forms[0]", "needs a \"code\""},
      {R"({"forms": [{"code": "F"}]})", "forms[0] (F)", "needs \"fields\""},
      {R"({"forms": [{"code": "F\u0000"}]})", "forms[0]", "U+0000"},
      {R"({"forms": [{"code": "F", "feilds": []}]})", "forms[0] (F)", "unknown key \"feilds\""},
      {R"({"forms": [{"code": "F", "fields": [], "names": []}]})", "forms[0] (F)", "not both"},
      {R"({"forms": [{"code": "A", "fields": []}, {"code": "FW2", "fields": [{"copy": 1}]}]})",
       "forms[1] (FW2): fields[0]", "needs a \"name\""},
      {R"({"forms": [{"code": "F", "fields": [{"name": "TOOLONGNAME"}]}]})", "fields[0]",
       "longer than 8 characters"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "   "}]}]})", "fields[0]", "name is empty"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "copy": 65536}]}]})", "fields[0]",
       "\"copy\" must be a whole number from 0 to 65535"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "number": 1.5}]}]})", "fields[0]",
       "\"number\" must be a whole number from -2147483648 to 2147483647"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "number": 2147483648}]}]})",
       "fields[0]", "\"number\" must be a whole number"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "text": "12 €"}]}]})", "fields[0]",
       "above U+00FF"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "text": "x", "number": 1}]}]})",
       "fields[0]", "at most one of"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "flag": "yes"}]}]})", "fields[0]",
       "\"flag\" must be true or false"},
      {R"({"forms": [{"code": "F", "fields": [{"name": "A", "number": 1},
                                              {"name": "B"}, {"name": "A", "number": 2}]}]})",
       "fields[2]", "A copy 0 has a value already in fields[0]"},
      {R"({"forms": [{"code": "F", "names": [["A", 1, 2]]}]})", "names[0]",
       "must be [name, field number]"},
      {R"({"forms": [{"code": "F", "names": [["NINECHARS", 1]]}]})", "names[0]",
       "longer than 8 characters"},
      {R"({"forms": [{"code": "F", "values": [{"field": 1}]}]})", "values[0]",
       "needs \"field\" and \"value\""},
      {R"({"forms": [{"code": "F", "values": [{"field": 1, "value": 2, "flags": 256}]}]})",
       "values[0]", "\"flags\" must be a whole number from 0 to 255"},
      {R"({"forms": [{"code": "F", "values": [{"field": 1, "value": 2, "mark": 1}]}]})",
       "values[0]", "unknown key \"mark\""},
      {R"({"forms": [{"code": "F", "texts": [[70000, "x"]]}]})", "texts[0]",
       "\"text id\" must be a whole number from 0 to 65535"},
      {R"({"forms": [{"code": "F", "texts": "abc"}]})", "forms[0] (F)", "must be a JSON array"},
  };
  for (const BadInput& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDescription(c.json, DataFlags{}, error)) << c.json;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.json << "\n  error: " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.json << "\n  error: " << error;
    // Messages must stay on one line even when the JSON itself spans several, as in the first
    // case.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// A description whose "forms" holds arrays or objects inside one another,
// levels deep in all (the root object and "forms" counted).
std::string Nested(int levels, bool objects) {
  std::string json = "{\"forms\": [";
  for (int level = 2; level < levels; ++level) json += objects ? "{\"a\": " : "[";
  json += "1";
  for (int level = 2; level < levels; ++level) json += objects ? "}" : "]";
  return json + "]}";
}

TEST(DescriptionJsonTest, DeepNestingAndLongKeysAreRefusedWithAMessage) {
  struct Case {
    std::string json;
    const char* what;  // what the error must say
  };
  // The cases come in pairs around each bound: 64 and 65 levels, 4096 and 4097 key bytes. At the
  // bound the message is about the description's content, which proves that the reader let the
  // text through.
  const Case cases[] = {
      // At the bounds the text is read, and refused for what it holds.
      {Nested(64, false), "forms[0]: a form must be a JSON object"},
      {Nested(64, true), "forms[0]: unknown key \"a\""},
      {R"({"forms": [], ")" + std::string(4096, 'k') + R"(": 1})", "unknown key"},
      // One past them it is not.
      {Nested(65, false), "JSON nested deeper than 64 levels"},
      {Nested(65, true), "JSON nested deeper than 64 levels"},
      {R"({"forms": [], ")" + std::string(4097, 'k') + R"(": 1})", "a key longer than 4096 bytes"},
      {R"({"forms": [{"code": "F", ")" + std::string(5000, 'k') + R"(": []}]})",
       "a key longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Only the first 80 bytes are printed, as the keys run to thousands of characters.
    EXPECT_FALSE(ParseDescription(c.json, DataFlags{}, error)) << c.json.substr(0, 80);
    EXPECT_NE(error.find(c.what), std::string::npos) << c.json.substr(0, 80) << "\n  error: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// The nesting is refused as it is read: eight mebibytes of brackets cost no
// more heap than the few levels read before the refusal, where the whole
// tree would take hundreds of mebibytes.
TEST(DescriptionJsonTest, DeepNestingIsRefusedBeforeTheTreeGrows) {
  for (const char opener : {'[', '{'}) {
    // The brackets are never closed, so the input is also broken at its end; the expected message
    // shows that reading stopped at the depth bound and not there.
    std::string text(std::size_t{8} << 20, opener);
    // An object needs a key before it can hold another, so the text is rebuilt from five-byte
    // pieces until it reaches 8 MiB.
    if (opener == '{') {
      text.clear();
      while (text.size() < (std::size_t{8} << 20)) text += "{\"a\":";
    }
    // Measured after the text is built, so that neither its 8 MiB nor the growth of the string
    // counts towards the limit of 256 KiB.
    const std::size_t before = bounds::HeapLive();
    bounds::ResetHeapPeak();
    std::string error;
    EXPECT_FALSE(ParseDescription(text, DataFlags{}, error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
    EXPECT_LT(bounds::HeapPeak() - before, std::size_t{256} << 10) << "opener " << opener;
  }
}

TEST(DescriptionJsonTest, RawFormsAreFormattedAndReadBackExactly) {
  ReturnDescription description;
  description.flags = DataFlags{true, true, true};
  // Room for both forms up front keeps the reference form valid when the second emplace_back runs;
  // it is still used in the comparisons at the end.
  description.forms.reserve(2);
  FormDescription& form = description.forms.emplace_back();
  form.code = "F\xE9\x80";
  // These tables cannot be given by name: the numbers do not count from 1, one name is only 7
  // bytes long, and the entry below has neither the used mark nor flag byte 1. Formatting
  // therefore has to fall back to the raw tables.
  form.names = std::vector<std::pair<std::string, uint16_t>>{{"HCOPYNUM", 41451}, {"\x01\xFFname ", 7}};
  ValueEntryDescription entry;
  entry.field = 41451;
  entry.copy = 65535;
  entry.value = std::numeric_limits<int32_t>::min();
  entry.flags = 254;
  entry.used = false;
  form.values = std::vector<ValueEntryDescription>{entry};
  // Ids 0 and 65535 are the ends of the accepted range, and the bytes from 0x7F up check that
  // non-ASCII text survives the trip.
  form.texts = std::vector<std::pair<uint16_t, std::string>>{{0, ""}, {65535, "\x7F\xA0\xFF"}};
  FormDescription& bare = description.forms.emplace_back();
  bare.code = "FNAMES";
  bare.names = std::vector<std::pair<std::string, uint16_t>>{{"A       ", 1}};
  // Present but empty, with the values table left absent, so this form too has to be written raw.
  bare.texts = std::vector<std::pair<uint16_t, std::string>>{};

  const std::string text = FormatDescription(description);
  EXPECT_NE(text.find("\"names\""), std::string::npos) << "raw form expected:\n" << text;
  std::string error;
  const std::optional<ReturnDescription> back = ParseDescription(text, DataFlags{}, error);
  ASSERT_TRUE(back) << error << "\n" << text;
  // The parse forces no flags, so all three must have come from the text.
  EXPECT_TRUE(back->flags.order && back->flags.layout && back->flags.swapped);
  ASSERT_EQ(back->forms.size(), 2u);
  EXPECT_TRUE(SameTables(back->forms[0], form));
  EXPECT_TRUE(SameTables(back->forms[1], bare));
  // Formatting the result again must give identical text, which also covers the form codes and
  // whatever else the output shows.
  EXPECT_EQ(FormatDescription(*back), text);
}

// Bytes below 0x80 stay one byte in UTF-8 and the other 128 take two, which makes 384 in all. The
// way back accepts code points up to U+00FF only, so U+0100 is the first one refused.
TEST(ByteTextTest, EveryByteSurvivesJsonText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = BytesToUtf8(all);
  EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
  EXPECT_EQ(Utf8ToBytes(utf8), all);
  EXPECT_FALSE(Utf8ToBytes("\xE2\x82\xAC"));  // U+20AC stands for no single byte
  EXPECT_FALSE(Utf8ToBytes("\xC4\x80"));      // U+0100
}

// Display differs from the JSON form: byte 0x80 appears as the euro sign, its Windows-1252
// meaning, where BytesToUtf8 writes a two-byte sequence. Control bytes and 0x81, which
// Windows-1252 leaves unassigned, become \x escapes, and a backslash is doubled so that it cannot
// be mistaken for the start of one.
TEST(ByteTextTest, DisplayShowsWindows1252AndEscapesTheRest) {
  EXPECT_EQ(BytesForDisplay("Caf\xE9 \x80 5"), "Caf\xC3\xA9 \xE2\x82\xAC 5");
  EXPECT_EQ(BytesForDisplay(std::string("a\x01\x81\\", 4)), "a\\x01\\x81\\\\");
}

}  // namespace
}  // namespace lx::cli
