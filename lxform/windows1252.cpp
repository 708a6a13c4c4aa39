#include "windows1252.h"

namespace lxform {

namespace {

// Every code point of the mapping lies below 0x10000: one to three bytes.
void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void AppendUtf8(std::string& out, std::string_view windows1252) {
  for (const char ch : windows1252) AppendCodePoint(out, CodePointOf(static_cast<uint8_t>(ch)));
}

}  // namespace lxform
