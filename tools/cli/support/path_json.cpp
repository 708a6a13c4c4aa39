/*
 * Checks and repairs UTF-8, and carries arbitrary bytes as base64 text. IsUtf8 and LossyUtf8 both
 * walk the input with SequenceAt, whose sign tells valid from invalid and whose size says how far
 * to move, so the two agree on what counts as valid. Base64 and FromBase64 share one alphabet and
 * undo each other.
 */
#include "path_json.h"

#include <cstdint>

namespace lx::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(kAlphabet.size() == 64);

// The length of the valid UTF-8 sequence at the front of bytes, or, as a
// negative number, that of the maximal invalid part to replace (at least 1).
int SequenceAt(std::string_view bytes) {
  // Callers must pass at least one byte, as the lead byte is read unchecked.
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return 1;
  int length = 0;
  uint8_t low = 0x80;  // the bounds of the first continuation byte
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<size_t>(i) >= bytes.size()) return -i;
    const auto next = static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    // Only the first continuation byte has narrowed bounds. The offending byte is not counted in
    // the invalid part: E2 82 41 returns -2, so the caller replaces two bytes with one U+FFFD and
    // then reads 41 as a letter.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return -i;
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const int length = SequenceAt(bytes);
    if (length < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(length));
  }
  return true;
}

std::string LossyUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int length = SequenceAt(bytes);
    if (length > 0) {
      out.append(bytes.substr(0, static_cast<size_t>(length)));
    } else {
      out.append(kReplacement);
    }
    // SequenceAt does not return 0, so each pass removes at least one byte and the loop ends.
    bytes.remove_prefix(static_cast<size_t>(length > 0 ? length : -length));
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes need 6 / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Three bytes form 24 bits, cut into four 6-bit indexes; missing bytes count as zero bits and
    // their characters become "=". The single byte 4D gives indexes 19 and 16, hence "TQ==".
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(kAlphabet[group >> 18 & 63]);
    out.push_back(kAlphabet[group >> 12 & 63]);
    out.push_back(left > 1 ? kAlphabet[group >> 6 & 63] : '=');
    out.push_back(left > 2 ? kAlphabet[group & 63] : '=');
  }
  return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    size_t padding = 0;  // only the last group is padded
    // A "=" anywhere else is looked up in the alphabet, not found, and makes the whole text fail.
    // Empty text decodes to an empty string.
    if (i + 4 == text.size() && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (size_t j = 0; j < 4; ++j) {
      group <<= 6;
      // The shift above still happens for padded places, so the real bits land where the pushes
      // below expect them: "TQ==" makes group 0x4D0000 and yields the one byte 4D.
      if (j >= 4 - padding) continue;
      const size_t value = kAlphabet.find(text[i + j]);
      if (value == std::string_view::npos) return std::nullopt;
      group |= static_cast<uint32_t>(value);
    }
    out.push_back(static_cast<char>(group >> 16));
    if (padding < 2) out.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
  }
  return out;
}

}  // namespace lx::cli
