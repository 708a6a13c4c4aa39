// The field readers and writers over one selected test form: what each writes
// to the host, what it returns, and the rules before any table was loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/field_io.h"
#include "support/loaded_return.h"
#include "support/recording_host.h"
#include "support/return_builder.h"

namespace lx::test {
namespace {

using Lines = std::vector<std::string>;

// Names are padded with blanks to eight characters, the length the lookups match. Where a last
// argument is given it is the stored copy, so COPY2 exists only at copy 2 and TEXT3 only at copy
// 3; the entries without one answer at copy 0. UNFLAG has an entry without its flag and NOVALUE a
// name without a value, two different ways for a known name to read as absent.
ReturnBuilder Fields() {
  ReturnBuilder built;
  built.Form("F1")
      .Number("AMT     ", 12345)
      .Number("NEG     ", -250)
      .Number("ZERO    ", 0)
      .Text("ZIP9    ", "123456789")
      .Text("ZIP5    ", "12345")
      .Text("ZIP8A   ", "12345678A")
      .Text("ZIP10   ", "1234567890")
      .Text("ZIPDASH ", "12345-678")
      .Number("COPY2   ", 7, 2)
      .Text("TEXT3   ", "third", 3)
      .Unflagged("UNFLAG  ", 5)
      .Name("NOVALUE ");
  return built;
}

// The readers and writers take no form argument: they work on whichever form the context's index
// has selected, so the constructor selects F1 before a test body runs. GoogleTest builds a new
// fixture for each test, which is why the tests can compare the whole call list from its start.
class SelectedForm : public ::testing::Test {
 protected:
  SelectedForm() : loaded_(Fields()) {
    EXPECT_TRUE(loaded_.loaded());
    EXPECT_EQ(ctx().index.SelectForm("F1"), 1);
  }
  ConversionContext& ctx() { return loaded_.ctx(); }
  Lines calls() const { return loaded_.calls(); }
  LoadedReturn loaded_;
};

// Length alone does not decide. ZIP8A and ZIPDASH are nine characters long as well, but a letter
// or an existing dash keeps them unchanged, while 123456789 becomes 12345-6789.
TEST_F(SelectedForm, CopyZipInsertsTheDashOnlyForExactlyNineDigits) {
  const struct {
    const char* field;
    const char* written;
  } cases[] = {
      {"ZIP9    ", "12345-6789"}, {"ZIP5    ", "12345"},      {"ZIP8A   ", "12345678A"},
      {"ZIP10   ", "1234567890"}, {"ZIPDASH ", "12345-678"},
  };
  Lines expected;
  for (const auto& c : cases) {
    EXPECT_EQ(CopyZip(ctx(), c.field, 434, 0, 1), 1) << c.field;
    expected.push_back(Str(c.written, 434, 1));
  }
  EXPECT_EQ(calls(), expected);
}

// The last argument divides the stored integer: 12345 by 100 gives 123.45 and by 1000000 gives
// 0.012345, where integer division would give 123 and 0. CopyNumber skips an absent field and
// still returns 1; CopyNumberOrZero writes 0 for it.
TEST_F(SelectedForm, NumberWritersDivideAsDoublesAndTreatAbsentFieldsByTheirRule) {
  EXPECT_EQ(CopyNumber(ctx(), "AMT     ", 455, 0, 1, 100), 1);
  EXPECT_EQ(CopyNumber(ctx(), "NEG     ", 456, 0, 1, 1), 1);
  EXPECT_EQ(CopyNumber(ctx(), "AMT     ", 457, 0, 1, 1000000), 1);
  EXPECT_EQ(CopyNumber(ctx(), "MISSING ", 458, 0, 1, 1), 1);  // writes nothing
  EXPECT_EQ(CopyNumberOrZero(ctx(), "MISSING ", 459, 0, 1, 1), 1);
  EXPECT_EQ(CopyNumberOrZero(ctx(), "NEG     ", 460, 0, 2, 100), 1);
  EXPECT_EQ(CopyNumber(ctx(), "UNFLAG  ", 461, 0, 1, 1), 1);  // no stored value
  EXPECT_EQ(calls(), (Lines{Num(123.45, 455, 1), Num(-250.0, 456, 1), Num(0.012345, 457, 1),
                            Num(0.0, 459, 1), Num(-2.5, 460, 2)}));
}

// The mark depends on a value being stored, not on what it is, so 0 and -250 both give "X". For an
// absent field CopyCheck stays silent, while CopyCheckOrBlank writes a single blank.
TEST_F(SelectedForm, CheckWritersMarkAnyStoredValueIncludingZero) {
  // Starts as true so that the first CopyCheckFlag call has to clear it for the expectation below
  // to hold.
  bool wrote = true;
  EXPECT_EQ(CopyCheck(ctx(), "ZERO    ", 501, 0, 1), 1);
  EXPECT_EQ(CopyCheck(ctx(), "MISSING ", 502, 0, 1), 1);
  EXPECT_EQ(CopyCheckOrBlank(ctx(), "AMT     ", 503, 0, 1), 1);
  EXPECT_EQ(CopyCheckOrBlank(ctx(), "MISSING ", 504, 0, 1), 1);
  EXPECT_EQ(CopyCheckOrBlank(ctx(), "NOVALUE ", 505, 0, 1), 1);
  EXPECT_EQ(CopyCheckFlag(ctx(), "MISSING ", 506, 0, 1, &wrote), 1);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(CopyCheckFlag(ctx(), "NEG     ", 507, 0, 1, &wrote), 1);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(CopyCheckFlag(ctx(), "NEG     ", 508, 0, 1, nullptr), 0);  // nothing written
  EXPECT_EQ(calls(), (Lines{Str("X", 501, 1), Str("X", 503, 1), Str(" ", 504, 1),
                            Str(" ", 505, 1), Str("X", 507, 1)}));
}

TEST_F(SelectedForm, SourceCopiesFollowTheLookupRules) {
  // Only stored copy 2: copy 0 means any copy, -1 only copy 0, others exactly.
  const struct {
    // Only the low 16 bits of a requested copy take part in the match: 0x10002 is 65538, whose low
    // half is 2, so it finds the entry stored at copy 2.
    int32_t copy;
    bool found;
  } cases[] = {{0, true}, {-1, false}, {2, true}, {3, false}, {0x10002, true}};
  for (const auto& c : cases) {
    // Begins as the opposite of the expected answer, so a lookup that left it untouched would fail
    // the case.
    bool found = !c.found;
    int32_t value = 0;
    EXPECT_EQ(LookupNumber(ctx(), "COPY2   ", &found, &value, c.copy), 1);
    EXPECT_EQ(found, c.found) << "copy " << c.copy;
    if (c.found) {
      EXPECT_EQ(value, 7);
    }
    bool present = !c.found;
    EXPECT_EQ(FieldPresent(ctx(), "COPY2   ", c.copy, &present), 1);
    EXPECT_EQ(present, c.found) << "copy " << c.copy;
  }
  // FieldHasValue looks for the exact stored copy and a flagged entry.
  EXPECT_EQ(FieldHasValue(ctx(), 2, "COPY2   "), 1);
  EXPECT_EQ(FieldHasValue(ctx(), 0, "COPY2   "), 0);
  EXPECT_EQ(FieldHasValue(ctx(), 0, "UNFLAG  "), 0);
  EXPECT_EQ(FieldHasValue(ctx(), 0, "AMT     "), 1);
  // AMT is stored at copy 0, so the 0 comes from the null result pointer and does not mean that
  // the field is absent.
  EXPECT_EQ(FieldPresent(ctx(), "AMT     ", 0, nullptr), 0);
}

TEST_F(SelectedForm, TextsAreFoundThroughTheirValueAtTheCopy) {
  ASSERT_NE(LookupText(ctx(), "TEXT3   "), nullptr);  // copy 0: whatever copy is stored
  EXPECT_EQ(*LookupText(ctx(), "TEXT3   "), "third");
  EXPECT_EQ(LookupTextAt(ctx(), "TEXT3   ", 2), nullptr);
  ASSERT_NE(LookupTextAt(ctx(), "TEXT3   ", 3), nullptr);
  EXPECT_EQ(LookupText(ctx(), "AMT     "), nullptr);  // a number names no text
  EXPECT_EQ(CopyText(ctx(), "TEXT3   ", 20, 3, 4), 1);
  // TEXT3 is stored at copy 3 and -1 accepts only copy 0, so nothing is written, yet the result is
  // still 1.
  EXPECT_EQ(CopyText(ctx(), "TEXT3   ", 21, -1, 4), 1);  // not stored at copy 0
  EXPECT_EQ(calls(), (Lines{Str("third", 20, 4)}));
}

// Names are neither padded nor trimmed before the lookup: three characters and nine characters
// both miss the stored eight-character AMT. A miss counts as an absent field, not as an error, so
// the results stay 1.
TEST_F(SelectedForm, NamesOfAnyOtherLengthAreNeverFound) {
  bool found = true;
  int32_t value = 0;
  EXPECT_EQ(LookupNumber(ctx(), "AMT", &found, &value, 0), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(CopyNumber(ctx(), "AMT      ", 1, 0, 1, 1), 1);
  EXPECT_EQ(CopyCheckOrBlank(ctx(), "AMT", 2, 0, 1), 1);
  EXPECT_EQ(calls(), (Lines{Str(" ", 2, 1)}));
}

// Refusals are counted for each host function separately. The first string write and the first
// number write are refused, and the second string write, made by CopyCheck, succeeds. A refused
// call is still recorded.
TEST_F(SelectedForm, TheHostsRefusalIsTheWritersResult) {
  loaded_.host().Refuse("lxWriteStr", 1);
  loaded_.host().Refuse("lxWriteNum", 1);
  EXPECT_EQ(CopyZip(ctx(), "ZIP9    ", 1, 0, 1), 0);
  EXPECT_EQ(CopyNumberOrZero(ctx(), "MISSING ", 2, 0, 1, 1), 0);
  EXPECT_EQ(CopyCheck(ctx(), "AMT     ", 3, 0, 1), 1);
  EXPECT_EQ(calls(), (Lines{Refused(Str("12345-6789", 1, 1)), Refused(Num(0.0, 2, 1)),
                            Str("X", 3, 1)}));
}

// The order of the trace lines differs: the string writer traces the value before its own name,
// the number writer after it. The copies lie above 32767, so a signed 16-bit reading would show -1
// and -25536 instead of 65535 and 40000.
TEST_F(SelectedForm, TheWritersTraceTheLineAroundTheirValueAndPassTheCopyUnsigned) {
  EXPECT_EQ(ttWriteStr(ctx(), "abc", 12, 65535), 1);
  EXPECT_EQ(ttWriteNum(ctx(), 1.5, 13, 40000), 1);
  EXPECT_EQ(loaded_.trace().lines(),
            (Lines{"line 12 = \"abc\" (copy 65535)", "\tttWriteStr(): 12", "\tttWriteNum(): 13",
                   "line 13 = 1.5 (copy 40000)"}));
  EXPECT_EQ(calls(), (Lines{Str("abc", 12, 65535), Num(1.5, 13, 40000)}));
}

TEST(FieldLookupBeforeAnyTable, TextAndCheckWritersSucceedQuietlyNumberReadersFail) {
  ReturnBuilder built;
  built.Bare("EMPTY");
  built.Form("F1").Number("AMT     ", 5).Text("NAME    ", "Ann");
  LoadedReturn loaded(built);
  ASSERT_TRUE(loaded.loaded());
  ConversionContext& ctx = loaded.ctx();

  // Nothing loaded yet: neither before a selection nor after one of a bare form.
  for (const bool selectBare : {false, true}) {
    if (selectBare) {
      ASSERT_EQ(ctx.index.SelectForm("EMPTY"), 1);
    }
    bool flag = true;
    int32_t value = 0;
    EXPECT_EQ(CopyText(ctx, "NAME    ", 1, 0, 1), 1);
    EXPECT_EQ(CopyZip(ctx, "NAME    ", 1, 0, 1), 1);
    EXPECT_EQ(CopyCheck(ctx, "AMT     ", 1, 0, 1), 1);
    EXPECT_EQ(CopyCheckFlag(ctx, "AMT     ", 1, 0, 1, &flag), 1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(CopyCheckOrBlank(ctx, "AMT     ", 1, 0, 1), 1);
    EXPECT_EQ(LookupNumber(ctx, "AMT     ", &flag, &value, 0), 0);
    EXPECT_EQ(CopyNumber(ctx, "AMT     ", 1, 0, 1, 1), 0);
    EXPECT_EQ(CopyNumberOrZero(ctx, "AMT     ", 1, 0, 1, 1), 0);
    EXPECT_EQ(FieldHasValue(ctx, 0, "AMT     "), 0);
    // The earlier calls may have cleared the flag, so it is set again to show that FieldPresent
    // itself clears it.
    flag = true;
    EXPECT_EQ(FieldPresent(ctx, "AMT     ", 0, &flag), 1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(LookupText(ctx, "NAME    "), nullptr);
  }
  // Even CopyCheckOrBlank wrote nothing here, although it writes a blank for an absent field once
  // tables have been loaded.
  EXPECT_TRUE(loaded.calls().empty());

  // Once a form with tables was selected, the flags stay set: a later bare
  // form reads as a form whose fields are absent.
  ASSERT_EQ(ctx.index.SelectForm("F1"), 1);
  ASSERT_EQ(ctx.index.SelectForm("EMPTY"), 1);
  bool found = true;
  int32_t value = 0;
  EXPECT_EQ(LookupNumber(ctx, "MISSING ", &found, &value, 0), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(CopyNumber(ctx, "MISSING ", 1, 0, 1, 1), 1);
}

TEST(FieldLookupOfAnUnknownName, DoesNotFindAnEntryNumberedAsTheNoFieldMark) {
  ReturnBuilder built;
  FormBuilder& form = built.Form("F1").Number("AMT     ", 5);
  ValueEntryDescription stray;
  stray.field = static_cast<uint16_t>(kNoField);
  stray.value = 99;
  // The entry goes straight into the form's description because the builder's own calls take a
  // field name. It must be added before LoadedReturn is built from the builder. Its field number
  // is what an unknown name resolves to, so a search by number alone would return 99 for UNKNOWN.
  form.description().values->push_back(stray);
  LoadedReturn loaded(built);
  ASSERT_EQ(loaded.ctx().index.SelectForm("F1"), 1);
  EXPECT_EQ(CopyNumber(loaded.ctx(), "UNKNOWN ", 1, 0, 1, 1), 1);
  EXPECT_EQ(CopyCheckOrBlank(loaded.ctx(), "UNKNOWN ", 2, 0, 1), 1);
  EXPECT_EQ(FieldHasValue(loaded.ctx(), 0, "UNKNOWN "), 0);
  EXPECT_EQ(loaded.calls(), (Lines{Str(" ", 2, 1)}));
}

}  // namespace
}  // namespace lx::test
