// Writes the seed corpora of the fuzz targets with our own writer: returns
// built from descriptions (every form of the schedule, with the fields its
// converter reads), in every combination of the three data flags, compressed
// and stored, wrapped for each target's input layout; containers protected
// and not; compressed blocks of real tables; descriptions, worker frames
// passwords and results files, returns for the review (cli_seeds.h).
//
// Usage: lx_make_seeds CORPUS_DIR [PACKED_RETURN...]
//   writes CORPUS_DIR/<target>/seed-*; each packed, unprotected return given
//   (the bundled sample, packed by `lximport pack`) adds sample* seeds:
//   the file itself for the container target, its body for the others, its
//   description as unpack prints it for the description target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/data_flags.h"
#include "cli_seeds.h"
#include "corpus_facts.h"
#include "returnfile/return_file.h"
#include "seed_returns.h"
#include "writer/compress.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace {

namespace fs = std::filesystem;

// Seeds stay small: the committed corpora are a few hundred KB in all.
constexpr std::size_t kFormsPerGroup = 12;

using lx::seeds::FilledForm;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

std::vector<uint8_t> Prefixed(std::vector<uint8_t> prefix, const std::vector<uint8_t>& body) {
  prefix.insert(prefix.end(), body.begin(), body.end());
  return prefix;
}

std::string FlagName(lx::DataFlags flags, bool stored) {
  std::string name = "order";
  name += flags.order ? "1" : "0";
  name += flags.layout ? "-layout1" : "-layout0";
  name += flags.swapped ? "-swapped1" : "-swapped0";
  name += stored ? "-stored" : "-packed";
  return name;
}

struct Corpus {
  fs::path decode, convert, container, decompress, description, frames, passwords, results, review;
};

// Which seeds one flag combination gets.
struct BodyChoice {
  bool stored = false;
  bool convert = true;     // also a seed of the convert target
  std::size_t every = 1;   // groups written: every n-th one, from `offset`
  std::size_t offset = 0;
};

// Bodies for the decode and convert targets: one return per group of schedule
// codes (a parent form before its children, so copy numbers are reported),
// and returns without forms and with bare forms.
void WriteBodies(const Corpus& corpus, const std::vector<std::string>& codes, lx::DataFlags flags,
                 const BodyChoice& choice) {
  const bool stored = choice.stored;
  const std::string flagName = FlagName(flags, stored);
  const uint8_t selector = flags.swapped ? 1 : 0;
  const lx::BodyWriteOptions options{.stored = stored};
  for (std::size_t first = 0; first < codes.size(); first += kFormsPerGroup) {
    const std::size_t group = first / kFormsPerGroup;
    if (group % choice.every != choice.offset % choice.every) continue;
    const lx::ReturnDescription description =
        lx::seeds::GroupReturn(codes, first, kFormsPerGroup, flags);
    const std::vector<uint8_t> body = lx::BuildReturnBody(description, options);
    const std::string name = "seed-" + flagName + "-group" + std::to_string(group);
    WriteFile(corpus.decode / name, Prefixed({selector}, body));
    if (!choice.convert) continue;
    // Every other group also runs with refusals, one in sixteen calls.
    const uint8_t rate = group % 2 == 0 ? 0 : 16;
    WriteFile(corpus.convert / name, Prefixed({selector, rate, 1, 2, 3, 4}, body));
  }
  lx::ReturnDescription empty;
  empty.flags = flags;
  WriteFile(corpus.decode / ("seed-" + flagName + "-empty"),
            Prefixed({selector}, lx::BuildReturnBody(empty, options)));
  lx::ReturnDescription bare = empty;
  for (const char* code : {"FW2", "FSCHC", "FASSC", "F8829", "FASS8"}) {
    lx::FormDescription form;
    form.code = code;
    bare.forms.push_back(form);
  }
  if (choice.convert) {
    WriteFile(corpus.convert / ("seed-" + flagName + "-bare"),
              Prefixed({selector, 0, 0, 0, 0, 0}, lx::BuildReturnBody(bare, options)));
  }
}

void WriteContainers(const Corpus& corpus, const std::vector<std::string>& codes) {
  for (const bool swapped : {false, true}) {
    lx::ReturnDescription description;
    description.flags.swapped = swapped;
    for (std::size_t i = 0; i < 4 && i < codes.size(); ++i) {
      description.forms.push_back(FilledForm(codes[i], description.flags, 0));
    }
    const std::vector<uint8_t> body = lx::BuildReturnBody(description);
    const std::string order = swapped ? "swapped" : "plain";
    const std::pair<const char*, std::optional<std::string>> protections[] = {
        {"open", std::nullopt},
        {"protected", std::string(lx::fuzz::kSeedPassword)},
        {"empty-password", std::string()},
    };
    for (const auto& [label, password] : protections) {
      lx::ContainerOptions options{.swapped = swapped, .password = password, .seed = 7};
      WriteFile(corpus.container / ("seed-" + order + "-" + label),
                lx::WriteReturnContainer(body, options));
    }
    // A body of one byte: no whole block, nothing is encrypted.
    WriteFile(corpus.container / ("seed-" + order + "-one-byte-body"),
              lx::WriteReturnContainer(std::vector<uint8_t>{0xC0},
                                       lx::ContainerOptions{.swapped = swapped,
                                                            .password = std::nullopt,
                                                            .seed = 7}));
  }
}

