// Our writer and the parser against each other: every flag combination,
// compressed and stored, gives back exactly the description that was written.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/form_list.h"
#include "description_fixtures.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "writer/return_description.h"

namespace lx::test {
namespace {

// The bool of the parameter is the writer's stored option: true asks for tables stored as they
// are, false lets the writer compress them.
class RoundTrip : public ::testing::TestWithParam<std::tuple<DataFlags, bool>> {};

TEST_P(RoundTrip, WriterThenParserGivesTheSameForms) {
  const auto [flags, stored] = GetParam();
  const ReturnDescription written = SampleDescription(flags);
  BodyWriteOptions options;
  options.stored = stored;
  const std::vector<uint8_t> body = BuildReturnBody(written, options);
  ASSERT_FALSE(body.empty());

  FormList forms;
  // Parse gets the same flags the body was written with, since the byte order of the tables
  // depends on them. Stored tables stay in body, so body must outlive forms until DescribeForms
  // has read them.
  ASSERT_EQ(Parse(body, flags, forms), 1);
  EXPECT_EQ(FirstDifference(written, DescribeForms(forms, flags)), "");
}

TEST_P(RoundTrip, TheHeadPassesTheCheckWithTheFlagsItWasWrittenWith) {
  const auto [flags, stored] = GetParam();
  // Form counts around the top directory's limits: with OrderFlag its count
  // must stay below 256, without it its low byte must not be 0.
  for (const size_t count : {0u, 1u, 254u, 255u, 300u}) {
    ReturnDescription d;
    d.flags = flags;
    for (size_t i = 0; i < count; ++i) d.forms.push_back(MakeForm("F" + std::to_string(i), {}, {}));
    BodyWriteOptions options;
    options.stored = stored;
    const std::vector<uint8_t> body = BuildReturnBody(d, options);
    ASSERT_FALSE(body.empty()) << count;
    MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
    // Both start as the opposite of the expected values, so the comparisons below pass only if the
    // check really set them.
    bool order = !flags.order;
    bool layout = !flags.layout;
    ASSERT_EQ(CheckReturnHeader(reader, order, layout), 1) << count;
    EXPECT_EQ(order, flags.order) << count;
    EXPECT_EQ(layout, flags.layout) << count;
    FormList forms;
    ASSERT_EQ(Parse(body, flags, forms), 1) << count;
    EXPECT_EQ(FirstDifference(d, DescribeForms(forms, flags)), "") << count;
  }
}

// Combine crosses every flag set with stored and compressed. gtest needs a distinct name for each
// instance, hence the suffix: the flags alone would name two instances alike.
INSTANTIATE_TEST_SUITE_P(AllFlags, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllFlagCombinations()),
                                            ::testing::Bool()),
                         [](const auto& param) {
                           return FlagsName(std::get<0>(param.param)) +
                                  (std::get<1>(param.param) ? "_stored" : "_compressed");
                         });

TEST(WriterTest, CompressesWhatShrinksAndStoresWhatCannotBeCompressed) {
  const DataFlags flags;
  ReturnDescription d = SampleDescription(flags);
  BodyWriteOptions stored;
  stored.stored = true;
  // Doubling the compressed size asks for more than a mere saving: the compressed body must take
  // less than half the room of the stored one.
  EXPECT_LT(BuildReturnBody(d).size() * 2, BuildReturnBody(d, stored).size());

  // 4095 entries of random values: 65520 bytes that do not compress below
  // the decoder's limit, so the table travels stored.
  std::mt19937 rng(7);
  // The fixed seed and the left-to-right evaluation inside the braces put the same draws in the
  // same members on every run, so the table's bytes do not vary.
  std::vector<ValueEntryDescription> noise;
  for (uint16_t i = 0; i < 4095; ++i) {
    noise.push_back({static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
                     static_cast<int32_t>(rng()), static_cast<uint8_t>(rng()), true});
  }
  d.forms.push_back(MakeForm("FNOISE", {}, noise));
  // The options are left at their defaults here, so storing the noise table is the writer's own
  // choice for that table and not something the caller asked for.
  const std::vector<uint8_t> body = BuildReturnBody(d);
  ASSERT_FALSE(body.empty());
  FormList forms;
  ASSERT_EQ(Parse(body, flags, forms), 1);
  EXPECT_EQ(FirstDifference(d, DescribeForms(forms, flags)), "");
}

TEST(WriterTest, RefusesWhatTheFormatCannotCarry) {
  struct Case {
    const char* name;
    FormDescription form;
  };
  // One entry more than the noise table above: 4096 entries of 16 bytes make 65536, just past the
  // 65535 that a 16-bit length can hold.
  std::vector<ValueEntryDescription> tooMany(4096, ValueEntryDescription{});
  // The strings with a NUL are built with an explicit length of 3. Without it the constructor
  // would stop at the NUL and the case would hold a valid string.
  const Case cases[] = {
      {"a name of nine characters", MakeForm("FA", {{"NINECHARS", 1}}, {})},
      {"a code holding a NUL", MakeForm(std::string("F\0A", 3), {}, {})},
      {"a text holding a NUL", MakeForm("FA", {}, {}, {{1, std::string("a\0b", 3)}})},
      {"a value table beyond a blob's 16-bit length", MakeForm("FA", {}, tooMany)},
  };
  for (const Case& c : cases) {
    ReturnDescription d;
    d.forms = {c.form};
    // An empty body is how the writer reports a refusal, and one bad form is enough to refuse the
    // whole description.
    EXPECT_TRUE(BuildReturnBody(d).empty()) << c.name;
  }
  // Names shorter than eight characters are padded with spaces.
  ReturnDescription d;
  d.forms = {MakeForm("FA", {{"L7", 1}}, {})};
  const std::vector<uint8_t> body = BuildReturnBody(d);
  FormList forms;
  ASSERT_EQ(Parse(body, d.flags, forms), 1);
  EXPECT_EQ(DescribeForms(forms, d.flags).forms[0].names->front().first, "L7      ");
}

}  // namespace
}  // namespace lx::test
