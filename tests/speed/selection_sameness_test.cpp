// Selection without rewalking against the literal walk: both indexes run the
// same selections over the same store, and after every selection the result,
// the out-parameters, the copy numbers, the loaded flags, the triples, the
// text list and the name table copy must agree. The stores are generated at
// random: parent forms with and without HCOPYNUM, missing, empty, oversized
// and repeated tables, codes that are prefixes of each other, both byte
// orders and layouts, and forms added between selections.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decode/field_index.h"
#include "decode/form_list.h"
#include "decode/table_numbers.h"
#include "speed/literal_selection.h"

namespace lx {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t operator()() { return static_cast<uint32_t>(engine_()); }
  uint32_t Below(uint32_t n) { return (*this)() % n; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  std::mt19937 engine_;
};

using Bytes = std::vector<uint8_t>;

// Parent forms, their children, prefixes of one another, and the empty code.
constexpr std::string_view kCodes[] = {
    "FSCHC", "FSCHE1WS", "FSCHF",  "F2106", "F8829", "F4835",    // parents
    "FASSC", "FASSE",    "FASSEX", "FASS",  "FASS8", "FSCHCEZ",  // children, prefixes
    "FW2",   "FW2G",     "F1099I", ""};
constexpr std::string_view kNames[] = {"HCOPYNUM", "HCOPYNU ", "L1      ", "A       ", "HCOPYNUMX"};
constexpr uint16_t kFields = 6;  // few field numbers, so that names and entries meet

void Put16(Bytes& out, uint16_t value, bool big) {
  out.push_back(static_cast<uint8_t>(big ? value >> 8 : value));
  out.push_back(static_cast<uint8_t>(big ? value : value >> 8));
}

ByteBuffer Buffer(const Bytes& bytes) {
  ByteBuffer buffer;
  EXPECT_TRUE(buffer.Allocate(static_cast<uint32_t>(bytes.size())));
  buffer.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return buffer;
}

Bytes ValueTable(Random& random, DataFlags flags) {
  // Mostly a few entries; sometimes less than one, or more than the field
  // index unpacks (three integers each must fit 65535).
  const uint32_t entries = random.Chance(3) ? 21846 : random.Chance(10) ? 0 : 1 + random.Below(8);
  Bytes table;
  for (uint32_t i = 0; i < entries; ++i) {
    Bytes entry(16, 0);
    const int32_t value = random.Chance(15)   ? -1
                          : random.Chance(50) ? int32_t(1 + random.Below(9))
                                              : int32_t(random());
    for (int b = 0; b < 4; ++b) {
      const int shift = flags.order ? 24 - 8 * b : 8 * b;
      entry[4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift);
    }
    Bytes copy;
    Put16(copy, static_cast<uint16_t>(random.Below(3)), flags.order);
    Bytes field;
    Put16(field, static_cast<uint16_t>(1 + random.Below(kFields)), flags.order);
    entry[8] = copy[0];
    entry[9] = copy[1];
    entry[10] = field[0];
    entry[11] = field[1];
    entry[13] = random.Chance(85) ? 0xCC : static_cast<uint8_t>(random());
    entry[14] = static_cast<uint8_t>(random.Chance(80) ? 1 : 0);
    entry[15] = static_cast<uint8_t>(random.Chance(80) ? 1 : 0);
    table.insert(table.end(), entry.begin(), entry.end());
  }
  for (uint32_t extra = random.Chance(15) ? 1 + random.Below(15) : 0; extra > 0; --extra)
    table.push_back(static_cast<uint8_t>(random()));
  return table;
}

Bytes NameTable(Random& random, DataFlags flags) {
  Bytes table;
  for (uint32_t n = random.Below(5); n > 0; --n) {
    const std::string_view name = kNames[random.Below(std::size(kNames))];
    for (size_t i = 0; i < 8; ++i)
      table.push_back(static_cast<uint8_t>(i < name.size() ? name[i] : ' '));
    Put16(table, static_cast<uint16_t>(1 + random.Below(kFields)), flags.order);
  }
  if (random.Chance(10)) table.push_back('H');  // not a whole number of entries
  return table;
}

Bytes TextPool(Random& random, DataFlags flags) {
  Bytes pool;
  for (uint32_t n = random.Below(4); n > 0; --n) {
    Put16(pool, static_cast<uint16_t>(random.Below(4)), flags.order);
    for (uint32_t c = random.Below(5); c > 0; --c)
      pool.push_back(static_cast<uint8_t>('a' + random.Below(26)));
    pool.push_back(0);
  }
  if (!pool.empty() && random.Chance(15)) pool.pop_back();         // a last text without its zero
  if (random.Chance(10)) pool.push_back(static_cast<uint8_t>(1));  // cut inside an id
  return pool;
}

void AddForms(Random& random, DataFlags flags, FormList& forms, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Parent forms often, so that walks pass many of them.
    const std::string_view code =
        random.Chance(40) ? kCodes[random.Below(6)] : kCodes[random.Below(std::size(kCodes))];
    ASSERT_EQ(forms.AddForm(code), 1);
    const std::optional<std::string> current{std::string(code)};
    for (int kind = 0; kind < 3; ++kind) {
      for (uint32_t tables = random.Chance(25)   ? 0
                             : random.Chance(10) ? 2
                                                 : 1;
           tables > 0; --tables) {
        const Bytes bytes = kind == 0   ? ValueTable(random, flags)
                            : kind == 1 ? NameTable(random, flags)
                                        : TextPool(random, flags);
        const ByteBuffer buffer = Buffer(bytes);
        const int attached = kind == 0   ? forms.AttachValueTable(current, buffer)
                             : kind == 1 ? forms.AttachNameTable(current, buffer)
                                         : forms.AttachTextPool(current, buffer);
        ASSERT_EQ(attached, 1);
      }
    }
  }
}

