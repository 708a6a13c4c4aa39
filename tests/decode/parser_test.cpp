// The record parser on hand-built trees: which tables reach which form, the
// records it reads past, and the bodies it must refuse without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/entry_observer.h"
#include "decode/form_list.h"
#include "decode/record_parser.h"
#include "decode/record_tags.h"
#include "description_fixtures.h"
#include "writer/body_writer.h"
#include "writer/return_description.h"

namespace lx::test {
namespace {

using Directory = BodyWriter::Directory;

// The head record with an empty run: the top directory follows at 12.
void Head(BodyWriter& w) {
  w.Byte(kTagHead);
  w.Byte(0x45);
  w.Fill(5, 0);
  w.Count(0);
  w.Byte(0);
  w.Count(0);
}

Directory Top(BodyWriter& w, uint16_t count) {
  Head(w);
  return w.BeginDirectory(kTagTopDirectory, count, count);
}

// A form record; its nested record must follow.
void Form(BodyWriter& w, const std::string& code) {
  w.Byte(kTagForm);
  w.Count(static_cast<uint16_t>(code.size()));
  w.Bytes(code);
  w.Fill(12, 0);
}

std::vector<uint8_t> Entries(const std::vector<int32_t>& values, bool big) {
  std::vector<uint8_t> table;
  for (int32_t v : values) {
    BodyWriter::Table32(table, 0, big);
    BodyWriter::Table32(table, static_cast<uint32_t>(v), big);
    BodyWriter::Table16(table, 0, big);  // copy
    BodyWriter::Table16(table, 1, big);  // field
    table.insert(table.end(), {0, kEntryUsed, 1, 1});
  }
  return table;
}

// Part 0 of a form body announcing `count` entries in a blob of `values`.
void ValuePart(BodyWriter& w, const std::vector<int32_t>& values, uint16_t count) {
  w.EmptyBlob();
  w.Byte(kTagValueTable);
  w.Byte(1);
  w.Count(count);
  ASSERT_TRUE(w.Blob(Entries(values, w.flags().order)));
}
void ValuePart(BodyWriter& w, int32_t value) {
  ValuePart(w, {value}, 1);
}

// Part 1: one text, or a header whose first four bytes are 0.
void TextPart(BodyWriter& w, bool withText) {
  w.Fill(20, 0);
  std::vector<uint8_t> pool;
  BodyWriter::Table16(pool, 1, w.flags().order);
  pool.insert(pool.end(), {'t', 0});
  const auto size = static_cast<uint8_t>(pool.size());
  const uint8_t header[16] = {
      withText ? uint8_t{1} : uint8_t{0}, 0, 0, 0, size, 0, 0, size, 0, 0, 0, 0, 0, 0, 0, 0};
  w.Bytes(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
  if (!withText) return;
  ASSERT_TRUE(w.Blob(pool));
  w.EmptyBlob();
}

// A form body of one part holding one value.
void BodyWithValue(BodyWriter& w, int32_t value) {
  const Directory body = w.BeginDirectory(kTagFormBody, 1, 1);
  w.PointHere(body, 0);
  ValuePart(w, value);
}

// A 0xD2 field table of one name (without OrderFlag), and no field directory.
void FieldTable(BodyWriter& w) {
  w.Byte(kTagFieldTable);
  w.Count(1);
  ASSERT_TRUE(w.Blob({'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 1, 0}));  // field 1, little-endian
  w.Byte(0x00);
}

void Filler(BodyWriter& w) {
  w.Byte(kTagFiller);
  w.Byte(0);
}

struct Parsed {
  int result;
  ReturnDescription forms;
};

Parsed ParseBody(const std::vector<uint8_t>& body, DataFlags flags) {
  FormList forms;
  const int result = Parse(body, flags, forms);
  return {result, DescribeForms(forms, flags)};
}

int32_t FirstValue(const FormDescription& form) {
  return form.values && !form.values->empty() ? form.values->front().value : -999;
}

class ParserByOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ParserByOrder, ADirectoryIsReadByItsFirstCountAlone) {
  DataFlags flags;
  flags.order = GetParam();
  BodyWriter w(flags, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  const Directory forms = w.BeginDirectory(kTagDirectory, 2, 7);
  w.PointHere(forms, 0);
  Form(w, "FA");
  BodyWithValue(w, 0x01020304);
  w.PointHere(forms, 1);
  Form(w, "FB");
  BodyWithValue(w, 0x05060708);
  const Parsed p = ParseBody(w.Take(), flags);
  ASSERT_EQ(p.result, 1);
  ASSERT_EQ(p.forms.forms.size(), 2u);
  EXPECT_EQ(FirstValue(p.forms.forms[0]), 0x01020304);
  EXPECT_EQ(FirstValue(p.forms.forms[1]), 0x05060708);
}

INSTANTIATE_TEST_SUITE_P(Orders, ParserByOrder, ::testing::Bool());

TEST(ParserTest, TablesAfterANestedFormGoToTheOuterForm) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  Form(w, "FOUT");
  const Directory inside = w.BeginDirectory(kTagDirectory, 3, 3);
  w.PointHere(inside, 0);
  Form(w, "FIN");
  BodyWithValue(w, 1);
  w.PointHere(inside, 1);
  BodyWithValue(w, 2);
  w.PointHere(inside, 2);
  const Directory tables = w.BeginDirectory(kTagFieldTables, 1, 1);
  w.PointHere(tables, 0);
  FieldTable(w);
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  ASSERT_EQ(p.forms.forms.size(), 2u);
  EXPECT_EQ(p.forms.forms[0].code, "FOUT");
  EXPECT_EQ(FirstValue(p.forms.forms[0]), 2);
  EXPECT_TRUE(p.forms.forms[0].names.has_value());
  EXPECT_EQ(FirstValue(p.forms.forms[1]), 1);
  EXPECT_FALSE(p.forms.forms[1].names.has_value());
}

TEST(ParserTest, FormsWithTheSameCodeEachKeepTheirOwnTables) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 2);
  w.PointHere(top, 0);
  Form(w, "FW2");
  BodyWithValue(w, 1);
  w.PointHere(top, 1);
  Form(w, "FW2");
  BodyWithValue(w, 2);
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  ASSERT_EQ(p.forms.forms.size(), 2u);
  EXPECT_EQ(FirstValue(p.forms.forms[0]), 1);
  EXPECT_EQ(FirstValue(p.forms.forms[1]), 2);
}

TEST(ParserTest, ACodeSetWhenNoneWasCurrentStaysCurrent) {
  // The top directory is entered with no code, so the form's code outlives
  // the form record: the bare form body after it belongs to that form.
  BodyWriter w({}, true);
  const Directory top = Top(w, 2);
  w.PointHere(top, 0);
  Form(w, "FA");
  BodyWithValue(w, 1);
  w.PointHere(top, 1);
  BodyWithValue(w, 2);
  const std::vector<uint8_t> body = w.Take();  // the stored tables stay in it
  FormList forms;
  ASSERT_EQ(Parse(body, {}, forms), 1);
  ASSERT_EQ(forms.count(), 1);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.count(), 2);
  EXPECT_EQ(FirstValue(DescribeForms(forms, {}).forms[0]), 2);
}

TEST(ParserTest, AFieldTableDirectoryParsesOnlyItsFieldTables) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  Form(w, "FA");
  const Directory tables = w.BeginDirectory(kTagFieldTables, 3, 3);
  w.PointHere(tables, 0);
  FieldTable(w);
  w.PointHere(tables, 1);
  w.Byte(kTagShortText);
  w.Byte(2);
  w.Bytes("xy");
  w.PointHere(tables, 2);
  w.BeginDirectory(kTagDirectory, 0, 0);  // would fail the parse if it were read
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  ASSERT_TRUE(p.forms.forms[0].names.has_value());
  EXPECT_EQ(p.forms.forms[0].names->front().first, "NAME    ");
  EXPECT_EQ(p.forms.forms[0].names->front().second, 1);
}

TEST(ParserTest, AFormBodyHasAtMostFourParts) {
  for (const uint16_t parts : {uint16_t{2}, uint16_t{5}}) {
    BodyWriter w({}, true);
    const Directory top = Top(w, 1);
    w.PointHere(top, 0);
    Form(w, "FA");
    const Directory body = w.BeginDirectory(kTagFormBody, parts, parts);
    w.PointHere(body, 0);
    ValuePart(w, 7);
    w.PointHere(body, 1);
    TextPart(w, true);
    for (uint16_t i = 2; i < parts; ++i) {
      w.PointHere(body, i);
      if (i == 3) {
        const Directory tables = w.BeginDirectory(kTagFieldTables, 1, 1);
        w.PointHere(tables, 0);
        FieldTable(w);
      } else {
        Filler(w);
      }
    }
    const Parsed p = ParseBody(w.Take(), {});
    EXPECT_EQ(p.result, parts == 2 ? 1 : 0) << parts;
    // The parts before the failure were read all the same.
    ASSERT_EQ(p.forms.forms.size(), 1u);
    EXPECT_EQ(FirstValue(p.forms.forms[0]), 7);
    EXPECT_TRUE(p.forms.forms[0].texts.has_value());
    EXPECT_EQ(p.forms.forms[0].names.has_value(), parts == 5);
  }
}

TEST(ParserTest, AFieldTableOfNoNamesGoesStraightToItsFieldDirectory) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  Form(w, "FA");
  w.Byte(kTagFieldTable);
  w.Count(0);
  const Directory fields = w.BeginDirectory(kTagFieldDirectory, 1, 1);
  w.PointHere(fields, 0);
  Form(w, "FCHILD");
  BodyWithValue(w, 3);
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  ASSERT_EQ(p.forms.forms.size(), 2u);
  EXPECT_FALSE(p.forms.forms[0].names.has_value());
  EXPECT_EQ(FirstValue(p.forms.forms[1]), 3);
}

