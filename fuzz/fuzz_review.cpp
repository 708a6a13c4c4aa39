// Fuzz target: the conversion review of a return (review_report.h) and its
// page (review_html.h), as `lximport report` makes them. The input describes
// a return, which our writer packs into a scratch file on /dev/shm; the
// review converts it over the in-memory host.
//
// Input: a flags byte (bit 0 order, 1 layout, 2 swapped magic, 3 tables
// compressed, as `pack` writes them, rather than stored, which is quicker),
// then forms until the input ends. A form is a code byte (one of the
// schedule's codes, or past them a code given as text), a mode byte (bit 0:
// the fields its converter reads, filled as the seeds fill them; bits 1 to
// 3: no name table, no value table, no text pool; bits 4 to 7 the number of
// edits), then its edits: a kind byte, a 16-bit number and what
// the kind takes. A text in the input runs to its zero byte.
//
// The contract: the review's totals are its rows, counted by status, and
// equal the totals a batch worker records without the review's detail. Its
// page holds only the writer's elements and attributes (page_scan.h), with
// the same totals and a row per value; and no `<`, `&` or `"` of a report
// text reaches it unescaped: the page of the same report with those three
// characters of every text replaced by characters of their own is the same
// page, token for token.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_outcome.h"
#include "fuzz_input.h"
#include "page_scan.h"
#include "review_html.h"
#include "review_report.h"
#include "seed_returns.h"
#include "value_counter.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace {

using Json = nlohmann::json;
using lx::fuzz::FuzzInput;
using lx::fuzz::PageToken;

constexpr size_t kMaxForms = 40;
constexpr size_t kMaxText = 255;

std::string scratchFolder;

void RemoveScratch() {
  unlink((scratchFolder + "/return.ret").c_str());
  rmdir(scratchFolder.c_str());
}

const std::string& ScratchPath() {
  static const std::string path = [] {
    char folder[] = "/dev/shm/lx-fuzz-review-XXXXXX";
    if (mkdtemp(folder) == nullptr) __builtin_trap();
    scratchFolder = folder;
    std::atexit(RemoveScratch);  // libFuzzer ends by exit()
    return scratchFolder + "/return.ret";
  }();
  return path;
}

const std::vector<std::string>& Codes() {
  static const std::vector<std::string> codes = lx::seeds::ScheduleCodes();
  return codes;
}

std::string TakeText(FuzzInput& input, size_t most = kMaxText) {
  std::string text;
  while (input.left() > 0 && text.size() < most) {
    const auto c = static_cast<char>(input.TakeByte());
    if (c == '\0') break;
    text += c;
  }
  return text;
}

std::string FieldName(std::string name) {
  name.resize(8, ' ');
  return name;
}

int32_t TextValue(uint16_t id, lx::DataFlags flags) {
  return flags.layout ? int32_t{id} : static_cast<int32_t>(uint32_t{id} << 16);
}

void Edit(FuzzInput& input, lx::FormDescription& form, lx::DataFlags flags) {
  const uint8_t kind = input.TakeByte();
  const uint16_t number = input.TakeWord();
  auto& names = form.names ? *form.names : form.names.emplace();
  auto& values = form.values ? *form.values : form.values.emplace();
  auto& texts = form.texts ? *form.texts : form.texts.emplace();
  switch (kind % 6) {
    case 0:  // a text replaced, where the fields name it
      if (texts.empty()) texts.emplace_back(number, TakeText(input));
      else texts[number % texts.size()].second = TakeText(input);
      break;
    case 1:
      texts.emplace_back(number, TakeText(input));
      break;
    case 2:  // a field renamed
      if (names.empty()) names.emplace_back(FieldName(TakeText(input, 8)), number);
      else names[number % names.size()].first = FieldName(TakeText(input, 8));
      break;
    case 3:
      names.emplace_back(FieldName(TakeText(input, 8)), number);
      break;
    case 4: {
      lx::ValueEntryDescription entry;
      entry.field = number;
      entry.copy = input.TakeWord();
      entry.value = static_cast<int32_t>(input.TakeLong());
      const uint8_t bits = input.TakeByte();
      entry.flags = static_cast<uint8_t>(bits >> 1);
      entry.used = (bits & 1) == 0;
      values.push_back(entry);
      break;
    }
    default:  // a value made to name a text
      if (!values.empty() && !texts.empty()) {
        const uint16_t id = texts[input.TakeByte() % texts.size()].first;
        values[number % values.size()].value = TextValue(id, flags);
      }
      break;
  }
}

