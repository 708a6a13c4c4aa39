// Windows-1252 to Unicode, for the texts a conversion writes. The mapping is
// one to one over all 256 bytes, so no byte is lost: the five bytes the code
// page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 control
// characters of the same number, as every other byte below 0x80 and from 0xA0
// on maps to its own number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lxform {

// The code points of the bytes 0x80 to 0x9F.
inline constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr char32_t CodePointOf(uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControlRange[byte - 0x80] : char32_t{byte};
}

// Injective over all bytes: the text's bytes can be recovered from the UTF-8.
constexpr bool MappingIsOneToOne() {
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      if (CodePointOf(static_cast<uint8_t>(a)) == CodePointOf(static_cast<uint8_t>(b))) return false;
  return true;
}
static_assert(MappingIsOneToOne());
static_assert(CodePointOf(0x81) == 0x81 && CodePointOf(0x8D) == 0x8D && CodePointOf(0x8F) == 0x8F &&
              CodePointOf(0x90) == 0x90 && CodePointOf(0x9D) == 0x9D);
static_assert(CodePointOf(0x80) == 0x20AC && CodePointOf(0x9F) == 0x0178 && CodePointOf(0xFF) == 0xFF);

// Appends the UTF-8 form of the text's characters.
void AppendUtf8(std::string& out, std::string_view windows1252);

}  // namespace lxform
