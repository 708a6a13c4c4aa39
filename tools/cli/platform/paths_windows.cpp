/*
 * Converts between the tool's UTF-8 and the UTF-16 that Windows takes, both for native calls and
 * for std::filesystem. Name comparison and the executable's path go through the same conversions.
 */
#include "paths.h"

#include <windows.h>

#include "wide_text_windows.h"

namespace lx::cli {

NativePath ToNativePath(const std::string& path) { return WideFromUtf8(path); }
std::string FromNativePath(const NativePath& path) { return Utf8FromWide(path); }
std::filesystem::path FileSystemPath(const std::string& path) { return WideFromUtf8(path); }
std::string PathText(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }
std::string GenericPathText(const std::filesystem::path& path) { return Utf8FromWide(path.generic_wstring()); }

std::string NameKey(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  // LCMapStringEx rejects a length of zero, so an empty name is answered here.
  if (wide.empty()) return {};
  // The invariant upper case, as the file systems compare; KERNEL32's, so
  // that the program needs no USER32.
  std::wstring upper(wide.size(), L'\0');
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                 upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  // If the mapping fails the name serves as its own key, so only an exact match compares equal.
  if (size <= 0) return name;
  upper.resize(static_cast<size_t>(size));
  return Utf8FromWide(upper);
}

size_t LeafStart(const std::string& path) {
  // The separators are ASCII and cannot occur inside a longer UTF-8 character, so searching bytes
  // is enough: "C:a.json" gives 2.
  const size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::string RunningExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result that fills the buffer was cut off, so the buffer doubles from 260 until the path
    // fits; the attempt at 33280 is the last.
    if (n < buffer.size()) {
      buffer.resize(n);
      return FromNativePath(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace lx::cli
