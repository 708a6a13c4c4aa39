// The review target's seeds, in its input layout (fuzz_review.cpp): a flags
// byte, then per form a code byte, a mode byte and the edits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli_seeds.h"

namespace lx::seeds {
namespace {

constexpr uint8_t kFilled = 1;
constexpr uint8_t kCodeAsText = 0xFF;

// What the review's page must keep as text: markup, references whole and
// broken, quotes, a line end, controls and the bytes 0x81 and 0x9D, which
// Windows-1252 leaves undefined.
constexpr std::string_view kHostile[] = {
    "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "a & b &amp; &lt;x&gt; &#60; &",
    "'\"' </td></tr></table>",   "\x01\x1b[31m\x7f\x81\x9d\x80\xa0", "<!-- \"--> ]]> </style></script>",
};

// The edit kinds of the target.
enum EditKind : uint8_t { kReplaceText = 0, kAddText, kRenameField, kAddField, kAddValue, kNameText };

class ReviewInput {
 public:
  explicit ReviewInput(uint8_t flags) { bytes_.push_back(flags); }

  // A form of the schedule's code at the index, or one of a code given as text.
  ReviewInput& Form(size_t codeIndex, uint8_t mode, size_t edits) {
    bytes_.push_back(static_cast<uint8_t>(codeIndex));
    bytes_.push_back(static_cast<uint8_t>(mode | edits << 4));
    return *this;
  }
  ReviewInput& FormCoded(std::string_view code, uint8_t mode, size_t edits) {
    bytes_.push_back(kCodeAsText);
    Text(code);
    bytes_.push_back(static_cast<uint8_t>(mode | edits << 4));
    return *this;
  }
  ReviewInput& Edit(EditKind kind, uint16_t number, std::string_view text = {}) {
    bytes_.push_back(kind);
    bytes_.push_back(static_cast<uint8_t>(number));
    bytes_.push_back(static_cast<uint8_t>(number >> 8));
    if (kind != kAddValue && kind != kNameText) Text(text);
    return *this;
  }
  ReviewInput& Value(uint16_t field, uint16_t copy, uint32_t value) {
    Edit(kAddValue, field);
    for (int shift = 0; shift < 16; shift += 8) bytes_.push_back(static_cast<uint8_t>(copy >> shift));
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
    bytes_.push_back(1 << 1);  // stored, in use
    return *this;
  }
  ReviewInput& NameText(uint16_t value, uint8_t text) {
    Edit(kNameText, value);
    bytes_.push_back(text);
    return *this;
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
  }
  std::vector<uint8_t> bytes_;
};

size_t IndexOf(const std::vector<std::string>& codes, std::string_view code) {
  const auto found = std::find(codes.begin(), codes.end(), code);
  if (found == codes.end()) {
    std::fprintf(stderr, "the schedule has no form %s\n", std::string(code).c_str());
    std::exit(1);
  }
  return static_cast<size_t>(found - codes.begin());
}

Seed Named(std::string name, std::vector<uint8_t> bytes) { return {"seed-review-" + std::move(name), std::move(bytes)}; }

}  // namespace

std::vector<Seed> ReviewSeeds(const std::vector<std::string>& codes) {
  if (codes.size() >= kCodeAsText) {
    std::fprintf(stderr, "the review seeds name a form by one byte: %zu codes\n", codes.size());
    std::exit(1);
  }
  std::vector<Seed> seeds;
  // Every form of the schedule, filled, a group of them per seed; the flag
  // combinations (and compressed tables) one group each beside the plain ones.
  constexpr size_t kGroup = 12;
  for (size_t first = 0, group = 0; first < codes.size(); first += kGroup, ++group) {
    for (const uint8_t flags : {uint8_t{0}, static_cast<uint8_t>(1 + group % 15)}) {
      ReviewInput input(flags);
      for (size_t i = first; i < std::min(codes.size(), first + kGroup); ++i) input.Form(i, kFilled, 0);
      seeds.push_back(Named("group" + std::to_string(group) + "-flags" + std::to_string(flags), input.Take()));
    }
  }
  seeds.push_back(Named("no-forms", ReviewInput(0).Take()));

  // The filer worksheet's names and identification number, hostile: they
  // reach the page's heading, title and printed header.
  const size_t filer = IndexOf(codes, "FINFOWKS");
  for (size_t h = 0; h < std::size(kHostile); ++h) {
    ReviewInput input(static_cast<uint8_t>(h % 2 == 0 ? 0 : 8));
    input.Form(filer, kFilled, 5);
    for (uint16_t text = 0; text < 5; ++text) input.Edit(kReplaceText, text, kHostile[(h + text) % std::size(kHostile)]);
    // A statement whose written texts are hostile too, twice for its copies.
    const size_t wages = IndexOf(codes, "FW2");
    input.Form(wages, kFilled, 2).Edit(kReplaceText, 0, kHostile[h]).Edit(kRenameField, 1, "<&\"x");
    input.Form(wages, kFilled, 1).Edit(kReplaceText, 1, kHostile[h]);
    seeds.push_back(Named("hostile" + std::to_string(h), input.Take()));
  }

  // Codes given as text, fields of no converter, values naming texts, a field
  // marked unused, and forms without one table or another.
  ReviewInput odd(2);
  odd.FormCoded("<b>&\"", 0, 4)
      .Edit(kAddField, 1, "A<&\"")
      .Edit(kAddText, 7, kHostile[0])
      .Value(1, 0, 0)
      .NameText(0, 0);
  odd.FormCoded("FW2", kFilled, 2).Edit(kAddField, 90, "NOTUSED").Value(90, 0, 0);
  odd.Form(IndexOf(codes, "FSCHC"), kFilled | 2, 0);
  odd.Form(IndexOf(codes, "F1099R"), kFilled | 4, 0);
  odd.Form(IndexOf(codes, "F8829"), kFilled | 8, 0);
  seeds.push_back(Named("odd-forms", odd.Take()));
  return seeds;
}

}  // namespace lx::seeds
