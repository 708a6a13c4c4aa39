#include "return_json.h"

#include <charconv>
#include <cmath>

#include "windows1252.h"

namespace lxform {

namespace {

// The longest shortest-form text of a double, "-2.2250738585072014e-308",
// fits: the conversion below cannot run out of room.
constexpr std::size_t kNumberChars = 32;
static_assert(kNumberChars >= sizeof "-2.2250738585072014e-308");

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendInteger(std::string& out, int32_t value) { out += std::to_string(value); }

// Shortest text that reads back as the same double, from the C++ library's
// own conversion (never the C runtime's printf, which differs between
// platforms). JSON has no non-finite numbers: those become strings.
void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  char buffer[kNumberChars];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// A JSON string of the text, its Windows-1252 characters in UTF-8. The
// control characters below 0x20 are escaped as \u00XX, quote and backslash
// with a backslash; everything else stands as it is.
void AppendString(std::string& out, std::string_view text) {
  out.push_back('"');
  std::string utf8;
  AppendUtf8(utf8, text);
  for (const char ch : utf8) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

void AppendWrite(std::string& out, const LineWrite& write) {
  out += "{\"line\":";
  AppendInteger(out, write.line);
  out += ",\"copy\":";
  AppendInteger(out, write.copy);
  if (write.isText) {
    out += ",\"text\":";
    AppendString(out, write.text);
  } else {
    out += ",\"number\":";
    AppendNumber(out, write.number);
  }
  out.push_back('}');
}

void AppendForm(std::string& out, const FormInstance& instance) {
  out += "{\"form\":";
  AppendInteger(out, instance.form);
  if (instance.parent) {
    out += ",\"parent\":{\"form\":";
    AppendInteger(out, instance.parent->form);
    out += ",\"copy\":";
    AppendInteger(out, instance.parent->copy);
    out.push_back('}');
  } else {
    out += ",\"arg\":";
    AppendInteger(out, instance.arg);
  }
  out += instance.ended ? ",\"ended\":true" : ",\"ended\":false";
  out += ",\"writes\":[";
  bool first = true;
  for (const LineWrite& write : instance.writes) {
    if (!first) out.push_back(',');
    first = false;
    AppendWrite(out, write);
  }
  out += "]}";
}

}  // namespace

std::string ReturnJson(const OutputReturn& output) {
  // One form instance a line, so that two outputs compare readably with diff.
  std::string out = "{\"forms\":[";
  bool first = true;
  for (const FormInstance& instance : output.forms()) {
    out += first ? "\n" : ",\n";
    first = false;
    AppendForm(out, instance);
  }
  out += "\n]}\n";
  return out;
}

}  // namespace lxform
