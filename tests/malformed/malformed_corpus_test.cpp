// The malformed-file corpus: the bundled sample and our writer's returns, cut
// at every record boundary and damaged by a few thousand seeded mutations, and
// whole files damaged in their container, each converted through TTaxToLedgix
// with the reference form-writing library. Every file must get one of the
// result codes; a body that passes the head check reaches lxOpen, so its
// output return must be written and be valid JSON, and one that fails it must
// get 0xFFFD and no output; no file may take more than kMaxSecondsPerFile.
// Under the asan preset LeakSanitizer checks at exit that no file leaked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "body_map.h"
#include "conversion_probe.h"
#include "lximport/lximport.h"
#include "mutations.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "returnfile/return_file.h"
#include "seed_returns.h"
#include "writer/container_writer.h"

namespace lx::malformed {
namespace {

// Generous for a sanitizer build on a slow machine; a well-formed return
// converts in milliseconds.
constexpr double kMaxSecondsPerFile = 5.0;
// Mutations per base return; with the bases below a few thousand in all.
constexpr int kMutationsPerBase = 300;
constexpr uint64_t kMutationSeed = 20051013;
// One mutant in kProtectedEvery goes into a protected container.
constexpr int kProtectedEvery = 4;
constexpr const char* kPassword = "corpus-password";  // a fixture, not a secret
// Failures reported in full; the rest are only counted.
constexpr int kMaxReportedFailures = 25;
constexpr std::size_t kGroupSize = 24;

struct Base {
  std::string name;
  std::vector<uint8_t> body;
  DataFlags flags;
};

// What the whole corpus came to, printed when the program ends.
struct Tally {
  int files = 0;
  int failures = 0;
  double slowest = 0.0;
  std::string slowestLabel;
  int codes[7] = {};
};
Tally tally;

int CodeSlot(uint16_t code) {
  return code == 0 ? 0 : 0xFFFF - code + 1;  // 0x0000, 0xFFFF, 0xFFFE, ... 0xFFFA
}

class TallyPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    std::printf("malformed corpus: %d files, slowest %.1f ms (%s)\n", tally.files,
                tally.slowest * 1000.0, tally.slowestLabel.c_str());
    std::printf("malformed corpus: codes 0x0000 %d, 0xFFFF %d, 0xFFFE %d, 0xFFFD %d, 0xFFFC %d, "
                "0xFFFB %d, 0xFFFA %d\n",
                tally.codes[0], tally.codes[1], tally.codes[2], tally.codes[3], tally.codes[4],
                tally.codes[5], tally.codes[6]);
  }
};
[[maybe_unused]] const auto* const printer =
    ::testing::AddGlobalTestEnvironment(new TallyPrinter);

ContainerOptions Options(bool swapped, std::optional<std::string> password, uint64_t seed) {
  ContainerOptions options;
  options.swapped = swapped;
  options.password = std::move(password);
  options.seed = seed;
  return options;
}

bool HeadPasses(const std::vector<uint8_t>& body) {
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  bool order = false;
  bool layout = false;
  return CheckReturnHeader(reader, order, layout) == 1;
}

// The bundled sample's body, opened as the entry point opens it.
std::optional<Base> SampleBase() {
#if defined(LX_SAMPLE_RETURN)
  ReturnFile file;
  bool wrongPassword = false;
  Base base{"sample", {}, {}};
  if (OpenReturnFile(file, LX_SAMPLE_RETURN, "", &wrongPassword, &base.flags.swapped) != 1) {
    return std::nullopt;
  }
  base.body.assign(file.body.get(), file.body.get() + file.size);
  MemoryReader reader(file.body.get(), file.size);
  if (CheckReturnHeader(reader, base.flags.order, base.flags.layout) != 1) return std::nullopt;
  return base;
#else
  return std::nullopt;
#endif
}