lx::ReturnDescription Describe(FuzzInput& input) {
  lx::ReturnDescription description;
  const uint8_t flagBits = input.TakeByte();
  description.flags = {.order = (flagBits & 1) != 0, .layout = (flagBits & 2) != 0,
                       .swapped = (flagBits & 4) != 0};
  const std::vector<std::string>& codes = Codes();
  while (input.left() > 0 && description.forms.size() < kMaxForms) {
    const uint8_t pick = input.TakeByte();
    const std::string code = pick < codes.size() ? codes[pick] : TakeText(input, 16);
    const uint8_t mode = input.TakeByte();
    int instance = 0;
    for (const lx::FormDescription& earlier : description.forms) instance += earlier.code == code;
    lx::FormDescription form;
    if ((mode & 1) != 0) {
      form = lx::seeds::FilledForm(code, description.flags, instance);
    } else {
      form.code = code;
    }
    for (int edit = 0; edit < mode >> 4; ++edit) Edit(input, form, description.flags);
    if ((mode & 2) != 0) form.names.reset();
    if ((mode & 4) != 0) form.values.reset();
    if ((mode & 8) != 0) form.texts.reset();
    description.forms.push_back(std::move(form));
  }
  return description;
}

bool Pack(const lx::ReturnDescription& description, bool stored) {
  const std::vector<uint8_t> body = lx::BuildReturnBody(description, {.stored = stored});
  if (body.empty()) return false;  // a description our writer cannot write
  const std::vector<uint8_t> file =
      lx::WriteReturnContainer(body, {.swapped = description.flags.swapped, .seed = 1});
  if (file.empty()) return false;
  std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) __builtin_trap();
  return true;
}

// The totals are the rows, by status.
void CheckTotals(const Json& report) {
  Json counted = {{"values", 0}, {"written", 0}, {"consulted", 0}, {"selection", 0}, {"notRead", 0}};
  for (const Json& source : report["sources"]) {
    for (const Json& value : source["values"]) {
      counted["values"] = counted["values"].get<uint64_t>() + 1;
      const std::string& status = value["status"].get_ref<const std::string&>();
      if (!counted.contains(status) || status == "values") __builtin_trap();
      counted[status] = counted[status].get<uint64_t>() + 1;
    }
  }
  const Json& totals = report["totals"];
  for (const auto& [key, number] : counted.items()) {
    if (totals[key] != number) __builtin_trap();
  }
  // Of those not read, the ones with nothing to enter.
  if (totals["nothingToEnter"].get<uint64_t>() > totals["notRead"].get<uint64_t>()) __builtin_trap();
}

// Each of '<', '&' and '"' as a character no report text holds (a text of
// the file is Windows-1252, which spells none of the private-use ones).
std::string Replaced(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '<') out += "\xEE\x80\x80";
    else if (c == '&') out += "\xEE\x80\x81";
    else if (c == '"') out += "\xEE\x80\x82";
    else out += c;
  }
  return out;
}

// Whether a text of the report holds any of the three.
bool HoldsMarkup(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().find_first_of("<&\"") != std::string::npos;
  if (!value.is_structured()) return false;
  for (const Json& item : value)
    if (HoldsMarkup(item)) return true;
  return false;
}