TEST(ParserTest, RecordsThatAreReadPast) {
  // Unknown tags, blobs of another tag, a text pool header of zeros, a field
  // directory with unequal counts, kind-0 value parts, and every filler.
  BodyWriter w({}, true);
  const Directory top = Top(w, 9);
  w.PointHere(top, 0);
  w.Byte(0x77);
  w.PointHere(top, 1);
  Form(w, "FA");
  const Directory body = w.BeginDirectory(kTagFormBody, 2, 2);
  w.PointHere(body, 0);
  w.Byte(0x33);  // a blob that ends after its tag
  w.Byte(0x00);  // no 0xD8: no value table
  w.PointHere(body, 1);
  TextPart(w, false);
  w.PointHere(top, 2);
  w.Byte(kTagFieldTable);
  w.Count(0);
  w.BeginDirectory(kTagFieldDirectory, 1, 2);  // its offset points nowhere
  w.PointHere(top, 3);
  w.Byte(kTagDescribed);
  w.Byte(1);
  w.Count(3);
  w.Bytes("abc");
  w.Fill(6, 0);
  w.Count(1);
  w.Bytes("d");
  w.Fill(6, 0);
  Filler(w);
  w.PointHere(top, 4);
  w.Byte(kTagLabel);
  w.Count(2);
  w.Bytes("ab");
  w.Fill(6, 0);
  w.PointHere(top, 5);
  w.Byte(kTagPair);
  w.Fill(17, 0);
  w.PointHere(top, 6);
  w.Byte(kTagShortText2);
  w.Byte(0);
  w.PointHere(top, 7);
  w.Byte(kTagSignature);
  w.Count(5);
  w.Bytes("S2005");
  w.Fill(63, 0);
  Filler(w);
  w.PointHere(top, 8);
  const Directory plain = w.BeginDirectory(kTagFormBody, 1, 1);
  w.PointHere(plain, 0);
  w.EmptyBlob();
  w.Byte(kTagValueTable);
  w.Byte(0);
  w.Byte(kValuePartPlain);
  w.Fill(18, 0);
  w.Count(0xFFFF);
  w.Long(0);
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  ASSERT_EQ(p.forms.forms.size(), 1u);
  EXPECT_FALSE(p.forms.forms[0].values.has_value());
  EXPECT_FALSE(p.forms.forms[0].texts.has_value());
}

