// Selection and the four lookups, over stores built by our writer and the
// parser, under every flag combination where byte orders matter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "decode/field_index.h"
#include "decode/form_list.h"
#include "description_fixtures.h"
#include "writer/return_description.h"

namespace lx::test {
namespace {

// A parsed store of the forms, written with the flags.
struct Store {
  Store(std::vector<FormDescription> forms, DataFlags f = {}) : flags(f) {
    ReturnDescription d;
    d.flags = flags;
    d.forms = std::move(forms);
    const std::vector<uint8_t> body = BuildReturnBody(d);
    EXPECT_EQ(Parse(body, flags, list), 1);
  }
  DataFlags flags;
  FormList list;
};

// A form whose field "ID      " (number 1) holds the value: which instance
// a selection took.
FormDescription Tagged(const std::string& code, int32_t id) {
  return MakeForm(code, {{"ID      ", 1}}, {{1, 0, id, 1, true}});
}

// A parent form with its HCOPYNUM.
FormDescription Parent(const std::string& code, int32_t copyNumber) {
  return MakeForm(code, {{"HCOPYNUM", 9}}, {{9, 0, copyNumber, 1, true}});
}

int32_t Id(const FieldIndex& index) { return index.FindValue(index.FieldNumberOf("ID      "), 0); }

TEST(SelectionTest, NextInstanceVisitsTheFormsInFileOrderThenFails) {
  Store s({Tagged("FW2", 1), Tagged("F1040", 0), Tagged("FW2", 2), Tagged("FW2G", 0), Tagged("FW2", 3)});
  FieldIndex index(s.list, s.flags);
  for (int32_t expected : {1, 2, 3}) {
    ASSERT_EQ(index.SelectNextInstance("FW2", nullptr, false, nullptr), 1);
    EXPECT_EQ(Id(index), expected);
  }
  EXPECT_EQ(index.SelectNextInstance("FW2", nullptr, false, nullptr), 0);
  // Another code starts over at its first instance, and so does the first again.
  ASSERT_EQ(index.SelectNextInstance("F1040", nullptr, false, nullptr), 1);
  ASSERT_EQ(index.SelectNextInstance("FW2", nullptr, false, nullptr), 1);
  EXPECT_EQ(Id(index), 1);
}

TEST(SelectionTest, ThePrefixFlagMatchesCodesThatBeginWithTheCode) {
  Store s({Tagged("FASSE", 1), Tagged("FAS", 0), Tagged("FASSET2", 2), Tagged("XFASSE", 0),
           Tagged("FASSE1", 3)});
  FieldIndex index(s.list, s.flags);
  for (int32_t expected : {1, 2, 3}) {
    ASSERT_EQ(index.SelectNextInstance("FASSE", nullptr, true, nullptr), 1);
    EXPECT_EQ(Id(index), expected);
  }
  EXPECT_EQ(index.SelectNextInstance("FASSE", nullptr, true, nullptr), 0);
}

TEST(SelectionTest, ParentCopyNumbersComeFromTheNearestParentsBefore) {
  Store s({Parent("F8829", 3), Parent("FSCHC", 2), Tagged("FASSC", 1), Parent("FSCHC", 5),
           Tagged("FASSC", 2), Parent("F2106", 7)});
  FieldIndex index(s.list, s.flags);
  int32_t parent = -1;
  int32_t homeOffice = -1;
  ASSERT_EQ(index.SelectNextInstance("FASSC", &parent, false, &homeOffice), 1);
  EXPECT_EQ(parent, 2);
  EXPECT_EQ(homeOffice, 3);
  EXPECT_EQ(Id(index), 1);  // the parents' tables were released, the result's loaded
  ASSERT_EQ(index.SelectNextInstance("FASSC", &parent, false, &homeOffice), 1);
  EXPECT_EQ(parent, 5);  // F2106 comes after the result and is not visited
  EXPECT_EQ(homeOffice, 3);
  EXPECT_EQ(Id(index), 2);
  // A parent form selected by itself reports its own HCOPYNUM.
  ASSERT_EQ(index.SelectNextInstance("F2106", &parent, false, nullptr), 1);
  EXPECT_EQ(parent, 7);
  EXPECT_EQ(index.parentCopyNumber(), 7);
  // No further instance: the out-parameters are not written.
  parent = -1;
  EXPECT_EQ(index.SelectNextInstance("F2106", &parent, false, nullptr), 0);
  EXPECT_EQ(parent, -1);
}

TEST(SelectionTest, CopyNumbersKeepTheirValuesWhenNoParentIsMet) {
  Store s({Tagged("FW2", 1), Parent("FSCHC", 4), Tagged("FASSC", 1)});
  FieldIndex index(s.list, s.flags);
  int32_t parent = -1;
  ASSERT_EQ(index.SelectNextInstance("FW2", &parent, false, nullptr), 1);
  EXPECT_EQ(parent, 0);
  ASSERT_EQ(index.SelectNextInstance("FASSC", &parent, false, nullptr), 1);
  EXPECT_EQ(parent, 4);
  ASSERT_EQ(index.SelectNextInstance("FW2", &parent, false, nullptr), 1);
  EXPECT_EQ(parent, 4);
}

// The positions of the forms whose copy-number entries an observer heard of,
// in the order heard.
class CopyNumberLog : public EntryObserver {
 public:
  explicit CopyNumberLog(const FormList& forms) : forms_(forms) {}
  void CopyNumberRead(const SourceForm& form, uint32_t entry) override {
    for (int32_t i = 0; i < forms_.count(); ++i) {
      if (&forms_.InFileOrder(i) == &form) heard.push_back({i, entry});
    }
  }
  std::vector<std::pair<int32_t, uint32_t>> heard;

