// The head of a decrypted body, as far as the check reads it (n = byte 9):
//   0       head record tag 0xC0
//   2       layout byte: 4 sets the layout flag
//   9       n, the length of the run that follows
//   12+n    top directory tag 0xC7
//   13+n    entry count; 15+n its second copy, equal byte for byte
//   17+n    the entries: child offsets from the directory (at 12+n)
// and the signature record at 12+n+e, e the first entry:
//   0 tag 0xDC, 1 two length bytes, 3 the five signature bytes, 8 nine more.
#include "returnfile/header_check.h"

#include <cstring>
#include <string_view>

namespace lx {

namespace {

constexpr uint32_t kLeadSize = 10;         // through the run length n
constexpr uint32_t kRunLengthOffset = 9;
constexpr uint32_t kAfterRunSize = 7;      // offsets 10+n to 16+n
constexpr uint32_t kMaxRunLength = 255;    // n is one byte
constexpr uint32_t kHeadSize = kLeadSize + kMaxRunLength + kAfterRunSize;
constexpr uint32_t kLayoutOffset = 2;
constexpr uint8_t kLayoutMark = 4;
constexpr uint8_t kHeadTag = 0xC0;
constexpr uint8_t kDirectoryTag = 0xC7;
constexpr uint32_t kDirectoryAfterRun = 2;  // the directory sits at 12+n
constexpr uint32_t kEntrySize = 4;
constexpr uint8_t kSignatureTag = 0xDC;
constexpr uint32_t kSignatureRecordSize = 17;
constexpr uint32_t kSignatureTextOffset = 3;
constexpr char kExpectedSignature[kSignatureSize + 1] = "S2005";
static_assert(kSignatureTextOffset + kSignatureSize <= kSignatureRecordSize);

int Fail(HeaderCheckReport* report, const char* reason, uint32_t offset) {
  if (report != nullptr) {
    report->reason = reason;
    report->offset = offset;
  }
  return 0;
}

}  // namespace

int CheckReturnHeader(MemoryReader& reader, bool& orderFlag, bool& layoutFlag, TraceHook& trace,
                      HeaderCheckReport* report) {
  if (report != nullptr) *report = HeaderCheckReport{};
  layoutFlag = false;
  orderFlag = false;
  reader.Rewind();

  uint8_t head[kHeadSize];
  if (reader.Read(head, kLeadSize) != kLeadSize)
    return Fail(report, "body shorter than the head record", reader.size());
  const uint32_t n = head[kRunLengthOffset];
  if (reader.Read(head + kLeadSize, n + kAfterRunSize) != n + kAfterRunSize)
    return Fail(report, "body ends inside the top directory's counts", reader.size());

  const uint32_t directory = kLeadSize + n + kDirectoryAfterRun;
  if (head[0] != kHeadTag) return Fail(report, "head record tag is not 0xC0", 0);
  if (head[directory] != kDirectoryTag)
    return Fail(report, "top directory tag is not 0xC7", directory);

  layoutFlag = head[kLayoutOffset] == kLayoutMark;

  const uint8_t* count = head + directory + 1;
  const uint8_t* countCopy = count + 2;
  if (count[0] != countCopy[0]) return Fail(report, "entry count copies differ", directory + 3);
  if (count[1] != countCopy[1]) return Fail(report, "entry count copies differ", directory + 4);

  // A count whose second byte is 0 is stored low byte first, and then the
  // offsets high byte first; otherwise the other way round.
  uint32_t entries = 0;
  if (count[1] == 0) {
    entries = count[0];
    orderFlag = true;
  } else {
    entries = uint32_t{count[0]} << 8 | count[1];
  }

  uint32_t e = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t entry[kEntrySize];
    const uint32_t got = reader.Read(entry, kEntrySize);
    if (i == 0 && got == kEntrySize) {
      e = orderFlag ? uint32_t{entry[0]} << 24 | uint32_t{entry[1]} << 16 |
                          uint32_t{entry[2]} << 8 | entry[3]
                    : uint32_t{entry[3]} << 24 | uint32_t{entry[2]} << 16 |
                          uint32_t{entry[1]} << 8 | entry[0];
    }
  }

  // Summed in 64 bits: a first entry near 2^32 must not wrap to a small offset.
  const uint64_t record = uint64_t{directory} + e;
  const uint32_t firstEntry = directory + 5;
  if (record > UINT32_MAX || !reader.Seek(static_cast<uint32_t>(record)))
    return Fail(report, "first directory entry points beyond the body", firstEntry);
  const uint32_t at = static_cast<uint32_t>(record);

  uint8_t signature[kSignatureRecordSize];
  if (reader.Read(signature, kSignatureRecordSize) != kSignatureRecordSize)
    return Fail(report, "body ends inside the signature record", reader.size());
  if (signature[0] != kSignatureTag) return Fail(report, "signature record tag is not 0xDC", at);

  const uint8_t* text = signature + kSignatureTextOffset;
  if (report != nullptr) {
    report->signatureRead = true;
    std::memcpy(report->signature, text, kSignatureSize);
  }
  trace.LabelText("File signature:",
                  std::string_view(reinterpret_cast<const char*>(text), kSignatureSize));
  for (uint32_t i = 0; i < kSignatureSize; ++i) {
    if (text[i] != static_cast<uint8_t>(kExpectedSignature[i]))
      return Fail(report, "signature is not S2005", at + kSignatureTextOffset + i);
  }
  return 1;
}

}  // namespace lx
