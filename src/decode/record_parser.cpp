// The walk over the record tree of the decrypted body. Every record is read
// from its tag onwards; after the first failed read a record reads nothing
// more and fails, and with it every record that encloses it.
#include "decode/record_parser.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "decode/body_reader.h"
#include "decode/decompress.h"
#include "decode/entry_observer.h"
#include "decode/record_tags.h"

namespace lx {

namespace {

// Records on one path from the top directory; the frames it costs are
// measured at kMaxRecordDepth.
constexpr uint32_t kMaxDepth = kMaxRecordDepth;
// Parts of a form body: value table, text pool, unused, nested record.
constexpr uint16_t kFormBodyParts = 4;
// Bytes read past in the records of fixed shape.
constexpr uint32_t kFormTrailer = 12;
constexpr uint32_t kSignatureTrailer = 63;
constexpr uint32_t kDescribedGap = 6;
constexpr uint32_t kDescribedPlain = 2;
constexpr uint32_t kPairRecord = 17;
constexpr uint32_t kLabelNumbers = 6;
constexpr uint32_t kPartPrefix = 18;
constexpr uint32_t kPlainPartTail = 16;

using TableKind = FormTable;

class RecordParser {
 public:
  RecordParser(MemoryReader& reader, const DataFlags& flags, FormList& forms,
               EntryObserver* observer)
      : in_(reader, flags), forms_(forms), observer_(observer), entered_(reader.size(), false) {}

  int ParseRecord(uint32_t position);

 private:
  int Dispatch(uint8_t tag, uint32_t position);
  int ParseForm();
  int ReadDirectory(size_t& first);
  int ReadOffsets(uint32_t count);
  int ParseDirectory(uint32_t position);
  int ParseFormBody(uint32_t position);
  int ParseFieldTables(uint32_t position);
  int ParseFieldTable();
  int ParseDescribed();
  int ParseSignature();
  int ReadValueTablePart();
  int ReadTextPoolPart();
  int ParseChildren(uint32_t base, size_t first);
  int ReadTable(TableKind kind, uint32_t size);
  int DropBlob();
  int Attach(TableKind kind, ByteBuffer&& table);
  void PassOver(const PassedTable& table);
  void ObserveFieldTablesAt(uint32_t position);
  bool EnterOnce(uint32_t position);

  BodyReader in_;
  FormList& forms_;
  EntryObserver* observer_;  // null unless a tool asks
  std::optional<std::string> currentFormCode_;
  // The codes that forms replaced, oldest first, of the records being walked.
  std::vector<std::optional<std::string>> replacedCodes_;
  uint32_t depth_ = 0;
  // One bit per body byte: the records entered so far. A tree enters each of
  // its records once; a record met a second time is either a cycle (on its
  // own path), which would never end, or a record shared by several entries,
  // which lets a small body make the store copy one large table again and
  // again, and a few dozen directories whose entries all name the next one
  // take exponential time. Both fail the parse.
  std::vector<bool> entered_;
  // The offsets of the directories on the path being walked, innermost last:
  // one list for the whole parse instead of an allocation per directory.
  std::vector<int32_t> offsets_;
  // A compressed blob with its spare byte, reused from blob to blob.
  std::vector<uint8_t> blob_;
};

// Gives the offsets a directory pushed back when its children are parsed.
class OffsetsScope {
 public:
  explicit OffsetsScope(std::vector<int32_t>& offsets) : offsets_(offsets), first_(offsets.size()) {}
  OffsetsScope(const OffsetsScope&) = delete;
  OffsetsScope& operator=(const OffsetsScope&) = delete;
  ~OffsetsScope() { offsets_.resize(first_); }