 private:
  const FormList& forms_;
};

TEST(SelectionTest, AnObserverHearsEachLaterParentsCopyNumberOnceWhileTheStoreStays) {
  // Positions 0 to 7; the walk passes the parents up to each FASSC it selects.
  Store s({Parent("FSCHC", 1), Tagged("FASSC", 1), Parent("F2106", 2), Parent("F8829", 3),
           Tagged("FASSC", 2), Parent("FSCHF", 4), Tagged("FASSC", 3), Parent("F4835", 5)});
  FieldIndex index(s.list, s.flags);
  CopyNumberLog log(s.list);
  index.SetObserver(&log);
  using Heard = std::vector<std::pair<int32_t, uint32_t>>;
  ASSERT_EQ(index.SelectNextInstance("FASSC", nullptr, false, nullptr), 1);
  EXPECT_EQ(log.heard, (Heard{{0, 0}}));  // the first parent, which the walk reads itself
  ASSERT_EQ(index.SelectNextInstance("FASSC", nullptr, false, nullptr), 1);
  EXPECT_EQ(log.heard, (Heard{{0, 0}, {0, 0}, {2, 0}, {3, 0}}));
  // Walking back over the later parents heard already tells only the first again.
  ASSERT_EQ(index.SelectNextInstance("FW2", nullptr, false, nullptr), 0);  // passes every form
  EXPECT_EQ(log.heard, (Heard{{0, 0}, {0, 0}, {2, 0}, {3, 0}, {0, 0}, {5, 0}, {7, 0}}));
  log.heard.clear();
  ASSERT_EQ(index.SelectNextInstance("FASSC", nullptr, false, nullptr), 1);
  EXPECT_EQ(log.heard, (Heard{{0, 0}}));
  // A new form changes the store: the next walk tells its later parents again.
  ASSERT_EQ(s.list.AddForm("FW2"), 1);
  log.heard.clear();
  ASSERT_EQ(index.SelectNextInstance("FASSC", nullptr, false, nullptr), 1);
  EXPECT_EQ(log.heard, (Heard{{0, 0}, {2, 0}, {3, 0}}));
}

TEST(SelectionTest, SelectFormTakesTheNewestAndNextInstanceGoesOnFromIt) {
  {
    Store s({Tagged("F4255", 1), Tagged("F4255", 2), Tagged("F4255", 3)});
    FieldIndex index(s.list, s.flags);
    ASSERT_EQ(index.SelectForm("F4255"), 1);
    EXPECT_EQ(Id(index), 3);
    ASSERT_EQ(index.SelectNextInstance("F4255", nullptr, false, nullptr), 1);
    EXPECT_EQ(Id(index), 2);  // the second in file order
  }
  {
    Store s({Tagged("F4255", 1)});
    FieldIndex index(s.list, s.flags);
    ASSERT_EQ(index.SelectForm("F4255"), 1);
    EXPECT_EQ(index.SelectNextInstance("F4255", nullptr, false, nullptr), 0);
    EXPECT_EQ(index.SelectForm("F9999"), 0);
  }
}

TEST(SelectionTest, SelectFormKeepsWhatTheFormLacksAndTheOlderTexts) {
  Store s({MakeForm("FA", {{"ID      ", 1}}, {{1, 0, 0x00010000, 1, true}}, {{1, "a"}, {2, "b"}}),
           MakeForm("FB", {}, {}, {{1, "c"}})});
  FieldIndex index(s.list, s.flags);
  EXPECT_FALSE(index.valuesLoaded());
  EXPECT_FALSE(index.textsLoaded());
  EXPECT_FALSE(index.namesLoaded());
  ASSERT_EQ(index.SelectForm("FA"), 1);
  ASSERT_EQ(index.SelectForm("FB"), 1);
  EXPECT_TRUE(index.valuesLoaded());
  EXPECT_TRUE(index.textsLoaded());
  EXPECT_TRUE(index.namesLoaded());
  // FB has no values and no names: FA's stay; its text comes before FA's.
  EXPECT_EQ(Id(index), 0x00010000);
  ASSERT_NE(index.FindText(0x00010000), nullptr);
  EXPECT_EQ(*index.FindText(0x00010000), "c");
  ASSERT_NE(index.FindText(0x00020000), nullptr);
  EXPECT_EQ(*index.FindText(0x00020000), "b");
  // SelectNextInstance replaces the texts when the form has a pool.
  ASSERT_EQ(index.SelectNextInstance("FB", nullptr, false, nullptr), 0);  // FB was the first
  ASSERT_EQ(index.SelectNextInstance("FA", nullptr, false, nullptr), 1);
  ASSERT_NE(index.FindText(0x00010000), nullptr);
  EXPECT_EQ(*index.FindText(0x00010000), "a");
}

TEST(FieldIndexTest, NamesMustBeEightCharacters) {
  Store s({MakeForm("FA", {{"L7      ", 3}, {"L7A     ", 4}}, {{3, 0, 1, 1, true}})});
  FieldIndex index(s.list, s.flags);
  ASSERT_EQ(index.SelectForm("FA"), 1);
  EXPECT_EQ(index.FieldNumberOf("L7      "), 3u);
  EXPECT_EQ(index.FieldNumberOf("L7A     "), 4u);
  EXPECT_EQ(index.FieldNumberOf("L7     "), kNoField);
  EXPECT_EQ(index.FieldNumberOf("L7       "), kNoField);
  EXPECT_EQ(index.FieldNumberOf("L8      "), kNoField);
}

TEST(FieldIndexTest, LongNameTablesAnswerAsAScanWould) {
  // Tables short and long enough for their names to be tagged, filling their
  // last group of tags in part or in full, each with a name given twice (the
  // first entry counts), and names absent or of another length.
  for (const int entries : {5, 31, 32, 33, 47, 48, 64, 100}) {
    std::vector<std::pair<std::string, uint16_t>> names;
    for (int i = 0; i < entries; ++i) {
      char name[9];
      std::snprintf(name, sizeof name, "N%02d     ", i % 100);
      names.emplace_back(name, static_cast<uint16_t>(i + 1));
    }
    names.emplace_back(names[entries / 2].first, 999);
    Store s({MakeForm("FA", names, {{1, 0, 1, 1, true}})});
    FieldIndex index(s.list, s.flags);
    ASSERT_EQ(index.SelectForm("FA"), 1);
    for (int i = 0; i < entries; ++i) {
      EXPECT_EQ(index.FieldNumberOf(names[i].first), static_cast<uint32_t>(i + 1))
          << names[i].first << " of " << entries;
    }
    EXPECT_EQ(index.FieldNumberOf("N99X    "), kNoField) << entries;
    EXPECT_EQ(index.FieldNumberOf("N01"), kNoField) << entries;
    EXPECT_EQ(index.FieldNumberOf("N01      "), kNoField) << entries;
  }
}

TEST(FieldIndexTest, CopiesOfAValue) {
  // The field's entries, in order, after a run of other fields' entries and
  // with others between them, so that they lie in one group of slots the
  // lookups compare at once, straddle two, or sit in a last group that the
  // table fills only in part.
  const std::vector<ValueEntryDescription> own = {
      {5, 1, 11, 1, true}, {5, 0, 22, 1, true}, {6, 0, 0, 1, false}, {5, 2, 33, 0, true}};
  for (const int before : {0, 3, 6, 7, 8, 13}) {
    for (const int between : {0, 1, 5}) {
      std::vector<ValueEntryDescription> values;
      for (int i = 0; i < before; ++i)
        values.push_back({static_cast<uint16_t>(100 + i), 0, -7, 1, true});
      for (const ValueEntryDescription& entry : own) {
        values.push_back(entry);
        for (int i = 0; i < between; ++i) values.push_back({200, 0, -8, 1, true});
      }
      Store s({MakeForm("FA", {{"F       ", 5}}, values)});
      FieldIndex index(s.list, s.flags);
      ASSERT_EQ(index.SelectForm("FA"), 1);
      struct Case {
        int32_t copy;
        int32_t value;
        int32_t entry;
      };
      const Case cases[] = {
          {0, 11, 22},              // FindValue: any copy; FindValueEntry: stored copy 0
          {-1, 22, kNoValue},       // stored copy 0; stored copy 0xFFFF
          {1, 11, 11},              //
          {0x10001, 11, 11},        // the copy's low 16 bits
          {2, kNoValue, kUnflaggedEntry},
          {3, kNoValue, kNoValue},
      };
      for (const Case& c : cases) {
        EXPECT_EQ(index.FindValue(5, c.copy), c.value) << c.copy << " after " << before;
        EXPECT_EQ(index.FindValueEntry(5, c.copy), c.entry) << c.copy << " after " << before;
      }
      // The entry without its 0xCC mark is no triple at all.
      EXPECT_EQ(index.FindValue(6, 0), kNoValue);
      EXPECT_EQ(index.FindValueEntry(6, 0), kNoValue);
      EXPECT_EQ(index.FindValueEntry(0, 0), kNoValue);
      EXPECT_EQ(index.FindValue(0x10005, 0), 11);  // field numbers are 16-bit
    }
  }
}

TEST(FieldIndexTest, TooManyEntriesLeaveNoTriples) {
  // 21846 entries need 65538 integers; IntArray holds 65535.
  for (const uint32_t entries : {21845u, 21846u}) {
    FormList forms;
    ASSERT_EQ(forms.AddForm("FA"), 1);
    ByteBuffer table;
    ASSERT_TRUE(table.Allocate(entries * 16));
    uint8_t* e = table.data() + (entries - 1) * 16;  // the last entry: field 1, value 7
    e[4] = 7;
    e[10] = 1;
    e[13] = 0xCC;
    e[14] = 1;
    ASSERT_EQ(forms.AttachValueTable(std::string("FA"), table), 1);
    FieldIndex index(forms, {});
    ASSERT_EQ(index.SelectForm("FA"), 1);
    EXPECT_EQ(index.FindValue(1, 0), entries == 21845u ? 7 : kNoValue) << entries;
  }
}

TEST(FieldIndexTest, APoolCutInsideAnIdKeepsItsTextsButDoesNotCount) {
  struct Case {
    std::vector<uint8_t> pool;
    bool loaded;
    const char* text;  // of id 1
  };
  const Case cases[] = {
      {{1, 0, 'a', 0, 7}, false, "a"},
      {{1, 0, 'a', 'b'}, true, "ab"},  // the last text ends with the pool
      {{1, 0}, true, ""},
  };
  for (const Case& c : cases) {
    FormList forms;
    ASSERT_EQ(forms.AddForm("FA"), 1);
    ByteBuffer pool;
    ASSERT_TRUE(pool.Allocate(static_cast<uint32_t>(c.pool.size())));
    pool.Append(c.pool.data(), static_cast<uint32_t>(c.pool.size()));
    ASSERT_EQ(forms.AttachTextPool(std::string("FA"), pool), 1);
    FieldIndex index(forms, {});
    ASSERT_EQ(index.SelectForm("FA"), 1);
    EXPECT_EQ(index.textsLoaded(), c.loaded) << c.text;
    ASSERT_NE(index.FindText(0x00010000), nullptr) << c.text;
    EXPECT_EQ(*index.FindText(0x00010000), c.text);
  }
}

class IndexByFlags : public ::testing::TestWithParam<DataFlags> {};

TEST_P(IndexByFlags, TableNumbersAndTextIdsFollowTheFlags) {
  const DataFlags flags = GetParam();
  // The text id is the value's high half without LayoutFlag, its low half with it.
  const int32_t value = flags.layout ? 0x7FFF0102 : 0x01027FFF;
  Store s({MakeForm("FA", {{"AMOUNT  ", 0x0304}, {"TEXT    ", 0x0506}},
                    {{0x0304, 0x0708, -123456789, 0x81, true}, {0x0506, 0, value, 1, true}},
                    {{0x0102, "text one"}, {0x0201, "text two"}})},
          flags);
  FieldIndex index(s.list, flags);
  ASSERT_EQ(index.SelectNextInstance("FA", nullptr, false, nullptr), 1);
  EXPECT_EQ(index.FieldNumberOf("AMOUNT  "), 0x0304u);
  EXPECT_EQ(index.FindValue(0x0304, 0x0708), -123456789);
  const std::string* text = index.FindText(index.FindValue(index.FieldNumberOf("TEXT    "), 0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "text one");
}

INSTANTIATE_TEST_SUITE_P(AllFlags, IndexByFlags, ::testing::ValuesIn(AllFlagCombinations()),
                         [](const auto& param) { return FlagsName(param.param); });

}  // namespace
}  // namespace lx::test
