/*
 * Walks the record tree of a return body and notes where each visited record starts and where its
 * offsets, counts, lengths and blobs lie. Map finds the top record, Record guards the recursion,
 * and Fields chooses by tag what to note and which children to visit. All of them add to one
 * shared map, and the path of open records is copied into every offset noted. A read past the end,
 * a loop or an unknown tag throws Lost, which drops the whole map and makes MapBody answer
 * nullopt.
 */
#include "body_map.h"

#include <algorithm>
#include <set>

namespace lx::malformed {
namespace {

// Our writer nests a few levels; a deeper walk means the map is lost.
constexpr std::size_t kMaxWalkDepth = 64;
constexpr uint32_t kHeadRunAt = 9;          // the head's length byte n
constexpr uint32_t kTopDirectoryAfterRun = 12;
constexpr uint32_t kDirectoryHeader = 5;    // tag, count, second count
constexpr uint32_t kFormTrailer = 12;
constexpr uint32_t kSignatureTrailer = 63;
constexpr uint32_t kDescribedGap = 6;
constexpr uint32_t kPairRecord = 18;
constexpr uint32_t kLabelNumbers = 6;
constexpr uint32_t kPartPrefix = 20;        // 18 bytes and a number
constexpr uint32_t kPoolHeader = 16;

// A read past the body: the walk is lost.
struct Lost {};

// Good for one Map call, since the results pile up in the members. It only views the body, which
// must outlive it.
class Walker {
 public:
  Walker(std::span<const uint8_t> body, DataFlags flags) : b_(body), f_(flags) {}

  BodyMap Map() {
    map_.flags = f_;
    const uint32_t n = Byte(kHeadRunAt);
    // With n = 4 the top record starts at 16.
    const uint32_t top = kTopDirectoryAfterRun + n;
    Boundary(top);
    map_.numbers.push_back({kHeadRunAt, 1, false});
    Record(top);
    Boundary(static_cast<uint32_t>(b_.size()));
    // One record's end is often the next one's start, so the set removes duplicates as well as
    // sorting. Cuts are not checked when noted; the range test below drops those outside the body.
    std::set<uint32_t> distinct(cuts_.begin(), cuts_.end());
    for (const uint32_t cut : distinct) {
      if (cut > 0 && cut < b_.size()) map_.boundaries.push_back(cut);
    }
    return map_;
  }

 private:
  uint8_t Byte(uint32_t at) const {
    if (at >= b_.size()) throw Lost{};
    return b_[at];
  }
  // A 16-bit framing number: low byte first with OrderFlag, else high first.
  uint16_t Count(uint32_t at) const {
    const uint8_t first = Byte(at);
    const uint8_t second = Byte(at + 1);
    return static_cast<uint16_t>(f_.order ? first | (second << 8) : (first << 8) | second);
  }
  // A 32-bit offset: high byte first with OrderFlag, else low first.
  uint32_t Offset(uint32_t at) const {
    // The same flag picks opposite orders for offsets and counts. Bytes 00 00 01 00 give 256 with
    // it and 65536 without.
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t byte = Byte(at + i);
      v |= f_.order ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return v;
  }
  void Boundary(uint32_t at) { cuts_.push_back(at); }
  void CountField(uint32_t at) { map_.numbers.push_back({at, 2, f_.order}); }
  void LengthByte(uint32_t at) { map_.numbers.push_back({at, 1, false}); }

  // The children of a directory whose offsets start at `first`.
  std::vector<uint32_t> Entries(uint32_t base, uint32_t first, uint32_t count) {
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = first + 4 * i;
      // Record has already pushed the record being read, so the copied path ends with the holder
      // of this directory.
      map_.offsets.push_back({at, base, path_});
      children.push_back(base + Offset(at));
    }
    Boundary(first + 4 * count);
    return children;
  }

  // Offsets count from the directory's tag, not from their own place. With a count of 2 they lie
  // at pos + 5 and pos + 9, and the table ends at pos + 13. The second count is noted but not used
  // here.
  std::vector<uint32_t> Directory(uint32_t pos) {
    CountField(pos + 1);
    CountField(pos + 3);
    return Entries(pos, pos + kDirectoryHeader, Count(pos + 1));
  }

  void Record(uint32_t pos) {
    if (path_.size() >= kMaxWalkDepth) throw Lost{};
    // Only open ancestors are checked, so a loop is refused, while a record reached from two
    // parents is walked and counted twice.
    if (std::find(path_.begin(), path_.end(), pos) != path_.end()) throw Lost{};
    Boundary(pos);
    ++map_.records;
    path_.push_back(pos);
    Fields(pos);
    path_.pop_back();
  }