TEST(ParserTest, ADirectoryWithoutEntriesFailsTheParse) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  w.BeginDirectory(kTagDirectory4, 0, 0);
  Filler(w);
  EXPECT_EQ(ParseBody(w.Take(), {}).result, 0);
}

TEST(ParserTest, AStoredBlobShorterThanItsTableGivesTheWholeEntriesItHolds) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  Form(w, "FA");
  const Directory body = w.BeginDirectory(kTagFormBody, 1, 1);
  w.PointHere(body, 0);
  std::vector<uint8_t> entries = Entries({11, 22, 33}, false);
  entries.resize(40);  // two entries and half of the third
  w.EmptyBlob();
  w.Byte(kTagValueTable);
  w.Byte(1);
  w.Count(3);
  ASSERT_TRUE(w.Blob(entries));
  Filler(w);  // bytes after the blob that must not become the third entry
  const std::vector<uint8_t> bytes = w.Take();
  FormList forms;
  ASSERT_EQ(Parse(bytes, {}, forms), 1);
  ASSERT_EQ(forms.InFileOrder(0).valueTables.count(), 1);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.Newest()->capacity(), 40u);
  const ReturnDescription d = DescribeForms(forms, {});
  ASSERT_EQ(d.forms[0].values->size(), 2u);
  EXPECT_EQ((*d.forms[0].values)[1].value, 22);
}

