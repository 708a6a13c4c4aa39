/*
 * Fills a folder with return files and describes each one as a corpus case. The sample description
 * is written first, plain and protected; its forms then become templates of named fields, from
 * which every generated return takes a selection and mutates the values. Flags, storage and the
 * presence of a password follow from the bits of the case number, everything else from a Draw
 * seeded with that number. A failure gives an empty list, though files written before it stay in
 * the folder.
 */
#include "corpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "description_json.h"
#include "named_fields.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace lx::equivalence {
namespace {

using cli::NamedField;

// Each of the sample's forms is in every seventh generated return at least,
// so a hundred returns hold each form many times over.
constexpr uint32_t kTemplatePeriod = 7;

// A form of the sample in a shape that can be changed by field name and rebuilt in either layout.
// Templates are shared by all cases, so mutation works on copies.
struct Template {
  std::string code;
  std::vector<NamedField> fields;
};

// All choices of one generated return come from this single engine in sequence, so adding,
// removing or reordering a draw can change everything drawn after it in that return.
class Draw {
 public:
  explicit Draw(uint64_t seed) : random_(seed) {}
  // Gives 0 to n - 1; n must not be zero, as it is the divisor.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }

  int32_t Number() {
    static constexpr int32_t kEdges[] = {0, 1, -1, 100, 250, 4500, 12345, -250, 1000000,
                                         std::numeric_limits<int32_t>::max(),
                                         std::numeric_limits<int32_t>::min()};
    // Two in five numbers come from the table, so the limits of the type turn up often. The others
    // take the low 32 bits of a draw and cover the whole range, negatives included.
    if (Chance(40)) return kEdges[Below(std::size(kEdges))];
    return static_cast<int32_t>(static_cast<uint32_t>(random_()));
  }

  std::string Text() {
    // 995 to 1005 copies of one letter, so lengths fall on both sides of 1000.
    if (Chance(10)) return std::string(995 + Below(11), static_cast<char>('A' + Below(26)));
    if (Chance(10)) {  // a ZIP code of nine digits, or of five
      std::string digits;
      const uint32_t n = Chance(50) ? 9 : 5;
      for (uint32_t i = 0; i < n; ++i) digits.push_back(static_cast<char>('0' + Below(10)));
      return digits;
    }
    std::string text;
    // 0 to 40 characters, so empty texts occur. The printable range is 0x20 to 0x7E, the other one
    // 1 to 0xFF.
    const uint32_t length = Below(41);
    for (uint32_t i = 0; i < length; ++i) {
      // Mostly printable, sometimes any byte but the terminating zero.
      const uint32_t byte = Chance(85) ? 0x20 + Below(0x5F) : 1 + Below(0xFF);
      text.push_back(static_cast<char>(byte));
    }
    return text;
  }

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    // Fisher-Yates from the end: Below(i) may pick the item itself, which keeps every order
    // possible. Lists of one item or none use no draw.
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(static_cast<uint32_t>(i))]);
  }

 private:
  std::mt19937_64 random_;
};

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A demo password file: its line end is not part of the password.
std::string PasswordOf(std::string text) {
  // The line feed goes before the carriage return, so "pw\r\n" becomes "pw". At most one line end
  // is removed.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

std::vector<NamedField> Mutated(const std::vector<NamedField>& fields, Draw& draw) {
  std::vector<NamedField> out;
  // Iterates by value, so the template's field stays as it was for the next copy or case.
  for (NamedField field : fields) {
    if (draw.Chance(8)) continue;
    // A copy number is mostly kept small, 0 to 4. When this chance fails, the field can still get
    // an arbitrary number from the next branch.
    if (field.name == "HCOPYNUM" && draw.Chance(40)) {
      field.number = static_cast<int32_t>(draw.Below(5));
    } else if (field.kind == NamedField::Kind::kNumber && draw.Chance(60)) {
      field.number = draw.Number();
    } else if (field.kind == NamedField::Kind::kText && draw.Chance(60)) {
      field.text = draw.Text();
    }
    if (field.kind == NamedField::Kind::kNumber && draw.Chance(5)) {
      field.kind = NamedField::Kind::kText;  // a text where a number is read
      field.text = draw.Text();
    }
    out.push_back(field);
  }
  return out;
}

std::vector<Template> TemplatesOf(const ReturnDescription& sample) {
  std::vector<Template> templates;
  for (const FormDescription& form : sample.forms) {
    // A form whose tables cannot be turned into named fields is skipped here; it then occurs only
    // in the two sample files.
    std::optional<std::vector<NamedField>> fields = cli::RecoverNamedFields(form, sample.flags.layout);
    if (fields) templates.push_back({form.code, std::move(*fields)});
  }
  return templates;
}

bool WriteCase(const std::string& folder, const ReturnDescription& description, bool stored,
               const CorpusCase& c, uint64_t seed, std::string& error) {
  BodyWriteOptions options;
  options.stored = stored;
  const std::vector<uint8_t> body = BuildReturnBody(description, options);
  ContainerOptions container;
  container.swapped = description.flags.swapped;
  container.password = c.entry.password;
  container.seed = seed;
  // An empty body marks a refusal and is passed on as an empty file, so one check covers both
  // writers.
  const std::vector<uint8_t> file = body.empty() ? body : WriteReturnContainer(body, container);
  if (file.empty()) {
    error = c.entry.name + ": our writer refused the generated description";
    return false;
  }
  std::ofstream out(folder + "/" + c.entry.name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) error = "cannot write " + folder + "/" + c.entry.name;
  return static_cast<bool>(out);
}

}  // namespace