  void Fields(uint32_t pos) {
    const uint8_t tag = Byte(pos);
    switch (tag) {
      case 0xC1:
        Boundary(pos + 2);
        break;
      case 0xC4: {
        CountField(pos + 1);
        const uint32_t nested = pos + 3 + Count(pos + 1) + kFormTrailer;
        Record(nested);
        break;
      }
      case 0xC7: case 0xC8: case 0xCD: case 0xCF: case 0xE0:
        for (const uint32_t child : Directory(pos)) Record(child);
        break;
      case 0xC9: {
        const std::vector<uint32_t> parts = Directory(pos);
        // Parts are told apart by position. Index 2 and those above 3 have their offsets noted but
        // are not entered.
        for (std::size_t i = 0; i < parts.size(); ++i) {
          if (i == 0) ValuePart(parts[i]);
          if (i == 1) TextPart(parts[i]);
          if (i == 3) Record(parts[i]);
        }
        break;
      }
      case 0xD7:
        for (const uint32_t child : Directory(pos)) {
          // Other children are passed over here, because Record would throw on a tag it does not
          // know.
          if (Byte(child) == 0xD2) Record(child);
        }
        break;
      case 0xCB: {
        uint32_t at = pos + 2;
        // A non-zero byte means two counted fields, each followed by 6 bytes. With lengths 3 and 5
        // they start at pos + 2 and pos + 13, and the nested record at pos + 26.
        if (Byte(pos + 1) != 0) {
          CountField(at);
          at += 2 + Count(at) + kDescribedGap;
          CountField(at);
          at += 2 + Count(at) + kDescribedGap;
        } else {
          at += 2;
        }
        Record(at);
        break;
      }
      case 0xCC: case 0xCE: case 0xD0:
        LengthByte(pos + 1);
        Boundary(pos + 2 + Byte(pos + 1));
        break;
      case 0xD2: {
        CountField(pos + 1);
        uint32_t at = pos + 3;
        // A zero count means no blob, so the next tag is already at pos + 3.
        if (Count(pos + 1) != 0) at = Blob(at);
        if (Byte(at) != 0xD1) {
          Boundary(at + 1);
          break;
        }
        CountField(at + 1);
        CountField(at + 3);
        // Entries are read only when both counts agree; otherwise the record's own part ends after
        // the header.
        if (Count(at + 1) != Count(at + 3)) {
          Boundary(at + kDirectoryHeader);
          break;
        }
        for (const uint32_t child : Entries(at, at + kDirectoryHeader, Count(at + 1))) {
          Record(child);
        }
        break;
      }
      case 0xDC: {
        CountField(pos + 1);
        Record(pos + 3 + Count(pos + 1) + kSignatureTrailer);
        break;
      }
      case 0xDE:
        Boundary(pos + kPairRecord);
        break;
      case 0xE1:
        CountField(pos + 1);
        Boundary(pos + 3 + Count(pos + 1) + kLabelNumbers);
        break;
      default:
        throw Lost{};  // our writer writes no unknown records
    }
  }

  // A blob at `at`; returns the position after it.
  uint32_t Blob(uint32_t at) {
    const uint8_t tag = Byte(at);
    if (tag != 0xF0 && tag != 0x0F) return at + 1;
    CountField(at + 1);
    CountField(at + 3);
    // The length is the first count when layout is set or order and swapped differ, else the
    // second.
    const bool useA = f_.layout || (f_.order != f_.swapped);
    const uint32_t n = Count(useA ? at + 1 : at + 3);
    // A 0xF0 blob at 100 with length 20 has its data from 107 up to 127; a 0x0F blob there would
    // start at 105.
    const uint32_t data = at + (tag == 0xF0 ? 7 : 5);
    map_.blobs.push_back({at, data, data + n, tag == 0xF0});
    if (data + n > b_.size()) throw Lost{};
    return data + n;
  }

  void ValuePart(uint32_t at) {
    const uint32_t after = Blob(at);
    // A second blob follows only after 0xD8 and a non-zero byte.
    if (Byte(after) != 0xD8 || Byte(after + 1) == 0) return;
    CountField(after + 2);
    Blob(after + 4);
  }

  void TextPart(uint32_t at) {
    const uint32_t header = at + kPartPrefix;
    // Four zero bytes mean there is no pool and no blobs to note.
    if ((Byte(header) | Byte(header + 1) | Byte(header + 2) | Byte(header + 3)) == 0) return;
    // The pool size: bytes 4-5 low first with LayoutFlag, bytes 6-7 high first without.
    map_.numbers.push_back({f_.layout ? header + 4 : header + 6, 2, f_.layout});
    // The second blob starts where the first ends, so the inner call has to run first.
    Blob(Blob(header + kPoolHeader));
  }

  std::span<const uint8_t> b_;
  DataFlags f_;
  BodyMap map_;
  std::vector<uint32_t> path_;
  std::vector<uint32_t> cuts_;
};

}  // namespace

std::optional<BodyMap> MapBody(std::span<const uint8_t> body, DataFlags flags) {
  try {
    return Walker(body, flags).Map();
  } catch (const Lost&) {
    return std::nullopt;
  }
}

}  // namespace lx::malformed
