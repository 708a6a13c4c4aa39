// Byte strings (form codes, field names, texts) as text. In JSON each byte is
// the code point of the same number, 0 to 255, so any bytes travel in valid
// UTF-8 and plain ASCII reads as itself. For people, bytes are shown as the
// Windows-1252 characters the host reads them as.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

// Each byte as the UTF-8 encoding of the code point of its value.
std::string BytesToUtf8(std::string_view bytes);
// The reverse; nullopt when the text is not valid UTF-8 or holds a code point
// above 255.
std::optional<std::string> Utf8ToBytes(std::string_view utf8);
// Windows-1252 characters in UTF-8; control bytes and the five bytes the code
// page leaves undefined as \xNN, and a backslash as \\.
std::string BytesForDisplay(std::string_view bytes);

}  // namespace lx::cli