std::vector<Base> Bases() {
  const std::vector<std::string> codes = seeds::ScheduleCodes();
  std::vector<Base> bases;
  if (std::optional<Base> sample = SampleBase()) {
    bases.push_back(std::move(*sample));
  } else {
    std::printf("malformed corpus: no packed sample in this build; generated returns only\n");
  }
  // Every form of the schedule at once, compressed and stored.
  bases.push_back({"all forms", BuildReturnBody(seeds::GroupReturn(codes, 0, codes.size(), {})),
                   {}});
  const DataFlags mixed{.order = true, .layout = false, .swapped = true};
  bases.push_back({"all forms, stored",
                   BuildReturnBody(seeds::GroupReturn(codes, 0, codes.size(), mixed),
                                   {.stored = true}),
                   mixed});
  // Groups of forms in every combination of the three flags.
  for (std::size_t combo = 0; combo < 8; ++combo) {
    const DataFlags flags{.order = (combo & 1) != 0, .layout = (combo & 2) != 0,
                          .swapped = (combo & 4) != 0};
    const std::size_t first = (combo * kGroupSize / 2) % codes.size();
    bases.push_back({"group of flags " + std::to_string(combo),
                     BuildReturnBody(seeds::GroupReturn(codes, first, kGroupSize, flags)), flags});
  }
  return bases;
}

class Corpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bases_ = new std::vector<Base>(Bases());
    probe_ = new ConversionProbe(LX_LXFORM_PATH);
  }
  static void TearDownTestSuite() {
    delete probe_;
    delete bases_;
  }

  // One damaged body, in an unprotected or a protected container.
  void CheckBody(const Base& base, const Mutant& mutant, bool protect) {
    ContainerOptions options = Options(base.flags.swapped, std::nullopt, 1);
    // A protected body must begin 0xC0 0x45; our writer refuses any other.
    if (protect && mutant.body.size() >= 2 && mutant.body[0] == 0xC0 && mutant.body[1] == 0x45) {
      options.password = kPassword;
    }
    const std::vector<uint8_t> file = WriteReturnContainer(mutant.body, options);
    if (file.empty()) return;  // an empty body: no file to make
    const ProbeResult r = probe_->Convert(file, options.password ? kPassword : "");
    const std::string label = base.name + ": " + mutant.label +
                              (options.password ? " (protected)" : "");
    Record(r, label);
    const bool head = HeadPasses(mutant.body);
    std::string problem;
    if (!IsResultCode(r.code)) {
      problem = "not a result code";
    } else if (r.code != LX_RESULT_OK && r.code != LX_RESULT_BAD_RETURN) {
      problem = "the container is sound, so only 0x0000 or 0xFFFD may come";
    } else if (!head && (r.code != LX_RESULT_BAD_RETURN || r.outputWritten)) {
      problem = "a head that fails the check must give 0xFFFD before lxOpen";
    } else if (head && !r.outputWritten) {
      problem = "lxOpen was reached but no output return was written";
    } else if (r.outputWritten && !r.outputValid) {
      problem = "the output return is not valid JSON";
    }
    Judge(r, label, problem);
  }

  // One damaged container: any result code, valid JSON when written.
  void CheckFile(const std::vector<uint8_t>& file, const char* password, const std::string& label,
                 std::optional<uint16_t> expected) {
    const ProbeResult r = probe_->Convert(file, password);
    Record(r, label);
    std::string problem;
    if (!IsResultCode(r.code)) {
      problem = "not a result code";
    } else if (expected && r.code != *expected) {
      char text[64];
      std::snprintf(text, sizeof text, "expected 0x%04X", *expected);
      problem = text;
    } else if (r.outputWritten && !r.outputValid) {
      problem = "the output return is not valid JSON";
    }
    Judge(r, label, problem);
  }

  static std::vector<Base>* bases_;
  static ConversionProbe* probe_;

 private:
  static void Record(const ProbeResult& r, const std::string& label) {
    ++tally.files;
    if (IsResultCode(r.code)) ++tally.codes[CodeSlot(r.code)];
    if (r.seconds > tally.slowest) {
      tally.slowest = r.seconds;
      tally.slowestLabel = label;
    }
  }
  static void Judge(const ProbeResult& r, const std::string& label, std::string problem) {
    if (problem.empty() && r.seconds > kMaxSecondsPerFile) problem = "too slow";
    if (problem.empty()) return;
    if (++tally.failures <= kMaxReportedFailures) {
      ADD_FAILURE() << label << ": " << problem << " (code 0x" << std::hex << r.code << std::dec
                    << ", " << r.seconds << " s)";
    }
  }
};

std::vector<Base>* Corpus::bases_ = nullptr;
ConversionProbe* Corpus::probe_ = nullptr;