void ExpectSameIndex(const FieldIndex& fast, const test::LiteralFieldIndex& literal) {
  const FieldTables& a = fast.tables();
  const FieldTables& b = literal.tables();
  ASSERT_EQ(fast.parentCopyNumber(), literal.parentCopyNumber());
  ASSERT_EQ(fast.f8829CopyNumber(), literal.f8829CopyNumber());
  ASSERT_EQ(a.valuesLoaded(), b.valuesLoaded());
  ASSERT_EQ(a.textsLoaded(), b.textsLoaded());
  ASSERT_EQ(a.namesLoaded(), b.namesLoaded());
  ASSERT_EQ(a.triples().capacity(), b.triples().capacity());
  for (uint32_t i = 0; i < a.triples().capacity(); ++i) ASSERT_EQ(a.triples()[i], b.triples()[i]);
  ASSERT_EQ(a.texts(), b.texts());
  ASSERT_EQ(a.names().capacity(), b.names().capacity());
  ASSERT_EQ(a.names().length(), b.names().length());
  for (uint32_t i = 0; i < a.names().capacity(); ++i) ASSERT_EQ(a.names().At(i), b.names().At(i));
}

// One SelectNextInstance on both, out-parameters given or not.
void StepBoth(FieldIndex& fast, test::LiteralFieldIndex& literal, std::string_view code,
              bool prefix, bool parentOut, bool f8829Out, int& result) {
  constexpr int32_t kUnwritten = 0x5EED;
  int32_t fastParent = kUnwritten, literalParent = kUnwritten;
  int32_t fastF8829 = kUnwritten, literalF8829 = kUnwritten;
  result = fast.SelectNextInstance(code, parentOut ? &fastParent : nullptr, prefix,
                                   f8829Out ? &fastF8829 : nullptr);
  ASSERT_EQ(result, literal.SelectNextInstance(code, parentOut ? &literalParent : nullptr, prefix,
                                               f8829Out ? &literalF8829 : nullptr))
      << "SelectNextInstance(\"" << code << "\", prefix " << prefix << ")";
  ASSERT_EQ(fastParent, literalParent);
  ASSERT_EQ(fastF8829, literalF8829);
  ExpectSameIndex(fast, literal);
}

