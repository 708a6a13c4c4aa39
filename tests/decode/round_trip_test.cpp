// Our writer and the parser against each other: every flag combination,
// compressed and stored, gives back exactly the description that was written.
#include <gtest/gtest.h>

#include "decode/form_list.h"
#include "decode/return_description.h"
#include "description_fixtures.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"

namespace lx::test {
namespace {

class RoundTrip : public ::testing::TestWithParam<std::tuple<DataFlags, bool>> {};

TEST_P(RoundTrip, WriterThenParserGivesTheSameForms) {
  const auto [flags, stored] = GetParam();
  const ReturnDescription written = SampleDescription(flags);
  BodyWriteOptions options;
  options.stored = stored;
  const std::vector<uint8_t> body = BuildReturnBody(written, options);
  ASSERT_FALSE(body.empty());

  FormList forms;
  ASSERT_EQ(Parse(body, flags, forms), 1);
  EXPECT_EQ(FirstDifference(written, DescribeForms(forms, flags)), "");
}

INSTANTIATE_TEST_SUITE_P(AllFlags, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllFlagCombinations()),
                                            ::testing::Bool()),
                         [](const auto& param) {
                           return FlagsName(std::get<0>(param.param)) +
                                  (std::get<1>(param.param) ? "_stored" : "_compressed");
                         });

}  // namespace
}  // namespace lx::test
