// The description of a parsed form store: each form's newest table of each
// kind, decoded with the table byte order (big-endian under OrderFlag).
// Only whole entries are described; a table of fewer bytes than one entry is
// an empty list, and a kind the form lacks is absent.
#include <new>

#include "decode/record_tags.h"
#include "decode/table_numbers.h"
#include "writer/return_description.h"

namespace lx {

namespace {

constexpr uint32_t kFieldNameSize = 8;

std::vector<std::pair<std::string, uint16_t>> Names(const ByteBuffer& table, DataFlags flags) {
  std::vector<std::pair<std::string, uint16_t>> names;
  for (uint32_t e = 0; e + kNameEntrySize <= table.capacity(); e += kNameEntrySize) {
    names.emplace_back(std::string(reinterpret_cast<const char*>(table.data()) + e, kFieldNameSize),
                       TableWord(table, e + 8, flags.order));
  }
  return names;
}

std::vector<ValueEntryDescription> Values(const ByteBuffer& table, DataFlags flags) {
  std::vector<ValueEntryDescription> values;
  for (uint32_t e = 0; e + kValueEntrySize <= table.capacity(); e += kValueEntrySize) {
    ValueEntryDescription entry;
    entry.value = static_cast<int32_t>(TableLong(table, e + 4, flags.order));
    entry.copy = TableWord(table, e + 8, flags.order);
    entry.field = TableWord(table, e + 10, flags.order);
    entry.used = table.At(e + 13) == kEntryUsed;
    entry.flags = table.At(e + (flags.layout ? 15 : 14));
    values.push_back(entry);
  }
  return values;
}

// Pairs in pool order, read as selection reads them: a zero byte is taken to
// follow the pool, and a pool cut inside an id ends before that id.
std::vector<std::pair<uint16_t, std::string>> Texts(const ByteBuffer& pool, DataFlags flags) {
  std::vector<std::pair<uint16_t, std::string>> texts;
  const uint32_t size = pool.capacity();
  const auto byteAt = [&](uint32_t p) -> uint8_t { return p < size ? pool.data()[p] : 0; };
  uint32_t offset = 0;
  while (offset + 2 <= size) {
    const uint16_t id = TableWord(pool, offset, flags.order);
    offset += 2;
    uint32_t end = offset;
    while (byteAt(end) != 0) ++end;
    texts.emplace_back(id, std::string(reinterpret_cast<const char*>(pool.data()) + offset, end - offset));
    offset = end + 1;
  }
  return texts;
}

}  // namespace

ReturnDescription DescribeForms(const FormList& forms, DataFlags flags) {
  ReturnDescription description;
  description.flags = flags;
  for (int32_t i = 0; i < forms.count(); ++i) {
    const SourceForm& form = forms.InFileOrder(i);
    FormDescription& out = description.forms.emplace_back();
    out.code = form.code;
    if (const ByteBuffer* names = form.nameTables.Newest()) out.names = Names(*names, flags);
    if (const ByteBuffer* values = form.valueTables.Newest()) out.values = Values(*values, flags);
    if (const ByteBuffer* pool = form.textPools.Newest()) out.texts = Texts(*pool, flags);
  }
  return description;
}

}  // namespace lx