std::vector<CorpusCase> WriteCorpus(const std::string& folder, const std::string& samplePath,
                                    const std::string& samplePasswordPath, int generated,
                                    std::string& error) {
  std::string json;
  std::string passwordText;
  if (!ReadFile(samplePath, json) || !ReadFile(samplePasswordPath, passwordText)) {
    error = "cannot read the sample " + samplePath + " or its password";
    return {};
  }
  const std::optional<ReturnDescription> sample = cli::ParseDescription(json, DataFlags{}, error);
  if (!sample) return {};
  std::vector<CorpusCase> cases;

  // The sample itself, as the build packs it.
  for (const bool protect : {false, true}) {
    CorpusCase c;
    c.entry.name = protect ? "sample-protected.ret" : "sample.ret";
    if (protect) c.entry.password = PasswordOf(passwordText);
    c.flags = sample->flags;
    for (const FormDescription& form : sample->forms) c.codes.insert(form.code);
    if (!WriteCase(folder, *sample, false, c, 1, error)) return {};
    cases.push_back(c);
  }

  const std::vector<Template> templates = TemplatesOf(*sample);
  for (int i = 0; i < generated; ++i) {
    const auto n = static_cast<uint32_t>(i);
    // Each case has its own seed, so its content does not depend on how many cases are made or on
    // those before it.
    Draw draw(0x5EED0000u + n);
    CorpusCase c;
    // Adding 1000 and dropping the first digit pads to three digits: case 7 gives 1007, then 007.
    // Names are unique for up to 1000 cases; case 1000 would get the name of case 0.
    c.entry.name = "generated-" + std::to_string(1000 + i).substr(1) + ".ret";
    // Five bits choose the variant, so any 32 consecutive cases cover all combinations. Case 13 (8
    // + 4 + 1) has order and swapped set and a password, with layout and stored off.
    c.flags.order = (n & 1) != 0;
    c.flags.layout = (n & 2) != 0;
    c.flags.swapped = (n & 4) != 0;
    c.stored = (n & 16) != 0;
    if ((n & 8) != 0) {
      std::string password;
      // 0 to 23 bytes, so a password can be present and empty, which is distinct from having none.
      // Zero bytes are left out because the converter receives it as a C string.
      const uint32_t length = draw.Below(24);
      for (uint32_t k = 0; k < length; ++k) password.push_back(static_cast<char>(1 + draw.Below(0xFF)));
      c.entry.password = password;
    }
    ReturnDescription description;
    description.flags = c.flags;
    for (size_t t = 0; t < templates.size(); ++t) {
      // Case 9 has remainder 2, so templates 2, 9, 16 and so on are always in it; each other one
      // gets in with a chance of 45 percent.
      if (t % kTemplatePeriod != n % kTemplatePeriod && !draw.Chance(45)) continue;
      // One in five chosen forms comes two or three times, each copy mutated separately.
      const uint32_t copies = draw.Chance(20) ? 2 + draw.Below(2) : 1;
      for (uint32_t k = 0; k < copies; ++k) {
        FormDescription form;
        form.code = templates[t].code;
        const bool prefixed = form.code == "FASSE" || form.code == "FAUTOE";
        // These two codes may carry a letter at the end, such as FASSEQ. Only the new form's code
        // changes, not the template's.
        if (prefixed && draw.Chance(30)) form.code += static_cast<char>('A' + draw.Below(26));
        // The tables are built in the layout of this case, which may differ from the sample's.
        if (!cli::BuildNamedTables(Mutated(templates[t].fields, draw), c.flags.layout, form, error)) {
          return {};
        }
        description.forms.push_back(std::move(form));
      }
    }
    if (draw.Chance(30)) {  // a form no converter knows
      FormDescription stranger;
      stranger.code = "FXTRA" + std::to_string(draw.Below(10));
      std::vector<NamedField> fields(1);
      fields[0].name = "L1";
      fields[0].kind = NamedField::Kind::kNumber;
      fields[0].number = draw.Number();
      if (!cli::BuildNamedTables(fields, c.flags.layout, stranger, error)) return {};
      description.forms.push_back(std::move(stranger));
    }
    // Every fifth case mixes its forms; the others keep the sample's order, with the unknown form
    // last.
    if (n % 5 == 0) draw.Shuffle(description.forms);
    // Taken from the finished forms, so added letters and the unknown form's code are included.
    for (const FormDescription& form : description.forms) c.codes.insert(form.code);
    if (!WriteCase(folder, description, c.stored, c, 100 + n, error)) return {};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace lx::equivalence