TEST_F(Corpus, BasesConvertWhole) {
  for (const Base& base : *bases_) {
    ASSERT_FALSE(base.body.empty()) << base.name;
    ASSERT_TRUE(MapBody(base.body, base.flags)) << base.name << ": the map lost its way";
    const ProbeResult r = probe_->Convert(
        WriteReturnContainer(base.body, Options(base.flags.swapped, std::nullopt, 1)), "");
    EXPECT_EQ(r.code, LX_RESULT_OK) << base.name;
    EXPECT_TRUE(r.outputWritten && r.outputValid) << base.name;
  }
}

TEST_F(Corpus, EveryTruncationAtARecordBoundary) {
  const int before = tally.failures;
  for (const Base& base : *bases_) {
    const std::optional<BodyMap> map = MapBody(base.body, base.flags);
    ASSERT_TRUE(map) << base.name;
    const Mutator mutator(base.body, *map, 0);
    int i = 0;
    for (const Mutant& cut : mutator.Truncations()) CheckBody(base, cut, ++i % kProtectedEvery == 0);
  }
  EXPECT_EQ(tally.failures, before);
}

TEST_F(Corpus, SeededMutations) {
  const int before = tally.failures;
  uint64_t seed = kMutationSeed;
  for (const Base& base : *bases_) {
    const std::optional<BodyMap> map = MapBody(base.body, base.flags);
    ASSERT_TRUE(map) << base.name;
    Mutator mutator(base.body, *map, seed++);
    for (int i = 0; i < kMutationsPerBase; ++i) {
      CheckBody(base, mutator.Next(), i % kProtectedEvery == 0);
    }
  }
  EXPECT_EQ(tally.failures, before);
}

// Damage to the container itself: its length, magic, protection flag, vector
// and key block, and bits of the encrypted body.
TEST_F(Corpus, DamagedContainers) {
  const int before = tally.failures;
  const Base& base = bases_->back();
  const std::vector<uint8_t> open =
      WriteReturnContainer(base.body, Options(base.flags.swapped, std::nullopt, 3));
  const std::vector<uint8_t> locked =
      WriteReturnContainer(base.body, Options(base.flags.swapped, kPassword, 4));
  ASSERT_FALSE(open.empty());
  ASSERT_FALSE(locked.empty());

  constexpr std::size_t kHeader = 384;
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4},
                                   std::size_t{5}, kHeader - 1, kHeader}) {
    CheckFile({open.begin(), open.begin() + static_cast<std::ptrdiff_t>(length)}, "",
              "file of " + std::to_string(length) + " bytes", LX_RESULT_FILE_ERROR);
  }
  for (const std::size_t length : {kHeader + 1, kHeader + 7, kHeader + 8, open.size() - 1}) {
    CheckFile({open.begin(), open.begin() + static_cast<std::ptrdiff_t>(length)}, "",
              "file cut to " + std::to_string(length) + " bytes", std::nullopt);
  }
  std::vector<uint8_t> file = open;
  file[0] ^= 0x20;
  CheckFile(file, "", "unknown magic", LX_RESULT_FILE_ERROR);
  file = open;
  file[14] = 'P';
  CheckFile(file, "", "unprotected file marked protected", LX_RESULT_BAD_PASSWORD);
  file = locked;
  file[14] = 0;
  CheckFile(file, "", "protected file marked unprotected", std::nullopt);
  CheckFile(locked, "", "protected file, no password", LX_RESULT_BAD_PASSWORD);
  CheckFile(locked, "wrong", "protected file, wrong password", LX_RESULT_BAD_PASSWORD);
  CheckFile(open, kPassword, "unprotected file, a password", LX_RESULT_BAD_PASSWORD);

  std::mt19937_64 random(kMutationSeed);
  for (const auto* source : {&open, &locked}) {
    const bool isLocked = source == &locked;
    for (int i = 0; i < 60; ++i) {
      file = *source;
      // The vector and key block (bytes 6 to 70), or anywhere in the body.
      const std::size_t at = i % 2 == 0
                                 ? 6 + random() % 65
                                 : kHeader + random() % (file.size() - kHeader);
      const unsigned bit = static_cast<unsigned>(random() % 8);
      file[at] ^= static_cast<uint8_t>(1u << bit);
      CheckFile(file, isLocked ? kPassword : "",
                std::string(isLocked ? "protected" : "unprotected") + " file, bit " +
                    std::to_string(bit) + "@" + std::to_string(at),
                std::nullopt);
    }
  }
  EXPECT_EQ(tally.failures, before);
}

}  // namespace
}  // namespace lx::malformed