TEST(SelectionSamenessTest, RandomStoresAndSelections) {
  Random random(8829);
  for (int store = 0; store < 400; ++store) {
    const DataFlags flags{
        .order = random.Chance(50), .layout = random.Chance(50), .swapped = false};
    FormList forms;
    AddForms(random, flags, forms, random.Below(50));
    FieldIndex fast(forms, flags);
    test::LiteralFieldIndex literal(forms, flags);
    SCOPED_TRACE("store " + std::to_string(store));
    for (int op = 0; op < 60; ++op) {
      const std::string_view code =
          random.Chance(5) ? "NOPE" : kCodes[random.Below(std::size(kCodes))];
      const uint32_t what = random.Below(10);
      if (what == 0) {
        ASSERT_EQ(fast.SelectForm(code), literal.SelectForm(code)) << "SelectForm " << code;
        ExpectSameIndex(fast, literal);
      } else if (what == 1) {
        AddForms(random, flags, forms, 1 + random.Below(4));  // the store changes under the index
      } else {
        // A schedule row: instance after instance until there is none.
        const bool prefix = random.Chance(25);
        const bool parentOut = random.Chance(70);
        const bool f8829Out = random.Chance(50);
        const uint32_t steps = what < 6 ? 1 : 200;
        int result = 1;
        for (uint32_t s = 0; s < steps && result == 1; ++s) {
          StepBoth(fast, literal, code, prefix, parentOut, f8829Out, result);
          if (HasFatalFailure()) return;
        }
      }
      if (HasFatalFailure()) return;
    }
  }
}

// The subtle steps of the walk, with the numbers the walk gives.
class SelectionWalkTest : public ::testing::Test {
 protected:
  void Form(std::string_view code, std::optional<std::vector<std::pair<uint16_t, int32_t>>> values,
            std::optional<std::vector<std::pair<std::string_view, uint16_t>>> names) {
    ASSERT_EQ(forms_.AddForm(code), 1);
    const std::optional<std::string> current{std::string(code)};
    if (values) {
      Bytes table;
      for (const auto& [field, value] : *values) {
        Bytes entry(16, 0);
        for (int b = 0; b < 4; ++b)
          entry[4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b));
        entry[10] = static_cast<uint8_t>(field);
        entry[13] = 0xCC;
        entry[14] = 1;
        table.insert(table.end(), entry.begin(), entry.end());
      }
      ASSERT_EQ(forms_.AttachValueTable(current, Buffer(table)), 1);
    }
    if (names) {
      Bytes table;
      for (const auto& [name, field] : *names) {
        table.insert(table.end(), name.begin(), name.end());
        Put16(table, field, false);
      }
      ASSERT_EQ(forms_.AttachNameTable(current, Buffer(table)), 1);
    }
  }
  // Runs the same call on both indexes and returns the fast one's numbers.
  std::pair<int32_t, int32_t> Next(std::string_view code) {
    int result = 0;
    StepBoth(fast_, literal_, code, false, true, true, result);
    EXPECT_EQ(result, 1);
    return {fast_.parentCopyNumber(), fast_.f8829CopyNumber()};
  }

  FormList forms_;
  FieldIndex fast_{forms_, DataFlags{}};
  test::LiteralFieldIndex literal_{forms_, DataFlags{}};
};

TEST_F(SelectionWalkTest, FirstParentWithoutNamesReadsTheNameTableLeftBefore) {
  // The business schedule has HCOPYNUM's value (field 3) but no name table;
  // the main return, selected before, left a name table that names field 3.
  Form("FSCHC", {{{3, 7}}}, std::nullopt);
  Form("FASSC", {{{1, 100}}}, {{{"COST    ", 1}}});
  Form("F1040", {{{1, 5}}}, {{{"HCOPYNUM", 3}}});
  ASSERT_EQ(fast_.SelectForm("F1040"), literal_.SelectForm("F1040"));
  EXPECT_EQ(Next("FASSC"), std::make_pair(7, 0));
}

