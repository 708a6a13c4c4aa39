// Our writer of return bodies: the record tree that LoadReturnData reads,
// made from a description. Forms take turns among a few shapes of the tree
// (a four-part form body, a directory holding a two-part body and the field
// tables, a described wrapper), and filler records sit where the parser must
// read past them, so that a round trip walks every path of the parser.
#include <new>
#include <string>

#include "decode/record_tags.h"
#include "writer/body_writer.h"
#include "writer/return_description.h"

namespace lx {

namespace {

// Byte 1 of the head: protected files are recognised by 0xC0 0x45.
constexpr uint8_t kHeadMark = 0x45;
constexpr uint8_t kLayoutByte = 4;
constexpr uint8_t kPlainLayoutByte = 3;
constexpr std::string_view kCreator = "lximport";
constexpr std::string_view kSignature = "S2005";
// The top directory's count tells the byte order by its second stored byte
// (zero: OrderFlag), so with OrderFlag it must stay below 256, and without it
// its low byte must not be 0.
constexpr uint32_t kMaxOrderedTopCount = 255;
constexpr uint32_t kMaxCount = 0xFFFF;
constexpr size_t kFieldNameSize = 8;
// Sizes of the blobs the parser expands and drops.
constexpr size_t kDroppedValueBlob = 128;
constexpr size_t kDroppedPoolBlob = 256;
constexpr uint8_t kPoolMark[4] = {'P', 'O', 'O', 'L'};

enum class Shape { kFourParts, kDirectory, kDescribed };
constexpr Shape kShapes[] = {Shape::kFourParts, Shape::kDirectory, Shape::kDescribed};
constexpr size_t kShapeCount = sizeof kShapes / sizeof kShapes[0];
// Group directories, when the forms do not fit the top directory.
constexpr uint8_t kGroupTags[] = {kTagDirectory, kTagDirectory2, kTagDirectory3, kTagDirectory4};
constexpr size_t kGroupTagCount = sizeof kGroupTags / sizeof kGroupTags[0];
static_assert(kShapeCount == 3 && kGroupTagCount == 4);

// A description that the format cannot carry.
struct Unwritable {};

class ReturnWriter {
 public:
  ReturnWriter(const ReturnDescription& description, const BodyWriteOptions& options)
      : d_(description), out_(description.flags, options.stored) {}

  std::vector<uint8_t> Build();

 private:
  void Head();
  void Signature();
  void Form(const FormDescription& form, size_t index);
  void FormBody(const FormDescription& form, size_t index, uint16_t parts);
  void ValuePart(const FormDescription& form, size_t index);
  void TextPart(const FormDescription& form, size_t index);
  void FieldTables(const FormDescription& form, size_t index);
  void FieldTable(const FormDescription& form, size_t index);
  void Filler(size_t index);
  void Blob(const std::vector<uint8_t>& content) {
    if (!out_.Blob(content)) throw Unwritable{};
  }
  std::vector<uint8_t> NameTable(const FormDescription& form) const;
  std::vector<uint8_t> ValueTable(const FormDescription& form) const;
  std::vector<uint8_t> TextPool(const FormDescription& form) const;

