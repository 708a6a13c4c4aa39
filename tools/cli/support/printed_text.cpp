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
  const int size = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return size >= 0 && WriteWhole(to, text);
}

bool PrintText(std::FILE* to, std::string_view text) { return WriteWhole(to, text); }

}  // namespace lx::cli
