#include "html_text.h"

#include <array>
#include <cstdint>

namespace lx::cli {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Characters that show nothing themselves yet change what is shown: control
// characters, zero-width spaces and joiners, the marks and embeddings that
// reorder text, and the byte-order mark.
constexpr std::array<CodePointRange, 7> kInvisible = {{
    {0x0000, 0x001F},
    {0x007F, 0x009F},
    {0x200B, 0x200F},
    {0x2028, 0x202E},
    {0x2060, 0x2064},
    {0x2066, 0x2069},
    {0xFEFF, 0xFEFF},
}};

constexpr bool IsInvisible(char32_t code) {
  for (const CodePointRange& range : kInvisible)
    if (code >= range.first && code <= range.last) return true;
  return false;
}
static_assert(IsInvisible(0x00) && IsInvisible(0x1F) && IsInvisible(0x85) && IsInvisible(0x202E));
static_assert(!IsInvisible(' ') && !IsInvisible(0xA0) && !IsInvisible(0x20AC));

// The code point that starts at text[pos], and pos moved past it; a byte that
// does not start a well-formed sequence (overlong forms and surrogates
// included) gives U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (text.size() - pos < length) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return code;
}

void AppendCodePointName(std::string& out, char32_t code) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "U+";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
}

// The five characters that can end text or an attribute, as references; the
// apostrophe too, so the result is also safe between single quotes.
bool AppendMarkup(std::string& out, char32_t code) {
  switch (code) {
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '"': out += "&quot;"; return true;
    case '\'': out += "&#39;"; return true;
    default: return false;
  }
}

// A character that stands as it is: a well-formed sequence is its own
// UTF-8, and anything else became U+FFFD.
void AppendCharacter(std::string& out, std::string_view utf8, size_t start, size_t end, char32_t code) {
  if (code == kReplacement) {
    out += kReplacementUtf8;
  } else {
    out.append(utf8, start, end - start);
  }
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    const size_t start = pos;
    const char32_t code = NextCodePoint(utf8, pos);
    if (AppendMarkup(out, code)) continue;
    if (IsInvisible(code)) {
      out += "<span class=\"ctl\">";
      AppendCodePointName(out, code);
      out += "</span>";
      continue;
    }
    AppendCharacter(out, utf8, start, pos, code);
  }
}

void AppendHtmlAttribute(std::string& out, std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    const size_t start = pos;
    const char32_t code = NextCodePoint(utf8, pos);
    if (AppendMarkup(out, code)) continue;
    if (IsInvisible(code)) {
      out += kReplacementUtf8;
      continue;
    }
    AppendCharacter(out, utf8, start, pos, code);
  }
}

void AppendCssString(std::string& out, std::string_view utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t pos = 0; pos < utf8.size();) {
    const size_t start = pos;
    char32_t code = NextCodePoint(utf8, pos);
    const bool plain = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                       (code >= '0' && code <= '9') || code == ' ' || code == '.' || code == ',' ||
                       code == '-' || code == ':' || code == '#';
    if (plain) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    if (code >= 0x80 && code != kReplacement && !IsInvisible(code)) {
      out.append(utf8, start, pos - start);
      continue;
    }
    if (IsInvisible(code)) code = kReplacement;
    // A hex escape ends at its sixth digit, so no following character can
    // extend it.
    out += '\\';
    for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
  }
  out += '"';
}

}  // namespace lx::cli
