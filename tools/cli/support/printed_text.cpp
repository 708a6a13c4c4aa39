#include "printed_text.h"

#include <cstdarg>
#include <string>

#include "standard_streams.h"

namespace lx::cli {

bool Print(std::FILE* to, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  // Most lines fit here and are formatted once; a longer one is formatted
  // again into a buffer of its size.
  char line[512];
  const int size = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  bool ok = size >= 0;
  if (ok && static_cast<size_t>(size) < sizeof line) {
    ok = WriteWhole(to, std::string_view(line, static_cast<size_t>(size)));
  } else if (ok) {
    std::string text(static_cast<size_t>(size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    ok = WriteWhole(to, text);
  }
  va_end(again);
  return ok;
}

}  // namespace lx::cli