Json WithTextsReplaced(const Json& value) {
  if (value.is_string()) return Replaced(value.get_ref<const std::string&>());
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(WithTextsReplaced(item));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& item : value.items()) out[item.key()] = WithTextsReplaced(item.value());
    return out;
  }
  return value;
}

std::vector<PageToken> Scanned(const std::string& page) {
  std::vector<PageToken> tokens;
  std::string why;
  if (!lx::fuzz::ScanPage(page, tokens, why)) {
    std::fprintf(stderr, "the review page is not the writer's: %s\n", why.c_str());
    __builtin_trap();
  }
  return tokens;
}

const std::string* AttributeOf(const PageToken& token, std::string_view name) {
  for (const auto& [attribute, value] : token.attributes)
    if (attribute == name) return &value;
  return nullptr;
}

// The page shows the report's totals and a row for each value of its details.
void CheckPageTotals(const std::vector<PageToken>& tokens, const Json& report) {
  uint64_t valueRows = 0;
  size_t totalsShown = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const PageToken& token = tokens[i];
    if (token.kind != PageToken::Kind::kOpen) continue;
    if (const std::string* id = AttributeOf(token, "id")) {
      if (*id == "totals-differ") __builtin_trap();
      if (token.name == "tr" && id->starts_with("s")) ++valueRows;
    }
    if (const std::string* total = AttributeOf(token, "data-total")) {
      if (i + 1 >= tokens.size() || tokens[i + 1].kind != PageToken::Kind::kText) __builtin_trap();
      if (tokens[i + 1].name != std::to_string(report["totals"][*total].get<uint64_t>())) __builtin_trap();
      ++totalsShown;
    }
  }
  if (totalsShown != 5 || valueRows != report["totals"]["values"].get<uint64_t>()) __builtin_trap();
}

// Token for token the same markup and the same text, but for the hash of the
// sources, which differ by their texts.
void CheckSamePage(const std::vector<PageToken>& page, const std::vector<PageToken>& replaced) {
  if (page.size() != replaced.size()) __builtin_trap();
  for (size_t i = 0; i < page.size(); ++i) {
    const PageToken& a = page[i];
    const PageToken& b = replaced[i];
    if (a.kind != b.kind || a.attributes.size() != b.attributes.size()) __builtin_trap();
    if (Replaced(a.name) != Replaced(b.name)) __builtin_trap();
    for (size_t k = 0; k < a.attributes.size(); ++k) {
      if (a.attributes[k].first != b.attributes[k].first) __builtin_trap();
      if (a.attributes[k].first == "data-sources") continue;
      if (Replaced(a.attributes[k].second) != Replaced(b.attributes[k].second)) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The review's time stays the same from run to run.
  setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const bool stored = size == 0 || (data[0] & 8) == 0;
  const lx::ReturnDescription description = Describe(input);
  if (!Pack(description, stored)) return 0;

  const lx::cli::ReturnFacts facts = lx::cli::LookAtReturn(ScratchPath());
  lx::cli::ConversionJob job;
  job.source = &facts;
  lx::cli::ReviewRun run;
  lx::cli::RunConversion(job, &run);
  const Json report = lx::cli::ReviewJson(run);
  CheckTotals(report);
  // What a batch's results line carries comes from a conversion without a review.
  lx::cli::ValueCounter counter;
  if (lx::cli::RunConversion(job, nullptr, &counter).code != run.code) __builtin_trap();
  if (lx::cli::TotalsJson(counter.Totals()) != report["totals"]) __builtin_trap();

  const std::vector<PageToken> page = Scanned(lx::cli::RenderReviewHtml(report));
  CheckPageTotals(page, report);
  // Without those characters the page of the replaced report is this one.
  if (HoldsMarkup(report)) CheckSamePage(page, Scanned(lx::cli::RenderReviewHtml(WithTextsReplaced(report))));
  return 0;
}
