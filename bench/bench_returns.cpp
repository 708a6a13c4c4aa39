/*
 * Builds synthetic returns in memory, has the writer turn them into file bytes, and can decode a
 * built body again to hand out its tables. One form at a time is assembled by a chain of calls on
 * FormMaker, and Generator collects the finished forms. All random contents come from one
 * fixed-seed stream, so adding, removing or reordering a draw changes everything generated after
 * it. The flags given to the generator must also be those of the returned description, because
 * they decide how a text's id is stored in its value.
 */
#include "bench_returns.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "decode/form_list.h"
#include "decode/record_parser.h"
#include "returnfile/memory_reader.h"
#include "writer/container_writer.h"

namespace lx::bench {

namespace {

// The same return on every run and platform.
constexpr uint32_t kSeed = 2005;
constexpr uint64_t kContainerSeed = 1013;

// Assembles one form. The three tables are engaged from the start, so each setter can append
// without checking them. Take() moves the form out, so it must be the last call of the chain.
class FormMaker {
 public:
  FormMaker(std::string_view code, DataFlags flags) : flags_(flags) {
    form_.code = std::string(code);
    form_.names.emplace();
    form_.values.emplace();
    form_.texts.emplace();
  }

  FormMaker& Number(std::string_view name, int32_t value, uint16_t copy = 0) {
    form_.values->push_back({.field = Field(name), .copy = copy, .value = value});
    return *this;
  }
  // Stores the text under the next id, counted from 1, and a value that refers to it. With the
  // layout flag the value is the id itself, otherwise the id sits in the upper 16 bits: the third
  // text gives 3 or 196608 (3 << 16). The shift is done unsigned so that ids from 32768 up do not
  // overflow a signed integer.
  FormMaker& Text(std::string_view name, std::string text, uint16_t copy = 0) {
    const auto id = static_cast<uint16_t>(form_.texts->size() + 1);
    form_.texts->emplace_back(id, std::move(text));
    const int32_t value = flags_.layout ? int32_t{id} : static_cast<int32_t>(uint32_t{id} << 16);
    form_.values->push_back({.field = Field(name), .copy = copy, .value = value});
    return *this;
  }
  FormDescription Take() { return std::move(form_); }

 private:
  // Numbers fields from 1 in order of first use and gives a repeated name its earlier number.
  // Names compare exactly, padding included, so "L1" without its trailing spaces would become a
  // separate field.
  uint16_t Field(std::string_view name) {
    for (const auto& [known, number] : *form_.names)
      if (known == name) return number;
    const auto number = static_cast<uint16_t>(form_.names->size() + 1);
    form_.names->emplace_back(std::string(name), number);
    return number;
  }

  DataFlags flags_;
  FormDescription form_;
};

class Generator {
 public:
  explicit Generator(DataFlags flags) : flags_(flags), random_(kSeed) {}

  void Add(FormDescription form) { forms_.push_back(std::move(form)); }
  // Leaves an empty list behind while the random stream runs on, so the generator can be used
  // again after each call.
  std::vector<FormDescription> Take() { return std::exchange(forms_, {}); }

  // Between 0 and 8999999. The engine's output is taken directly because the standard fixes its
  // sequence, whereas the results of the library's distributions may differ between
  // implementations.
  int32_t Amount() { return static_cast<int32_t>(random_() % 9000000); }
  std::string Name(std::string_view stem) {
    return std::string(stem) + " " + std::to_string(random_() % 100000);
  }

  FormMaker Form(std::string_view code) { return FormMaker(code, flags_); }

  // Only the EIN depends on n, and it keeps seven digits after the dash: n = 41 gives 12-1000041.
  void WageStatement(uint32_t n) {
    Add(Form("FW2")
            .Text("EIN     ", "12-" + std::to_string(1000000 + n % 9000000))
            .Text("CA      ", Name("Employer"))
            .Text("CADDR   ", Name("Main Street"))
            .Text("CST     ", "Springfield")
            .Number("WAGES   ", Amount())
            .Number("FEDTAX  ", Amount() / 5)
            .Text("STATEST ", "IL")
            .Number("STATEWAG", Amount())
            .Number("STATETAX", Amount() / 20)
            .Take());
  }
  // A parent form: its HCOPYNUM tells the child forms after it their parent.
  void Parent(std::string_view code, int32_t copy) {
    Add(Form(code)
            .Number("HCOPYNUM", copy)
            .Text("A       ", Name("Business"))
            .Number("L1      ", Amount())
            .Number("L2      ", Amount() / 10)
            .Number("L28     ", Amount() / 3)
            .Take());
  }
  // Holds no reference to its parent, so it has to be added after the parent form it belongs to.
  void Asset(std::string_view code) {
    Add(Form(code)
            .Text("DES     ", Name("Equipment"))
            .Number("COST    ", Amount())
            .Number("DTPS    ", 20050101 + static_cast<int32_t>(random_() % 300))
            .Number("SDADEP  ", Amount() / 7)
            .Take());
  }
  void Statement(std::string_view code) {
    Add(Form(code)
            .Text("PNA1    ", Name("First Bank"))
            .Number("L1      ", Amount())
            .Number("L2      ", Amount() / 100)
            .Take());
  }
  void MainReturn() {
    Add(Form("F1040")
            .Text("NAM     ", "Pat Example")
            .Number("L7      ", Amount())
            .Number("L8A     ", Amount() / 50)
            .Take());
  }
  void FilerInformation() {
    Add(Form("FINFOWKS").Text("FNAME   ", "Pat").Text("LNAME   ", "Example").Take());
  }
  void Unread() {
    Add(Form("FNOTES").Text("MEMO    ", Name("Note")).Number("AMT     ", Amount()).Take());
  }

