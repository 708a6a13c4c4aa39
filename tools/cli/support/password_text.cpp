#include "password_text.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "base/secure_wipe.h"
#include "windows1252.h"

namespace lx::cli {
namespace {

enum class Encoding { kUtf8, kUtf16Little, kUtf16Big, kBytes };

// The byte that stands for the character in Windows-1252, or -1. The five
// bytes the code page leaves undefined are the C1 controls of the same
// number, as the reference library reads them.
int Windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int byte = 0x80; byte <= 0x9F; ++byte) {
    if (lxform::CodePointOf(static_cast<uint8_t>(byte)) == c) return byte;
  }
  return -1;
}
static_assert(lxform::CodePointOf(0xE9) == U'\u00e9' && lxform::CodePointOf(0x80) == U'\u20ac');

// The length of the well-formed UTF-8 sequence at bytes[i] (no overlong
// form, no surrogate, nothing past U+10FFFF) with its code point, or 0.
size_t Utf8At(const char* bytes, size_t size, size_t i, char32_t& point) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[i + k]); };
  const uint8_t lead = at(0);
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80;  // the bounds of the second byte, which rule out the
  uint8_t high = 0xBF; // overlong forms, the surrogates and beyond U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size - i < length || at(1) < low || at(1) > high) return 0;
  char32_t value = lead & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (at(k) & 0x3Fu);
  }
  point = value;
  return length;
}

bool IsUtf8(const char* bytes, size_t size) {
  char32_t ignored = 0;
  for (size_t i = 0; i < size;) {
    const size_t length = Utf8At(bytes, size, i, ignored);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool StartsWith(const char* bytes, size_t size, std::initializer_list<uint8_t> mark) {
  if (size < mark.size()) return false;
  size_t i = 0;
  for (const uint8_t b : mark) {
    if (static_cast<uint8_t>(bytes[i++]) != b) return false;
  }
  return true;
}

// A source's encoding from its byte order mark, whose length goes to mark.
Encoding EncodingOf(const char* bytes, size_t size, size_t& mark) {
  mark = 0;
  if (StartsWith(bytes, size, {0xEF, 0xBB, 0xBF})) {
    mark = 3;
  } else if (StartsWith(bytes, size, {0xFF, 0xFE})) {
    mark = 2;
    return Encoding::kUtf16Little;
  } else if (StartsWith(bytes, size, {0xFE, 0xFF})) {
    mark = 2;
    return Encoding::kUtf16Big;
  }
  return IsUtf8(bytes + mark, size - mark) ? Encoding::kUtf8 : Encoding::kBytes;
}

// The characters of [bytes + i, bytes + size) in the encoding, one at a time.
class Characters {
 public:
  Characters(const char* bytes, size_t size, size_t i, Encoding encoding)
      : bytes_(bytes), size_(size), i_(i), encoding_(encoding) {}

  // The next character, or false at the end or where UTF-16 breaks off
  // (broken() then says so). Reading never runs ahead of the characters
  // written back before it: each takes at least one byte.
  bool Next(char32_t& point) {
    if (i_ >= size_) return false;
    switch (encoding_) {
      case Encoding::kBytes:
        point = static_cast<uint8_t>(bytes_[i_++]);
        return true;
      case Encoding::kUtf8:
        i_ += Utf8At(bytes_, size_, i_, point);  // checked whole before
        return true;
      case Encoding::kUtf16Little:
      case Encoding::kUtf16Big:
        break;
    }
    char32_t unit = 0;
    if (!Unit(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Broken();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      char32_t second = 0;
      if (!Unit(second) || second < 0xDC00 || second > 0xDFFF) return Broken();
      unit = 0x10000 + ((unit - 0xD800) << 10 | (second - 0xDC00));
    }
    point = unit;
    return true;
  }
  bool broken() const { return broken_; }

 private:
  bool Unit(char32_t& unit) {
    if (size_ - i_ < 2) return Broken();
    const auto first = static_cast<uint8_t>(bytes_[i_]);
    const auto second = static_cast<uint8_t>(bytes_[i_ + 1]);
    i_ += 2;
    unit = encoding_ == Encoding::kUtf16Little ? char32_t(second << 8 | first) : char32_t(first << 8 | second);
    return true;
  }
  bool Broken() {
    broken_ = true;
    return false;
  }

  const char* bytes_;
  size_t size_;
  size_t i_;
  Encoding encoding_;
  bool broken_ = false;
};

constexpr std::string_view kBrokenUtf16 =
    "begins as UTF-16 text (its byte order mark) but breaks off inside a character";

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// The character as people can read it in a message: itself where it prints,
// and its code point.
std::string Named(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
  std::string shown = "\"";
  AppendUtf8(shown, c);
  return shown + "\" (" + code + ")";
}

}  // namespace

std::optional<size_t> MakePasswordBytes(char* bytes, size_t size, PasswordForm form, std::string& error) {
  size_t mark = 0;
  const Encoding encoding = form == PasswordForm::kSource ? EncodingOf(bytes, size, mark)
                            : IsUtf8(bytes, size)         ? Encoding::kUtf8
                                                          : Encoding::kBytes;
  Characters characters(bytes, size, mark, encoding);
  size_t written = 0;
  char32_t point = 0;
  while (characters.Next(point)) {
    const int byte = encoding == Encoding::kBytes ? static_cast<int>(point) : Windows1252Byte(point);
    if (byte < 0) {
      error = "has a character outside Windows-1252, which the host's passwords are written in: " + Named(point);
      SecureWipe(bytes, size);
      return std::nullopt;
    }
    bytes[written++] = static_cast<char>(byte);
  }
  if (characters.broken()) {
    error = std::string(kBrokenUtf16);
    SecureWipe(bytes, size);
    return std::nullopt;
  }
  if (form == PasswordForm::kSource && written > 0 && bytes[written - 1] == '\n') {
    --written;
    if (written > 0 && bytes[written - 1] == '\r') --written;
  }
  SecureWipe(bytes + written, size - written);
  return written;
}

bool TextFileAsUtf8(std::string& text, std::string& error) {
  size_t mark = 0;
  const Encoding encoding = EncodingOf(text.data(), text.size(), mark);
  if (encoding == Encoding::kUtf8) {
    // In place, and the bytes it moves from are wiped: no copy is left.
    text.erase(0, mark);
    SecureWipe(text.data() + text.size(), mark);
    return true;
  }
  // Each unit (a byte, or two of UTF-16) becomes at most three bytes of UTF-8.
  std::string utf8;
  utf8.reserve(text.size() * 3);
  Characters characters(text.data(), text.size(), mark, encoding);
  char32_t point = 0;
  while (characters.Next(point)) {
    AppendUtf8(utf8, encoding == Encoding::kBytes ? lxform::CodePointOf(static_cast<uint8_t>(point)) : point);
  }
  SecureWipe(text.data(), text.size());
  text.clear();
  if (characters.broken()) {
    SecureWipe(utf8.data(), utf8.size());
    error = std::string(kBrokenUtf16);
    return false;
  }
  text.swap(utf8);
  return true;
}

}  // namespace lx::cli