TEST_F(SelectionWalkTest, LaterParentsWithoutNamesReadNothing) {
  Form("FSCHC", {{{3, 2}}}, {{{"HCOPYNUM", 3}}});
  Form("FSCHC", {{{3, 9}}}, std::nullopt);  // meets released tables: no HCOPYNUM
  Form("FASSC", {{{1, 100}}}, std::nullopt);
  EXPECT_EQ(Next("FASSC"), std::make_pair(2, 0));
}

TEST_F(SelectionWalkTest, ParentAsResultAndNumbersKeptWhenNoParentIsPassed) {
  Form("F1040", {{{1, 5}}}, {{{"HCOPYNUM", 3}}});
  Form("F8829", {{{3, 4}}}, {{{"HCOPYNUM", 3}}});
  Form("FSCHC", {{{3, 6}}}, {{{"HCOPYNUM", 3}}});
  Form("FASSC", {{{1, 100}}}, std::nullopt);
  EXPECT_EQ(Next("FSCHC"), std::make_pair(6, 4));  // its own HCOPYNUM
  EXPECT_EQ(Next("F1040"), std::make_pair(6, 4));  // no parent before it: kept
  EXPECT_EQ(Next("FASSC"), std::make_pair(6, 4));
}

TEST_F(SelectionWalkTest, ALaterParentWithoutValuesOfItsOwnGivesNoNumber) {
  // The first parent sets the values-loaded flag only, the second the
  // names-loaded flag with a name table but no values: it meets released
  // triples and gives nothing; the third's own HCOPYNUM counts.
  Form("FSCHF", {{{3, 1}}}, std::nullopt);
  Form("FSCHC", std::nullopt, {{{"HCOPYNUM", 3}}});  // no values of its own
  Form("F4835", {{{3, 8}}}, {{{"HCOPYNUM", 3}}});
  Form("FASSC", {{{1, 100}}}, std::nullopt);
  EXPECT_EQ(Next("FASSC"), std::make_pair(8, 0));
}

TEST_F(SelectionWalkTest, LaterParentsSetOnlyTheFlagsTheirOwnTablesSet) {
  // Nothing is loaded before the walk. The first parent has no tables; the
  // second a value table whose one entry is not in use, which sets no flag;
  // the third a name table, which sets the names-loaded flag.
  Form("FSCHC", std::nullopt, std::nullopt);
  Form("FSCHF", std::nullopt, std::nullopt);
  ASSERT_EQ(forms_.AttachValueTable(std::optional<std::string>("FSCHF"), Buffer(Bytes(16, 0))), 1);
  Form("F2106", std::nullopt, {{{"HCOPYNUM", 3}}});
  Form("FASSC", std::nullopt, std::nullopt);
  Next("FASSC");
  EXPECT_FALSE(fast_.valuesLoaded());
  EXPECT_TRUE(fast_.namesLoaded());
}

TEST(FormListIndexTest, NewestAndInstancesMatchAWalk) {
  Random random(2106);
  for (int store = 0; store < 50; ++store) {
    FormList forms;
    AddForms(random, DataFlags{}, forms, random.Below(80));
    for (const std::string_view code : kCodes) {
      const SourceForm* newest = nullptr;
      std::vector<int32_t> exact;
      std::vector<int32_t> prefixed;
      for (int32_t i = 0; i < forms.count(); ++i) {
        if (forms.InFileOrder(i).code == code) {
          newest = &forms.InFileOrder(i);
          exact.push_back(i);
        }
        if (forms.InFileOrder(i).code.starts_with(code)) prefixed.push_back(i);
      }
      EXPECT_EQ(forms.FindNewestForm(code), newest);
      const std::span<const int32_t> instances = forms.InstancesOf(code);
      EXPECT_EQ(std::vector<int32_t>(instances.begin(), instances.end()), exact);
      EXPECT_EQ(forms.InstancesStartingWith(code), prefixed);
    }
    // Whatever follows a NUL is not part of a code; exact instances of a code
    // holding a NUL are none.
    const std::string withNul("FW2\0tail", 8);
    EXPECT_EQ(forms.FindNewestForm(withNul), forms.FindNewestForm("FW2"));
    EXPECT_TRUE(forms.InstancesOf(withNul).empty());
  }
}

}  // namespace
}  // namespace lx