TEST(ParserTest, AnExpansionOfAnotherSizeLeavesTheTableOut) {
  BodyWriter w({}, false);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  Form(w, "FA");
  const Directory body = w.BeginDirectory(kTagFormBody, 1, 1);
  w.PointHere(body, 0);
  ValuePart(w, {5}, 2);  // one entry compressed, two announced
  Filler(w);
  const Parsed p = ParseBody(w.Take(), {});
  ASSERT_EQ(p.result, 1);
  EXPECT_FALSE(p.forms.forms[0].values.has_value());
}

TEST(ParserTest, ACycleFailsTheParse) {
  {
    BodyWriter w({}, true);
    const Directory top = Top(w, 1);
    w.PointHere(top, 0);
    const Directory self = w.BeginDirectory(kTagDirectory, 1, 1);
    w.PointAt(self, 0, self.position);
    EXPECT_EQ(ParseBody(w.Take(), {}).result, 0);
  }
  {
    BodyWriter w({}, true);
    const Directory top = Top(w, 1);
    w.PointHere(top, 0);
    const uint32_t form = w.position();
    Form(w, "FX");
    const Directory back = w.BeginDirectory(kTagDirectory, 2, 2);
    w.PointHere(back, 0);
    BodyWithValue(w, 4);
    w.PointAt(back, 1, form);
    const Parsed p = ParseBody(w.Take(), {});
    EXPECT_EQ(p.result, 0);
    // The form met before the failure stays in the store.
    ASSERT_EQ(p.forms.forms.size(), 1u);
    EXPECT_EQ(FirstValue(p.forms.forms[0]), 4);
  }
}

// The top directory, `wrappers` described records each nesting the next, and
// a filler: wrappers + 2 levels.
std::vector<uint8_t> Nested(uint32_t wrappers) {
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  for (uint32_t i = 0; i < wrappers; ++i) {
    w.Byte(kTagDescribed);
    w.Byte(0);
    w.Fill(2, 0);
  }
  Filler(w);
  return w.Take();
}

TEST(ParserTest, NestingIsBoundedByTheDepthLimit) {
  EXPECT_EQ(ParseBody(Nested(kMaxRecordDepth - 2), {}).result, 1);
  EXPECT_EQ(ParseBody(Nested(kMaxRecordDepth - 1), {}).result, 0);
  EXPECT_EQ(ParseBody(Nested(200000), {}).result, 0);
}

TEST(ParserTest, SharedRecordsAreNotWalkedWithoutEnd) {
  // Sixty directories whose two entries both name the next: 2^60 paths.
  BodyWriter w({}, true);
  const Directory top = Top(w, 1);
  w.PointHere(top, 0);
  for (int level = 0; level < 60; ++level) {
    const Directory d = w.BeginDirectory(kTagDirectory, 2, 2);
    w.PointAt(d, 0, w.position());
    w.PointAt(d, 1, w.position());
  }
  Filler(w);
  EXPECT_EQ(ParseBody(w.Take(), {}).result, 0);
}

TEST(ParserTest, AShortBodyFails) {
  for (size_t n = 0; n < 13; ++n) {
    EXPECT_EQ(ParseBody(std::vector<uint8_t>(n, kTagHead), {}).result, 0) << n;
  }
}