 private:
  std::vector<int32_t>& offsets_;
  size_t first_;
};

bool RecordParser::EnterOnce(uint32_t position) {
  if (position >= entered_.size() || entered_[position]) return false;
  entered_[position] = true;
  return true;
}

int RecordParser::ParseRecord(uint32_t position) {
  if (depth_ == kMaxDepth || !EnterOnce(position)) return 0;
  // Each record restores the code that was current when it was entered, so
  // that forms side by side in a directory each receive their own tables.
  // The code a form replaces is kept, so a record only notes how many were
  // replaced before it; the first one replaced within it is its entry code.
  const size_t replacedBefore = replacedCodes_.size();
  uint8_t tag = 0;
  if (!in_.SeekTo(position) || !in_.ReadByte(tag) || !in_.SeekTo(position)) return 0;
  ++depth_;
  const int result = Dispatch(tag, position);
  --depth_;
  if (replacedCodes_.size() > replacedBefore) {
    std::optional<std::string>& entryCode = replacedCodes_[replacedBefore];
    if (entryCode) currentFormCode_ = std::move(entryCode);
    replacedCodes_.resize(replacedBefore);
  }
  return result;
}

int RecordParser::Dispatch(uint8_t tag, uint32_t position) {
  uint8_t shortLength = 0;
  uint16_t length = 0;
  switch (tag) {
    case kTagFiller:
      return in_.Skip(2);
    case kTagForm:
      return ParseForm();
    case kTagTopDirectory:
    case kTagDirectory:
    case kTagDirectory2:
    case kTagDirectory3:
    case kTagDirectory4:
      return ParseDirectory(position);
    case kTagFormBody:
      return ParseFormBody(position);
    case kTagDescribed:
      return ParseDescribed();
    case kTagShortText:
    case kTagShortText2:
    case kTagShortText3:
      return in_.Skip(1) && in_.ReadByte(shortLength) && in_.Skip(shortLength);
    case kTagFieldTable:
      return ParseFieldTable();
    case kTagFieldTables:
      return ParseFieldTables(position);
    case kTagSignature:
      return ParseSignature();
    case kTagPair:
      return in_.Skip(1 + kPairRecord);
    case kTagLabel:
      return in_.Skip(1) && in_.ReadCount(length) && in_.Skip(length) && in_.Skip(kLabelNumbers);
    default:
      return 1;  // an unknown record counts as read
  }
}

int RecordParser::ParseForm() {
  uint16_t length = 0;
  const uint8_t* code = nullptr;
  if (!in_.Skip(1) || !in_.ReadCount(length) || !in_.Borrow(length, code)) return 0;
  // The code ends at its first NUL or after its length.
  std::string text(reinterpret_cast<const char*>(code), length);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  if (!forms_.AddForm(text)) return 0;
  replacedCodes_.push_back(std::move(currentFormCode_));
  currentFormCode_ = std::move(text);
  if (!in_.Skip(kFormTrailer)) return 0;
  return ParseRecord(in_.position());
}

// The header of every directory: a count N, a second count that is never
// compared with it, and N offsets from the directory's own position, pushed
// on the offsets from `first` on.
int RecordParser::ReadDirectory(size_t& first) {
  uint16_t count = 0;
  uint16_t secondCount = 0;
  first = offsets_.size();
  if (!in_.Skip(1) || !in_.ReadCount(count) || !in_.ReadWord(secondCount)) return 0;
  if (count == 0) return 0;  // an empty directory is an error
  return ReadOffsets(count);
}

// Pushes `count` offsets, read as one run: it fails as the first offset that
// the body cuts would.
int RecordParser::ReadOffsets(uint32_t count) {
  const uint8_t* at = nullptr;
  if (!in_.Borrow(count * 4, at)) return 0;
  // Room first, then each offset as it is read: most directories name a
  // few records, and growing by a zeroed run costs more than they do.
  if (offsets_.capacity() - offsets_.size() < count)
    offsets_.reserve(std::max(offsets_.size() + count, 2 * offsets_.capacity()));
  for (uint32_t i = 0; i < count; ++i)
    offsets_.push_back(static_cast<int32_t>(in_.LongAt(at + 4 * i)));
  return 1;
}

// The children named by the offsets from `first` to the end; indexed, as the
// children's own directories push onto the same list.
int RecordParser::ParseChildren(uint32_t base, size_t first) {
  const size_t end = offsets_.size();
  for (size_t i = first; i < end; ++i) {
    // Offsets wrap like the format's 32-bit positions; the seek bounds them.
    if (!ParseRecord(base + static_cast<uint32_t>(offsets_[i]))) return 0;
  }
  return 1;
}

int RecordParser::ParseDirectory(uint32_t position) {
  const OffsetsScope scope(offsets_);
  size_t first = 0;
  return ReadDirectory(first) && ParseChildren(position, first);
}

int RecordParser::ParseFormBody(uint32_t position) {
  const OffsetsScope scope(offsets_);
  size_t first = 0;
  if (!ReadDirectory(first)) return 0;
  const size_t parts = offsets_.size() - first;
  for (uint32_t part = 0; part < parts; ++part) {
    const uint32_t at = position + static_cast<uint32_t>(offsets_[first + part]);
    if (part >= kFormBodyParts) return 0;  // a form body has at most four parts
    int ok = 1;
    if (part == 0) {
      ok = in_.SeekTo(at) && ReadValueTablePart();
    } else if (part == 1) {
      ok = in_.SeekTo(at) && ReadTextPoolPart();
    } else if (part == 3) {
      if (observer_ != nullptr) [[unlikely]] ObserveFieldTablesAt(at);
      ok = ParseRecord(at);
    }  // part 2 is not used
    if (!ok) return 0;
  }
  return 1;
}

int RecordParser::ParseFieldTables(uint32_t position) {
  const OffsetsScope scope(offsets_);
  size_t first = 0;
  if (!ReadDirectory(first)) return 0;
  const size_t end = offsets_.size();
  for (size_t i = first; i < end; ++i) {
    const uint32_t at = position + static_cast<uint32_t>(offsets_[i]);
    uint8_t tag = 0;
    if (!in_.SeekTo(at) || !in_.ReadByte(tag) || !in_.SeekTo(at)) return 0;
    if (tag == kTagFieldTable && !ParseRecord(at)) return 0;
  }
  return 1;
}

int RecordParser::ParseFieldTable() {
  uint16_t count = 0;
  if (!in_.Skip(1) || !in_.ReadWord(count)) return 0;
  if (count != 0 && !ReadTable(TableKind::kNames, uint32_t{in_.FixWord(count)} * kNameEntrySize)) {
    return 0;
  }
  const uint32_t fieldDirectory = in_.position();
  uint8_t tag = 0;
  if (!in_.ReadByte(tag)) return 0;
  if (tag != kTagFieldDirectory) return 1;
  uint16_t children = 0;
  uint16_t secondCount = 0;
  if (!in_.ReadWord(children) || !in_.ReadWord(secondCount)) return 0;
  if (children != secondCount) return 1;
  const uint16_t n = in_.FixWord(children);
  if (n == 0) return 0;
  const OffsetsScope scope(offsets_);
  const size_t first = offsets_.size();
  return ReadOffsets(n) && ParseChildren(fieldDirectory, first);
}

int RecordParser::ParseDescribed() {
  uint8_t described = 0;
  if (!in_.Skip(1) || !in_.ReadByte(described)) return 0;
  if (described != 0) {
    uint16_t length = 0;
    if (!in_.ReadCount(length) || !in_.Skip(length) || !in_.Skip(kDescribedGap)) return 0;
    if (!in_.ReadCount(length) || !in_.Skip(length) || !in_.Skip(kDescribedGap)) return 0;
  } else if (!in_.Skip(kDescribedPlain)) {
    return 0;
  }
  return ParseRecord(in_.position());
}

int RecordParser::ParseSignature() {
  uint16_t length = 0;
  if (!in_.Skip(1) || !in_.ReadCount(length) || !in_.Skip(length)) return 0;
  if (!in_.Skip(kSignatureTrailer)) return 0;
  return ParseRecord(in_.position());
}

int RecordParser::ReadValueTablePart() {
  if (!DropBlob()) return 0;
  uint8_t tag = 0;
  uint8_t kind = 0;
  if (!in_.ReadByte(tag)) return 0;
  if (tag != kTagValueTable) return 1;
  if (!in_.ReadByte(kind)) return 0;
  if (kind == 0) {
    uint8_t plain = 0;
    uint16_t width = 0;
    if (!in_.ReadByte(plain)) return 0;
    if (plain != kValuePartPlain) return 1;
    if (!in_.Skip(kPartPrefix) || !in_.ReadWord(width)) return 0;
    return width != 0xFFFF ? in_.Skip(kPlainPartTail) : in_.Skip(4);
  }
  uint16_t count = 0;
  if (!in_.ReadCount(count)) return 0;
  return ReadTable(TableKind::kValues, uint32_t{count} * kValueEntrySize);
}

int RecordParser::ReadTextPoolPart() {
  const uint8_t* h = nullptr;
  if (!in_.Skip(kPartPrefix + 2) || !in_.Borrow(kPoolHeaderSize, h)) return 0;
  if ((h[0] | h[1] | h[2] | h[3]) == 0) return 1;  // the form has no texts
  const uint32_t size = in_.flags().layout ? h[4] + 256u * h[5] : h[7] + 256u * h[6];
  return ReadTable(TableKind::kTexts, size) && DropBlob();
}

// Reads the blob of a table of the announced size and attaches the table to
// the current form. An expansion of another size is not an error: the table
// is then absent. A stored blob shorter than the announced size gives the
// shorter table: the bytes past the blob belong to other records, so they are
// never taken, and the whole entries that the blob does hold are kept.
int RecordParser::ReadTable(TableKind kind, uint32_t size) {
  uint8_t tag = 0;
  uint32_t n = 0;
  if (!in_.ReadBlobHead(tag, n)) return 0;
  if (tag == kBlobStored) {
    // Read where it lies: the decrypted body outlives the store.
    const uint8_t* bytes = nullptr;
    if (!in_.Borrow(n, bytes)) return 0;
    if (n < size && observer_ != nullptr) [[unlikely]] {
      PassOver({.table = kind, .loss = TableLoss::kShortStored, .announced = size, .kept = n});
    }
    return Attach(kind, ByteBuffer::Borrowing(bytes, n < size ? n : size));
  }
  if (tag != kBlobCompressed) return 1;
  // The blob and the zero byte that DecompressBlock appends to it, copied
  // into the reused block: a full block, so that appending adds nothing.
  const uint8_t* bytes = nullptr;
  if (!in_.Borrow(n, bytes)) return 0;
  blob_.assign(bytes, bytes + n);
  blob_.push_back(0x00);
  ByteBuffer blob = ByteBuffer::Borrowing(blob_.data(), n + 1);
  // A block expands to at most kMaxBlockSize bytes: a larger table is absent.
  if (size > kMaxBlockSize) {
    if (observer_ != nullptr) [[unlikely]] {
      PassOver({.table = kind, .loss = TableLoss::kOverBlockLimit, .announced = size});
    }
    return 1;
  }
  // Written in full when the expansion gives the size; dropped otherwise,
  // and its block given back.
  uint8_t* block = nullptr;
  if (size != 0 && (block = forms_.TableBlock(size)) == nullptr) return 0;
  ByteBuffer table = ByteBuffer::Over(block, size);
  if (DecompressBlock(blob, table, size) != static_cast<int32_t>(size)) {
    if (block != nullptr) forms_.GiveBackTableBlock();
    if (observer_ != nullptr) [[unlikely]] {
      const uint8_t method = BlockMethod(blob_.front());
      const TableLoss loss = method == kMethodBitLz ? TableLoss::kNotExpanded
                             : method < kMethodBitLz ? TableLoss::kNoCoding
                                                     : TableLoss::kOtherMethod;
      PassOver({.table = kind, .loss = loss, .announced = size, .method = method});
    }
    return 1;
  }
  // A table no form takes (there is no current form) leaves nothing behind
  // either.
  const bool taken = currentFormCode_ && forms_.FindNewestForm(*currentFormCode_) != nullptr;
  const int attached = Attach(kind, std::move(table));
  if (!taken && block != nullptr) forms_.GiveBackTableBlock();
  return attached;
}

// The value table's and the pool's second blobs: no reader uses what they
// expand to, so they are only read past, and fail only where the body ends
// inside them.
int RecordParser::DropBlob() {
  uint8_t tag = 0;
  uint32_t n = 0;
  return in_.ReadBlobHead(tag, n) && in_.Skip(n);
}

int RecordParser::Attach(TableKind kind, ByteBuffer&& table) {
  switch (kind) {
    case TableKind::kNames:
      return forms_.AttachNameTable(currentFormCode_, std::move(table));
    case TableKind::kValues:
      return forms_.AttachValueTable(currentFormCode_, std::move(table));
    case TableKind::kTexts:
      return forms_.AttachTextPool(currentFormCode_, std::move(table));
  }
  return 0;
}

// Only a table that a form would have taken is told: one met while no form
// is current is dropped in any case.
void RecordParser::PassOver(const PassedTable& table) {
  if (!currentFormCode_) return;
  const std::span<const int32_t> positions = forms_.InstancesOf(*currentFormCode_);
  if (positions.empty()) return;
  PassedTable told = table;
  told.form = positions.back();
  observer_->TablePassedOver(told);
}

// The last part of a form body holds the form's field tables: a field table
// or a directory of them. Any other record there, which the parse reads past
// as the format allows, leaves the form without its names.
void RecordParser::ObserveFieldTablesAt(uint32_t position) {
  uint8_t tag = 0;
  if (!in_.SeekTo(position) || !in_.ReadByte(tag)) return;  // the parse fails there
  if (tag != kTagFieldTables && tag != kTagFieldTable) {
    PassOver({.table = TableKind::kNames, .loss = TableLoss::kNoFieldTables});
  }
}

}  // namespace

int LoadReturnData(MemoryReader& reader, const DataFlags& flags, FormList& forms,
                   EntryObserver* observer) {
  try {
    RecordParser parser(reader, flags, forms, observer);
    // The head record, checked before: tag, 6 bytes, a number, a run of n
    // bytes and a number. The top directory follows at 12 + n.
    uint8_t head[10];
    reader.Rewind();
    if (reader.Read(head, sizeof head) != sizeof head) return 0;
    return parser.ParseRecord(12u + head[9]);
  } catch (const std::bad_alloc&) {
    return 0;  // a code or a list that could not grow: the parse fails
  }
}

}  // namespace lx
