/*
 * Converts strings in one pass, with no shared state. BytesToUtf8 and BytesForDisplay both encode
 * through AppendUtf8, while Utf8ToBytes reverses only BytesToUtf8: display text has escapes and
 * remapped code points that it does not undo.
 */
#include "byte_text.h"

#include <array>
#include <cstdint>


namespace lx::cli {
namespace {

void AppendUtf8(std::string& out, uint32_t point) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    // The shift binds tighter than the bitwise or: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes
    // C3 A9.
    out.push_back(static_cast<char>(0xC0 | point >> 6));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    // Three bytes are enough, as callers pass byte values or 16-bit table entries.
    out.push_back(static_cast<char>(0xE0 | point >> 12));
    out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// Windows-1252 at 0x80-0x9F; 0 marks the bytes the code page leaves undefined.
// Every other byte from 0xA0 up is the code point of its value.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};
static_assert(kCp1252High[0x00] == 0x20AC && kCp1252High[0x1F] == 0x0178, "euro first, Y last");

}  // namespace

std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Without the cast, a negative char would widen to a huge code point.
  for (const char c : bytes) AppendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::optional<std::string> Utf8ToBytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    // Only two-byte sequences reach 0x80-0xFF: C2 or C3, then a continuation.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
    const auto next = static_cast<uint8_t>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // C3 A9 gives 3 << 6 | 0x29, which is 0xE9 again.
    out.push_back(static_cast<char>((lead & 0x1F) << 6 | (next & 0x3F)));
  }
  return out;
}

std::string BytesForDisplay(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    uint32_t point = b;
    // An undefined byte such as 0x81 gets point 0 here and so comes out below as \x81.
    if (b >= 0x80 && b < 0xA0) point = kCp1252High[b - 0x80];
    // Doubling the backslash keeps a literal \x41 in the input distinct from an escaped byte.
    if (b == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b == 0x7F || point == 0) {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      AppendUtf8(out, point);
    }
  }
  return out;
}

}  // namespace lx::cli