 private:
  DataFlags flags_;
  std::mt19937 random_;
  std::vector<FormDescription> forms_;
};

}  // namespace

namespace {

// Every 20 forms in file order: 10 wage statements, two business schedules
// and a home office each followed by an asset, a rental schedule, an employee
// expense form, an interest statement and a form no converter reads. The first
// 20 hold the main return and the filer information in place of the last two.
enum class Kind : uint8_t { kWage, kSchedule, kAsset, kHomeOffice, kHomeAsset, kRental,
                            kExpenses, kInterest, kUnread };
constexpr Kind kPattern[] = {
    Kind::kWage,      Kind::kSchedule,  Kind::kAsset,    Kind::kWage,     Kind::kWage,
    Kind::kHomeOffice, Kind::kHomeAsset, Kind::kWage,    Kind::kWage,     Kind::kRental,
    Kind::kWage,      Kind::kWage,      Kind::kSchedule, Kind::kAsset,    Kind::kWage,
    Kind::kWage,      Kind::kExpenses,  Kind::kInterest, Kind::kWage,     Kind::kUnread};
constexpr uint32_t kPatternSize = sizeof kPattern / sizeof kPattern[0];
static_assert(kPatternSize == 20);

}  // namespace

// One copy counter serves all the parent forms, so no two share a number: the first 20 forms use 1
// to 5, the next 20 use 6 to 10. The main return is at index 17 and the filer information at index
// 19, so a shorter return lacks them.
ReturnDescription GeneratedReturn(uint32_t forms, DataFlags flags) {
  Generator g(flags);
  int32_t copy = 0;
  for (uint32_t i = 0; i < forms; ++i) {
    const bool first = i < kPatternSize;
    switch (kPattern[i % kPatternSize]) {
      case Kind::kWage: g.WageStatement(i); break;
      case Kind::kSchedule: g.Parent("FSCHC", ++copy); break;
      case Kind::kAsset: g.Asset("FASSC"); break;
      case Kind::kHomeOffice: g.Parent("F8829", ++copy); break;
      case Kind::kHomeAsset: g.Asset("FASS8"); break;
      case Kind::kRental: g.Parent("FSCHE1WS", ++copy); break;
      case Kind::kExpenses: g.Parent("F2106", ++copy); break;
      case Kind::kInterest: first ? g.MainReturn() : g.Statement("F1099I"); break;
      case Kind::kUnread: first ? g.FilerInformation() : g.Unread(); break;
    }
  }
  return ReturnDescription{.flags = flags, .forms = g.Take()};
}

ReturnDescription StoredPoolsReturn(uint32_t poolBytes) {
  // 100 memos of 600 bytes: a pool of about 60,000 bytes, under the 65,535
  // that its 16-bit size allows.
  constexpr uint32_t kMemos = 100;
  // Each memo takes 603 bytes in the pool, so 100 take 60,300, which leaves room for the wage
  // statement's own short texts.
  constexpr uint32_t kMemoSize = 600;
  Generator g(DataFlags{});
  std::vector<FormDescription> forms;
  uint32_t written = 0;
  // Whole forms are added until the target is reached, so the total passes it by less than one
  // pool. For 32 MiB that makes 556 forms; a target of 0 makes none.
  for (uint32_t n = 0; written < poolBytes; ++n) {
    g.WageStatement(n);
    FormDescription form = std::move(g.Take().back());
    for (uint32_t i = 0; i < kMemos; ++i) {
      // Continues after the wage statement's five texts, so the memos get ids 6 to 105. No value
      // refers to them; they only fill the pool.
      const auto id = static_cast<uint16_t>(form.texts->size() + 1);
      form.texts->emplace_back(id, std::string(kMemoSize, static_cast<char>('a' + (n + i) % 26)));
    }
    // Each text: its 16-bit id, its bytes and a zero byte.
    for (const auto& text : *form.texts) written += 3 + static_cast<uint32_t>(text.second.size());
    forms.push_back(std::move(form));
  }
  return ReturnDescription{.flags = DataFlags{}, .forms = std::move(forms)};
}

std::vector<uint8_t> GeneratedFile(const ReturnDescription& description,
                                   const BodyWriteOptions& options) {
  const std::vector<uint8_t> body = BuildReturnBody(description, options);
  // The container gets the same swapped flag that the body's description carries, and a fixed
  // seed.
  return WriteReturnContainer(body, ContainerOptions{.swapped = description.flags.swapped,
                                                     .password = std::nullopt,
                                                     .seed = kContainerSeed});
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
  // The pointer does not call its deleter when null, so fclose runs only for a file that was
  // opened.
  if (!file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// Decodes the bare body, without a container around it. The result is empty when loading reports
// 0.
TableBlocks DecodedTables(const ReturnDescription& description) {
  std::vector<uint8_t> body = BuildReturnBody(description);
  MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  FormList forms;
  TableBlocks blocks;
  if (LoadReturnData(reader, description.flags, forms) == 0) return blocks;
  // Copies the newest table at its full capacity, so the block outlives the form list. Missing and
  // zero-sized tables are skipped, so a block's index need not be its form's index, and the three
  // lists may differ in length.
  const auto keep = [](std::vector<std::vector<uint8_t>>& into, const BufferList& list) {
    if (const ByteBuffer* table = list.Newest(); table != nullptr && table->capacity() != 0)
      into.emplace_back(table->data(), table->data() + table->capacity());
  };
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    keep(blocks.values, form.valueTables);
    keep(blocks.texts, form.textPools);
    keep(blocks.names, form.nameTables);
  }
  return blocks;
}

}  // namespace lx::bench