  const ReturnDescription& d_;
  BodyWriter out_;
};

uint16_t Count16(size_t n) {
  if (n > kMaxCount) throw Unwritable{};
  return static_cast<uint16_t>(n);
}

void ReturnWriter::Head() {
  out_.Byte(kTagHead);
  out_.Byte(kHeadMark);
  out_.Byte(d_.flags.layout ? kLayoutByte : kPlainLayoutByte);
  out_.Fill(4, 0);  // bytes 3 to 6
  out_.Count(1);    // a number the parser drops
  out_.Byte(static_cast<uint8_t>(kCreator.size()));
  out_.Bytes(kCreator);
  out_.Count(0);
}

void ReturnWriter::Signature() {
  out_.Byte(kTagSignature);
  out_.Count(static_cast<uint16_t>(kSignature.size()));
  out_.Bytes(kSignature);
  out_.Fill(63, 0x20);
  // Its nested record: an 8 + 1 + 8 byte pair the parser reads past.
  out_.Byte(kTagPair);
  out_.Fill(17, 0x11);
}

void ReturnWriter::Filler(size_t index) {
  switch (index % 4) {
    case 0:
      out_.Byte(kTagFiller);
      out_.Byte(0x01);
      break;
    case 1:
      out_.Byte(kTagShortText);
      out_.Byte(3);
      out_.Bytes("pad");
      break;
    case 2:
      out_.Byte(kTagLabel);
      out_.Count(4);
      out_.Bytes("note");
      out_.Fill(6, 0);
      break;
    default:
      out_.Byte(kTagPair);
      out_.Fill(17, 0);
      break;
  }
}

std::vector<uint8_t> ReturnWriter::NameTable(const FormDescription& form) const {
  std::vector<uint8_t> table;
  for (const auto& [name, number] : *form.names) {
    if (name.size() > kFieldNameSize) throw Unwritable{};
    std::string padded = name;
    padded.resize(kFieldNameSize, ' ');
    table.insert(table.end(), padded.begin(), padded.end());
    BodyWriter::Table16(table, number, d_.flags.order);
  }
  return table;
}

std::vector<uint8_t> ReturnWriter::ValueTable(const FormDescription& form) const {
  std::vector<uint8_t> table;
  const bool big = d_.flags.order;
  for (const ValueEntryDescription& entry : *form.values) {
    BodyWriter::Table32(table, 0, big);
    BodyWriter::Table32(table, static_cast<uint32_t>(entry.value), big);
    BodyWriter::Table16(table, entry.copy, big);
    BodyWriter::Table16(table, entry.field, big);
    table.push_back(0);
    table.push_back(entry.used ? kEntryUsed : 0x00);
    // The flag byte at 14 or 15 by LayoutFlag; the other one differs from it,
    // so a reader that took the wrong one would see another flag.
    const auto other = static_cast<uint8_t>(~entry.flags);
    table.push_back(d_.flags.layout ? other : entry.flags);
    table.push_back(d_.flags.layout ? entry.flags : other);
  }
  return table;
}

std::vector<uint8_t> ReturnWriter::TextPool(const FormDescription& form) const {
  std::vector<uint8_t> pool;
  for (const auto& [id, text] : *form.texts) {
    if (text.find('\0') != std::string::npos) throw Unwritable{};  // a text ends at its NUL
    BodyWriter::Table16(pool, id, d_.flags.order);
    pool.insert(pool.end(), text.begin(), text.end());
    pool.push_back(0);
  }
  return pool;
}

// Part 0: a dropped blob, then the value table after 0xD8 or, for a form
// without values, one of the ways a part says it has none.
void ReturnWriter::ValuePart(const FormDescription& form, size_t index) {
  if (index % 2 == 0) {
    Blob(std::vector<uint8_t>(kDroppedValueBlob, static_cast<uint8_t>(index)));
  } else {
    out_.EmptyBlob();
  }
  if (form.values && !form.values->empty()) {
    out_.Byte(kTagValueTable);
    out_.Byte(1);  // kind: a table follows
    out_.Count(Count16(form.values->size()));
    Blob(ValueTable(form));
    return;
  }
  switch (index % 3) {
    case 0:
      out_.Byte(0x00);  // no 0xD8: no table
      break;
    case 1:             // kind 0: plain fields, then a 32-bit number
      out_.Byte(kTagValueTable);
      out_.Byte(0);
      out_.Byte(kValuePartPlain);
      out_.Fill(18, 0);
      out_.Count(0xFFFF);
      out_.Long(7);
      break;
    default:            // kind 0 with 16 more bytes
      out_.Byte(kTagValueTable);
      out_.Byte(0);
      out_.Byte(kValuePartPlain);
      out_.Fill(18, 0);
      out_.Count(2);
      out_.Fill(16, 0);
      break;
  }
}

// Part 1: 18 bytes and a number, the 16-byte pool header with the pool size
// where LayoutFlag puts it (and a different number in the other place), the
// pool blob and a dropped blob.
void ReturnWriter::TextPart(const FormDescription& form, size_t index) {
  out_.Fill(18, 0);
  out_.Count(0);
  uint8_t header[kPoolHeaderSize] = {};
  if (!form.texts || form.texts->empty()) {
    out_.Bytes(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
    return;  // four zero bytes: the form has no texts
  }
  const std::vector<uint8_t> pool = TextPool(form);
  const uint16_t size = Count16(pool.size());
  const auto other = static_cast<uint16_t>(size + 1);
  for (size_t i = 0; i < 4; ++i) header[i] = kPoolMark[i];
  const uint16_t at45 = d_.flags.layout ? size : other;
  const uint16_t at76 = d_.flags.layout ? other : size;
  header[4] = static_cast<uint8_t>(at45);
  header[5] = static_cast<uint8_t>(at45 >> 8);
  header[7] = static_cast<uint8_t>(at76);
  header[6] = static_cast<uint8_t>(at76 >> 8);
  out_.Bytes(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
  Blob(pool);
  if (index % 2 == 0) {
    Blob(std::vector<uint8_t>(kDroppedPoolBlob, 0x20));
  } else {
    out_.EmptyBlob();
  }
}

// A 0xD2 field table: the name count and blob, then a field directory in one
// of the forms the parser accepts.
void ReturnWriter::FieldTable(const FormDescription& form, size_t index) {
  out_.Byte(kTagFieldTable);
  if (form.names && !form.names->empty()) {
    out_.Count(Count16(form.names->size()));
    Blob(NameTable(form));
  } else {
    out_.Count(0);
  }
  switch (index % 4) {
    case 0: {  // two children
      const auto fields = out_.BeginDirectory(kTagFieldDirectory, 2, 2);
      out_.PointHere(fields, 0);
      Filler(index);
      out_.PointHere(fields, 1);
      Filler(index + 1);
      break;
    }
    case 1:
      out_.Byte(0x00);  // no field directory
      break;
    case 2:             // counts that differ: the children are not read
      out_.BeginDirectory(kTagFieldDirectory, 1, 2);
      break;
    default: {
      const auto fields = out_.BeginDirectory(kTagFieldDirectory, 1, 1);
      out_.PointHere(fields, 0);
      Filler(index + 2);
      break;
    }
  }
}

// The 0xD7 directory: the field table, after a child of another tag (which
// the parser passes over) every other form.
void ReturnWriter::FieldTables(const FormDescription& form, size_t index) {
  const bool extra = index % 2 == 1;
  const auto tables = out_.BeginDirectory(kTagFieldTables, extra ? 2 : 1, extra ? 2 : 1);
  if (extra) {
    out_.PointHere(tables, 0);
    Filler(1);
  }
  out_.PointHere(tables, extra ? 1 : 0);
  FieldTable(form, index);
}

void ReturnWriter::FormBody(const FormDescription& form, size_t index, uint16_t parts) {
  // The second count is never compared with the first; it differs here.
  const auto body = out_.BeginDirectory(kTagFormBody, parts, static_cast<uint16_t>(parts + 1));
  out_.PointHere(body, 0);
  ValuePart(form, index);
  out_.PointHere(body, 1);
  TextPart(form, index);
  if (parts < 3) return;
  out_.PointAt(body, 2, body.position);  // part 2 is not read
  if (parts < 4) return;
  out_.PointHere(body, 3);
  FieldTables(form, index);
}

void ReturnWriter::Form(const FormDescription& form, size_t index) {
  if (form.code.find('\0') != std::string::npos) throw Unwritable{};
  const bool hasNames = form.names && !form.names->empty();
  // Every other code carries a NUL after it inside its length.
  const bool terminated = index % 2 == 1;
  out_.Byte(kTagForm);
  out_.Count(Count16(form.code.size() + (terminated ? 1 : 0)));
  out_.Bytes(form.code);
  if (terminated) out_.Byte(0);
  out_.Fill(12, 0);
  switch (kShapes[index % kShapeCount]) {
    case Shape::kFourParts:
      FormBody(form, index, hasNames ? 4 : 3);
      break;
    case Shape::kDirectory: {
      const auto both = out_.BeginDirectory(kTagDirectory, 2, 0);
      out_.PointHere(both, 0);
      FormBody(form, index, 2);
      out_.PointHere(both, 1);
      FieldTables(form, index);
      break;
    }
    case Shape::kDescribed:
      out_.Byte(kTagDescribed);
      out_.Byte(1);
      out_.Count(4);
      out_.Bytes("form");
      out_.Fill(6, 0);
      out_.Count(0);
      out_.Fill(6, 0);
      FormBody(form, index, 4);
      break;
  }
}

std::vector<uint8_t> ReturnWriter::Build() {
  Head();
  const size_t forms = d_.forms.size();
  // The top directory holds the signature and the forms when they fit its
  // count's rule, else the signature and directories of up to 65535 forms.
  const size_t groupSize = kMaxCount;
  const size_t limit = d_.flags.order ? kMaxOrderedTopCount : kMaxCount;
  const bool grouped = 1 + forms > limit;
  const size_t groups = grouped ? (forms + groupSize - 1) / groupSize : 0;
  size_t topCount = 1 + (grouped ? groups : forms);
  if (topCount > limit) throw Unwritable{};
  const bool padded = !d_.flags.order && topCount % 256 == 0;  // a filler mends the low byte
  if (padded) ++topCount;
  const uint16_t count = Count16(topCount);
  const auto top = out_.BeginDirectory(kTagTopDirectory, count, count);
  out_.PointHere(top, 0);
  Signature();
  uint16_t entry = 1;
  if (padded) {
    out_.PointHere(top, entry++);
    Filler(0);
  }
  if (!grouped) {
    for (size_t i = 0; i < forms; ++i) {
      out_.PointHere(top, entry++);
      Form(d_.forms[i], i);
    }
  } else {
    for (size_t g = 0; g < groups; ++g) {
      const size_t first = g * groupSize;
      const size_t n = forms - first < groupSize ? forms - first : groupSize;
      out_.PointHere(top, entry++);
      const auto group = out_.BeginDirectory(kGroupTags[g % kGroupTagCount], Count16(n), 0);
      for (size_t i = 0; i < n; ++i) {
        out_.PointHere(group, static_cast<uint16_t>(i));
        Form(d_.forms[first + i], first + i);
      }
    }
  }
  if (out_.size() > UINT32_MAX) throw Unwritable{};
  return out_.Take();
}

}  // namespace

std::vector<uint8_t> BuildReturnBody(const ReturnDescription& description,
                                     const BodyWriteOptions& options) {
  try {
    ReturnWriter writer(description, options);
    return writer.Build();
  } catch (const Unwritable&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace lx