class Truncation : public ::testing::TestWithParam<DataFlags> {};

TEST_P(Truncation, EveryShortenedBodyFailsCleanly) {
  // Four forms, the last of which ends in records read to their last byte.
  ReturnDescription d = SampleDescription(GetParam());
  d.forms.resize(4);
  for (const bool stored : {false, true}) {
    BodyWriteOptions options;
    options.stored = stored;
    const std::vector<uint8_t> body = BuildReturnBody(d, options);
    ASSERT_EQ(ParseBody(body, GetParam()).result, 1);
    for (size_t n = 0; n < body.size(); ++n) {
      // Each prefix in its own block, so that a read past it would be caught.
      const std::vector<uint8_t> prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_EQ(ParseBody(prefix, GetParam()).result, 0) << n << " of " << body.size();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFlags, Truncation, ::testing::ValuesIn(AllFlagCombinations()),
                         [](const auto& param) { return FlagsName(param.param); });

// ---- What the parser tells an observer of the tables forms did not get ----

struct Told : EntryObserver {
  void TablePassedOver(const PassedTable& table) override { seen.push_back(table); }
  std::vector<PassedTable> seen;
};

// How the second form of a two-form body is damaged, or left out by the
// format itself.
enum class Shape {
  kWhole,           // nothing passed over
  kNamesShort,      // compressed names announced one entry longer than they expand to
  kValuesMethod5,   // a values block in a method the decoder does not expand
  kValuesMethod2,   // a values block in a method that names no coding
  kValuesStoredShort,  // stored values whose blob holds two of three entries
  kNamesOverLimit,  // names announced beyond a block's size
  kPoolShort,       // a compressed text pool announced one byte longer
  kFillerForTables,  // the body's field-tables part is a filler record
  kBeforeAnyForm,   // a failing table met before any form: no form would take it
};

constexpr size_t kBlobData = 7;  // tag and three length fields before a compressed blob's bytes

// Sets the method bits of the compressed blob that starts at `blob`.
void SetMethod(std::vector<uint8_t>& body, uint32_t blob, uint8_t method) {
  body[blob + kBlobData] = static_cast<uint8_t>((body[blob + kBlobData] & ~7u) | method);
}

std::vector<uint8_t> NamesBlob() { return {'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 1, 0}; }

std::vector<uint8_t> DamagedBody(Shape shape) {
  const bool stored = shape == Shape::kValuesStoredShort;
  BodyWriter w({}, stored);
  const Directory top = Top(w, 2);
  w.PointHere(top, 0);
  if (shape == Shape::kBeforeAnyForm) {
    const Directory body = w.BeginDirectory(kTagFormBody, 1, 1);
    w.PointHere(body, 0);
    ValuePart(w, {5}, 2);
  } else {
    Form(w, "F0");
    BodyWithValue(w, 1);
  }
  w.PointHere(top, 1);
  Form(w, "FA");
  const Directory body = w.BeginDirectory(kTagFormBody, 4, 4);
  w.PointHere(body, 0);
  uint32_t valuesBlob = 0;
  if (shape == Shape::kValuesStoredShort) {
    std::vector<uint8_t> entries = Entries({11, 22, 33}, false);
    entries.resize(32);
    w.EmptyBlob();
    w.Byte(kTagValueTable);
    w.Byte(1);
    w.Count(3);
    EXPECT_TRUE(w.Blob(entries));
  } else {
    w.EmptyBlob();
    w.Byte(kTagValueTable);
    w.Byte(1);
    w.Count(2);
    valuesBlob = w.position();
    EXPECT_TRUE(w.Blob(Entries({11, 22}, false)));
  }
  w.PointHere(body, 1);
  {
    w.Fill(20, 0);
    std::vector<uint8_t> pool;
    BodyWriter::Table16(pool, 1, false);
    pool.insert(pool.end(), {'t', 0});
    const auto size = static_cast<uint8_t>(pool.size() + (shape == Shape::kPoolShort ? 1 : 0));
    const uint8_t header[16] = {1, 0, 0, 0, size, 0, 0, size, 0, 0, 0, 0, 0, 0, 0, 0};
    w.Bytes(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
    EXPECT_TRUE(w.Blob(pool));
    w.EmptyBlob();
  }
  w.PointHere(body, 2);
  Filler(w);
  w.PointHere(body, 3);
  if (shape == Shape::kFillerForTables) {
    Filler(w);
  } else {
    const Directory tables = w.BeginDirectory(kTagFieldTables, 1, 1);
    w.PointHere(tables, 0);
    w.Byte(kTagFieldTable);
    w.Count(shape == Shape::kNamesShort ? 2 : shape == Shape::kNamesOverLimit ? 6554 : 1);
    EXPECT_TRUE(w.Blob(NamesBlob()));
    w.Byte(0x00);
  }
  std::vector<uint8_t> bytes = w.Take();
  if (shape == Shape::kValuesMethod5) SetMethod(bytes, valuesBlob, 5);
  if (shape == Shape::kValuesMethod2) SetMethod(bytes, valuesBlob, 2);
  return bytes;
}

TEST(ParserTest, TheObserverIsToldOfEveryTableAFormDidNotGet) {
  struct Case {
    Shape shape;
    std::vector<PassedTable> told;
  };
  const Case cases[] = {
      {Shape::kWhole, {}},
      {Shape::kNamesShort, {{.form = 1, .table = FormTable::kNames, .loss = TableLoss::kNotExpanded, .announced = 20, .method = 4}}},
      {Shape::kValuesMethod5,
       {{.form = 1, .table = FormTable::kValues, .loss = TableLoss::kOtherMethod, .announced = 32, .method = 5}}},
      {Shape::kValuesMethod2,
       {{.form = 1, .table = FormTable::kValues, .loss = TableLoss::kNoCoding, .announced = 32, .method = 2}}},
      {Shape::kValuesStoredShort,
       {{.form = 1, .table = FormTable::kValues, .loss = TableLoss::kShortStored, .announced = 48, .kept = 32}}},
      {Shape::kNamesOverLimit,
       {{.form = 1, .table = FormTable::kNames, .loss = TableLoss::kOverBlockLimit, .announced = 65540}}},
      {Shape::kPoolShort, {{.form = 1, .table = FormTable::kTexts, .loss = TableLoss::kNotExpanded, .announced = 5, .method = 4}}},
      {Shape::kFillerForTables, {{.form = 1, .table = FormTable::kNames, .loss = TableLoss::kNoFieldTables}}},
      {Shape::kBeforeAnyForm, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const std::vector<uint8_t> body = DamagedBody(c.shape);
    Told told;
    FormList observed;
    MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
    ASSERT_EQ(LoadReturnData(reader, {}, observed, &told), 1);
    ASSERT_EQ(told.seen.size(), c.told.size());
    for (size_t i = 0; i < c.told.size(); ++i) {
      EXPECT_EQ(told.seen[i].form, c.told[i].form);
      EXPECT_EQ(told.seen[i].table, c.told[i].table);
      EXPECT_EQ(told.seen[i].loss, c.told[i].loss);
      EXPECT_EQ(told.seen[i].announced, c.told[i].announced);
      EXPECT_EQ(told.seen[i].kept, c.told[i].kept);
      EXPECT_EQ(told.seen[i].method, c.told[i].method);
    }
    // Telling changes nothing: the store is the one a parse without an
    // observer makes.
    FormList plain;
    ASSERT_EQ(Parse(body, {}, plain), 1);
    EXPECT_EQ(FirstDifference(DescribeForms(plain, {}), DescribeForms(observed, {})), "");
  }
}

// What our writer makes is never passed over, in any byte order or layout.
TEST(ParserTest, NothingOfOurWritersReturnsIsPassedOver) {
  for (const DataFlags& flags : AllFlagCombinations()) {
    for (const bool stored : {false, true}) {
      BodyWriteOptions options;
      options.stored = stored;
      const std::vector<uint8_t> body = BuildReturnBody(SampleDescription(flags), options);
      Told told;
      FormList forms;
      MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
      ASSERT_EQ(LoadReturnData(reader, flags, forms, &told), 1);
      EXPECT_TRUE(told.seen.empty()) << FlagsName(flags) << " stored " << stored;
    }
  }
}

}  // namespace
}  // namespace lx::test
