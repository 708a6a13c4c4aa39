// The head check over decrypted bodies: flags, counts in both byte orders,
// the first entry and the signature record.
#include "returnfile/header_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_bodies.h"

namespace lx {
namespace {

using test::HeadShape;
using test::MakeBody;
using test::OffsetsOf;

// Runs the head check over bodies built in memory and looks at its result, the two flags, the
// report and the trace. MakeBody builds a good head from a HeadShape, OffsetsOf tells where its
// fields lie, and a test then changes single bytes and calls Check, which returns all outputs
// together in a Checked. OffsetsOf has to get the same shape the body was built from, because the
// run length moves the fields behind it. SignatureTrace joins each label and text into one string,
// so a whole trace can be compared as a list.
class SignatureTrace : public TraceHook {
 public:
  void LabelText(std::string_view label, std::string_view text) override {
    entries.push_back(std::string(label) + std::string(text));
  }
  std::vector<std::string> entries;
};

// Gathers the return value and the output arguments of one check, so that a test can pass a
// temporary body and still look at the outcome afterwards.
struct Checked {
  int result;
  bool order;
  bool layout;
  HeaderCheckReport report;
};

// The reader works on the body's own bytes and lives only inside this call, so a temporary such as
// MakeBody(shape) lasts long enough. Without a trace argument the texts go to the silent one.
Checked Check(const std::vector<uint8_t>& body, TraceHook& trace = SilentTrace()) {
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  Checked c{};
  // Set on entry so that a test sees the check clear them.
  c.order = true;
  c.layout = true;
  c.result = CheckReturnHeader(reader, c.order, c.layout, trace, &c.report);
  return c;
}

TEST(HeaderCheckTest, PassesAndSetsTheFlagsOfEveryShape) {
  for (bool order : {false, true}) {
    for (bool layout : {false, true}) {
      // Run lengths 0 and 255 are the ends of what one byte can hold; they move the later fields
      // as little and as far as possible.
      for (const uint8_t run : {uint8_t{0}, uint8_t{3}, uint8_t{255}}) {
        for (const uint16_t entries : {uint16_t{1}, uint16_t{5}, uint16_t{200}}) {
          SCOPED_TRACE(::testing::Message() << "order " << order << " layout " << layout
                                            << " run " << int{run} << " entries " << entries);
          HeadShape shape;
          shape.order = order;
          shape.layout = layout;
          shape.run = run;
          shape.entries = entries;
          SignatureTrace trace;
          const Checked c = Check(MakeBody(shape, 40), trace);
          EXPECT_EQ(c.result, 1);
          EXPECT_EQ(c.order, order);
          EXPECT_EQ(c.layout, layout);
          // The reason stays null on success, so a caller can use it to tell whether there is
          // something to report.
          EXPECT_EQ(c.report.reason, nullptr);
          EXPECT_EQ(trace.entries, std::vector<std::string>{"File signature:S2005"});
        }
      }
    }
  }
}

TEST(HeaderCheckTest, CountFiveInEitherByteOrder) {
  HeadShape shape;
  shape.entries = 5;
  std::vector<uint8_t> body = MakeBody(shape);
  const uint32_t count = OffsetsOf(shape).count;
  // Stored 00 05 twice: count 5, order clear; the body holds five entries.
  ASSERT_EQ(body[count], 0x00);
  ASSERT_EQ(body[count + 1], 0x05);
  Checked c = Check(body);
  EXPECT_EQ(c.result, 1);
  EXPECT_FALSE(c.order);

  // The bytes 05 00 are 5 when the low byte comes first and 1280 when the high byte does. With
  // five entries in the body the check has to settle on 5 and set the flag.
  shape.order = true;
  body = MakeBody(shape);
  ASSERT_EQ(body[count], 0x05);
  ASSERT_EQ(body[count + 1], 0x00);
  c = Check(body);
  EXPECT_EQ(c.result, 1);
  EXPECT_TRUE(c.order);
}

TEST(HeaderCheckTest, LayoutByteOtherThanFourLeavesTheFlagClear) {
  // Only the exact value 4 sets the flag: 3 and 5 are its neighbours, and 0x84 differs from it in
  // the top bit alone, so masking that bit off would be noticed. Another value is no error, and
  // the result stays 1.
  for (const uint8_t layout : {uint8_t{0}, uint8_t{3}, uint8_t{5}, uint8_t{0x84}}) {
    std::vector<uint8_t> body = MakeBody({});
    body[2] = layout;
    const Checked c = Check(body);
    EXPECT_EQ(c.result, 1);
    EXPECT_FALSE(c.layout) << int{layout};
  }
}

// Each case breaks one byte of a good head (run length 3, one entry, order clear).
TEST(HeaderCheckTest, RefusesABrokenHeadAndSaysWhere) {
  const HeadShape shape;
  const auto at = OffsetsOf(shape);
  struct Case {
    const char* what;
    uint32_t offset;  // the byte to set
    uint8_t value;
    // In each row this equals the changed offset: the report has to name the very byte that was
    // refused, not the start of its field.
    uint32_t failsAt;
  };
  const Case cases[] = {
      {"head tag", 0, 0xC1, 0},
      {"directory tag", at.directory, 0xC6, at.directory},
      {"second copy's first byte", at.count + 2, 0x01, at.count + 2},
      {"second copy's second byte", at.count + 3, 0x02, at.count + 3},
      {"signature record tag", at.record, 0xDD, at.record},
      {"signature byte 1", at.record + 3, 's', at.record + 3},
      {"signature byte 2", at.record + 4, '3', at.record + 4},
      {"signature byte 3", at.record + 5, '1', at.record + 5},
      {"signature byte 4", at.record + 6, '1', at.record + 6},
      {"signature byte 5", at.record + 7, '6', at.record + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new body for each case keeps the earlier breaks from adding up.
    std::vector<uint8_t> body = MakeBody(shape);
    body[c.offset] = c.value;
    const Checked checked = Check(body);
    EXPECT_EQ(checked.result, 0);
    EXPECT_NE(checked.report.reason, nullptr);
    EXPECT_EQ(checked.report.offset, c.failsAt);
  }
}

TEST(HeaderCheckTest, CountCopiesStoredInOppositeOrdersDiffer) {
  HeadShape shape;
  shape.entries = 5;
  std::vector<uint8_t> body = MakeBody(shape);
  const uint32_t count = OffsetsOf(shape).count;
  // The first copy becomes 05 00 and the second 00 05. Each is a five in one of the two orders,
  // but the copies must match byte for byte.
  body[count] = 0x05;
  body[count + 1] = 0x00;
  body[count + 2] = 0x00;
  body[count + 3] = 0x05;
  EXPECT_EQ(Check(body).result, 0);
}

TEST(HeaderCheckTest, SignatureFollowedByOtherBytesStillPasses) {
  HeadShape shape;
  shape.signature = "S2005";
  std::vector<uint8_t> body = MakeBody(shape);
  const uint32_t record = OffsetsOf(shape).record;
  // The signature fills bytes 3 to 7 of the 17-byte record, so the loop overwrites the nine bytes
  // left, 8 to 16. The check must not look at them.
  for (uint32_t i = record + 8; i < record + 17; ++i) body[i] = static_cast<uint8_t>(0xF0 + i);
  const Checked c = Check(body);
  EXPECT_EQ(c.result, 1);
  ASSERT_TRUE(c.report.signatureRead);
  EXPECT_EQ(std::string(c.report.signature, c.report.signature + 5), "S2005");
}

TEST(HeaderCheckTest, WrongSignatureIsTracedAndReported) {
  HeadShape shape;
  shape.signature = "S2004";
  SignatureTrace trace;
  const Checked c = Check(MakeBody(shape), trace);
  EXPECT_EQ(c.result, 0);
  // The signature is traced before it is judged, so a refused one still shows in the trace and in
  // the report.
  EXPECT_EQ(trace.entries, std::vector<std::string>{"File signature:S2004"});
  EXPECT_TRUE(c.report.signatureRead);
}

// With order set the high byte comes first: 0x01020304 is stored as 01 02 03 04, and as 04 03 02
// 01 with order clear. This is the reverse of the count, where order clear stores 5 as 00 05.
void SetFirstEntry(std::vector<uint8_t>& body, const HeadShape& shape, uint32_t e) {
  const uint32_t first = OffsetsOf(shape).firstEntry;
  for (uint32_t b = 0; b < 4; ++b)
    body[first + b] = static_cast<uint8_t>(e >> (shape.order ? 24 - 8 * b : 8 * b));
}

TEST(HeaderCheckTest, FirstEntryAtOrBeyondTheBodyEndFails) {
  for (bool order : {false, true}) {
    HeadShape shape;
    shape.order = order;
    std::vector<uint8_t> body = MakeBody(shape);
    const uint32_t directory = OffsetsOf(shape).directory;
    const uint32_t size = static_cast<uint32_t>(body.size());
    // The entry counts from the directory, so size - directory points exactly at the end, one past
    // the last byte. With a directory at 15 and 60 bytes in all, e = 45 gives 60.
    for (uint32_t e : {size - directory, size - directory + 1, 0x7FFFFFFFu}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " e " << e);
      SetFirstEntry(body, shape, e);
      const Checked c = Check(body);
      EXPECT_EQ(c.result, 0);
      // The report names the entry that holds the bad value, not the place it points to.
      EXPECT_EQ(c.report.offset, OffsetsOf(shape).firstEntry);
    }
    // The last byte of the body is inside it, but no 17-byte record fits there.
    SetFirstEntry(body, shape, size - directory - 1);
    EXPECT_EQ(Check(body).result, 0);
  }
}

// A first entry near 2^32 points beyond the body even when 12 + n + e,
// wrapped to 32 bits, would land on a valid signature record inside the run.
TEST(HeaderCheckTest, FirstEntryThatWouldWrapAroundFails) {
  HeadShape shape;
  shape.run = 20;
  std::vector<uint8_t> body = MakeBody(shape);
  const auto at = OffsetsOf(shape);
  constexpr uint32_t kFake = 10;  // the run: bytes the check does not read
  std::copy(body.begin() + at.record, body.begin() + at.record + 17, body.begin() + kFake);
  // Confirms that the copied record in the run does not disturb a good head, so the failure below
  // comes from the entry alone.
  ASSERT_EQ(Check(body).result, 1);
  // Unsigned arithmetic makes directory + e come out as 10. For a directory at 32, e is
  // 0xFFFFFFEA, and the sum wraps round to 10, where the copied record lies.
  SetFirstEntry(body, shape, 0u - at.directory + kFake);
  const Checked c = Check(body);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.report.offset, at.firstEntry);
}

TEST(HeaderCheckTest, CountZeroLooksForTheSignatureAtTheDirectoryItself) {
  HeadShape shape;
  shape.order = true;
  std::vector<uint8_t> body = MakeBody(shape);
  const auto at = OffsetsOf(shape);
  // Four zero bytes read as 0 in either byte order, and the copies still agree, so the count
  // itself is accepted and the check goes on with order set.
  for (uint32_t i = 0; i < 4; ++i) body[at.count + i] = 0;
  const Checked c = Check(body);
  EXPECT_EQ(c.result, 0);
  EXPECT_TRUE(c.order);
  EXPECT_EQ(c.report.offset, at.directory);
}

TEST(HeaderCheckTest, FirstEntryCutShortFailsCleanly) {
  const HeadShape shape;
  std::vector<uint8_t> body = MakeBody(shape);
  // Leaves two of the entry's four bytes, so the field cannot be read whole.
  body.resize(OffsetsOf(shape).firstEntry + 2);
  // e = 0: the record is looked for at the directory, where the body ends too soon.
  const Checked c = Check(body);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.report.offset, body.size());
}