void WriteBlock(const fs::path& path, const std::vector<uint8_t>& plain) {
  const auto compressed = lx::CompressBlock(plain.data(), static_cast<uint32_t>(plain.size()));
  if (!compressed) return;
  const auto size = static_cast<uint16_t>(plain.size());
  std::vector<uint8_t> input = {static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
  input.insert(input.end(), compressed->begin(), compressed->end());
  WriteFile(path, input);
}

void WriteBlocks(const Corpus& corpus) {
  // The worked examples: ABABABAB with and without its end token.
  WriteFile(corpus.decompress / "seed-example-end",
            {0x08, 0x00, 0x14, 0x44, 0x28, 0x2B, 0x10, 0x60, 0x00});
  WriteFile(corpus.decompress / "seed-example-no-end", {0x08, 0x00, 0x14, 0x44, 0x28, 0x2B, 0x00});
  // Tables as the writer compresses them: names, values, texts.
  lx::DataFlags flags;
  const lx::FormDescription fw2 = FilledForm("FW2", flags, 0);
  std::vector<uint8_t> names;
  for (const auto& [name, number] : *fw2.names) {
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(static_cast<uint8_t>(number));
    names.push_back(static_cast<uint8_t>(number >> 8));
  }
  WriteBlock(corpus.decompress / "seed-name-table", names);
  std::vector<uint8_t> pool;
  for (const auto& [id, text] : *fw2.texts) {
    pool.push_back(static_cast<uint8_t>(id));
    pool.push_back(static_cast<uint8_t>(id >> 8));
    pool.insert(pool.end(), text.begin(), text.end());
    pool.push_back(0);
  }
  WriteBlock(corpus.decompress / "seed-text-pool", pool);
  std::vector<uint8_t> runs;
  for (int i = 0; i < 3000; ++i) runs.push_back(static_cast<uint8_t>((i / 7) % 5 + 'a'));
  WriteBlock(corpus.decompress / "seed-long-runs", runs);
  std::vector<uint8_t> noise;
  uint32_t x = 12345;
  for (int i = 0; i < 600; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<uint8_t>(x >> 24));
  }
  WriteBlock(corpus.decompress / "seed-noise", noise);
}

// A packed return as seeds: the file, and its body as the entry point reads it.
void WritePackedReturn(const Corpus& corpus, const fs::path& path) {
  lx::ReturnFile file;
  bool wrongPassword = false;
  lx::DataFlags flags;
  if (lx::OpenReturnFile(file, path.string().c_str(), "", &wrongPassword, &flags.swapped) != 1) {
    std::fprintf(stderr, "cannot open %s as an unprotected return\n", path.string().c_str());
    std::exit(1);
  }
  const std::vector<uint8_t> body(file.body.get(), file.body.get() + file.size);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const std::string stem = path.stem().string();
  const std::string name = stem.starts_with("sample") ? stem : "sample-" + stem;
  const uint8_t selector = flags.swapped ? 1 : 0;
  WriteFile(corpus.container / name, whole);
  WriteFile(corpus.decode / name, Prefixed({selector}, body));
  WriteFile(corpus.convert / name, Prefixed({selector, 0, 0, 0, 0, 0}, body));
  const std::optional<std::string> description = lx::seeds::UnpackedDescription(path.string().c_str());
  if (!description) {
    std::fprintf(stderr, "cannot unpack %s\n", path.string().c_str());
    std::exit(1);
  }
  WriteFile(corpus.description / name, std::vector<uint8_t>(description->begin(), description->end()));
}

void WriteSeeds(const fs::path& dir, const std::vector<lx::seeds::Seed>& seeds) {
  for (const lx::seeds::Seed& seed : seeds) WriteFile(dir / seed.name, seed.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [PACKED_RETURN...]\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const Corpus corpus{root / "fuzz_decode",     root / "fuzz_convert",     root / "fuzz_container",
                      root / "fuzz_decompress", root / "fuzz_description", root / "fuzz_frames",
                      root / "fuzz_passwords", root / "fuzz_results",     root / "fuzz_review"};
  for (const fs::path& dir : {corpus.decode, corpus.convert, corpus.container, corpus.decompress,
                              corpus.description, corpus.frames, corpus.passwords,
                              corpus.results, corpus.review}) {
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with("seed-")) fs::remove(entry.path());
    }
  }
  const std::vector<std::string> codes = lx::seeds::ScheduleCodes();
  // The plain flags get every group, compressed and (for the parser) stored;
  // each other combination two groups, a different pair each, so that every
  // group meets several combinations and the corpora stay small.
  const lx::DataFlags plain;
  WriteBodies(corpus, codes, plain, {});
  WriteBodies(corpus, codes, plain, {.stored = true, .convert = false});
  for (std::size_t combo = 1; combo < 8; ++combo) {
    const lx::DataFlags flags{.order = (combo & 1) != 0, .layout = (combo & 2) != 0,
                              .swapped = (combo & 4) != 0};
    WriteBodies(corpus, codes, flags, {.every = 4, .offset = combo});
  }
  WriteContainers(corpus, codes);
  WriteBlocks(corpus);
  WriteSeeds(corpus.description, lx::seeds::DescriptionSeeds(codes));
  WriteSeeds(corpus.frames, lx::seeds::FrameSeeds());
  WriteSeeds(corpus.passwords, lx::seeds::PasswordSeeds());
  WriteSeeds(corpus.results, lx::seeds::ResultsSeeds());
  WriteSeeds(corpus.review, lx::seeds::ReviewSeeds(codes));
  for (int i = 2; i < argc; ++i) WritePackedReturn(corpus, argv[i]);
  return 0;
}