TEST(HeaderCheckTest, BodiesThatEndEarlyFail) {
  const HeadShape shape;
  const std::vector<uint8_t> good = MakeBody(shape);
  const auto at = OffsetsOf(shape);
  // The cuts fall at the start, early in the head, inside the second copy of the count and one
  // byte before the end of the 17-byte record.
  for (uint32_t size : {0u, 1u, 9u, 10u, at.count + 3, at.record + 16}) {
    SCOPED_TRACE(size);
    const Checked c = Check(std::vector<uint8_t>(good.begin(), good.begin() + size));
    EXPECT_EQ(c.result, 0);
    // A body that ends early is reported at its size, the offset of the first byte that is not
    // there.
    EXPECT_EQ(c.report.offset, size);
  }
  // Ending right behind the record is enough: nothing after it is needed.
  EXPECT_EQ(Check(std::vector<uint8_t>(good.begin(), good.begin() + at.record + 17)).result, 1);
}

TEST(HeaderCheckTest, CheckStartsFromTheBeginningWhereverTheReaderWas) {
  const std::vector<uint8_t> body = MakeBody({});
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  // Moves the reader away from 0 first; a check that read on from there would not find the head
  // tag.
  ASSERT_TRUE(reader.Seek(20));
  bool order = true;
  bool layout = true;
  EXPECT_EQ(CheckReturnHeader(reader, order, layout), 1);
  EXPECT_FALSE(order);
  EXPECT_FALSE(layout);
}

}  // namespace
}  // namespace lx
