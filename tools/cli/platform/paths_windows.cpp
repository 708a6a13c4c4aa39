#include "paths.h"

#include <windows.h>

#include <cctype>

#include <algorithm>

#include "path_text.h"
#include "platform/file_name.h"
#include "wide_text_windows.h"

namespace lx::cli {

namespace {

// Past this many characters a path is given to the system in its "\\?\"
// form, which no length limit applies to: MAX_PATH less the 12 characters
// that a folder's name must leave for an 8.3 file name within it.
constexpr size_t kLongPath = MAX_PATH - 12;

bool IsWideSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// A path as given reaches every file up to MAX_PATH characters, and only
// those (where long paths are not enabled for the program): a longer one is
// made whole and given in the "\\?\" form, which the system takes as it
// stands, so that its separators must be backslashes and its "." and ".."
// parts must be gone, both of which GetFullPathNameW sees to.
NativePath ToNativePath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  const bool systemForm = wide.size() >= 4 && IsWideSeparator(wide[0]) && IsWideSeparator(wide[1]) &&
                          (wide[2] == L'?' || wide[2] == L'.') && IsWideSeparator(wide[3]);
  if (wide.empty() || systemForm) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0 || size - 1 < kLongPath) return wide;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return wide;
  full.resize(written);
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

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

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the root ends: "//server/share/" (or "//?/C:/"), "C:/", "C:", "/".
size_t RootSize(const std::string& path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  const bool drive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  if (drive) return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::string ComparedPathText(const std::string& path) { return NameKey(Slashed(path)); }

std::string NormalPathText(const std::string& path) {
  const std::string slashed = Slashed(path);
  const size_t root = RootSize(slashed);
  std::string start = slashed.substr(0, root);
  // "//server/share" and "//server/share/" are one root.
  if (start.size() > 2 && start.starts_with("//") && start.back() != '/') start.push_back('/');
  return JoinedParts(start, std::string_view(slashed).substr(root));
}

bool IsAbsolutePath(const std::string& path) {
  const std::string slashed = Slashed(path);
  if (slashed.starts_with("//")) return true;
  return slashed.size() >= 3 && slashed[1] == ':' && slashed[2] == '/';
}

bool IsRelativePath(const std::string& path) { return RootSize(Slashed(path)) == 0; }

std::string AbsolutePathText(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path.empty() ? std::string(".") : path);
  // Drive-relative and rooted-without-drive forms too, as the system reads them.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return NormalPathText(path);
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return NormalPathText(path);
  full.resize(written);
  return NormalPathText(Utf8FromWide(full));
}

// GetFullPathNameW takes the "." and ".." parts away; std::filesystem's
// lexically_normal would also merge a share's leading separators.
std::string FullPathText(const std::string& path) { return ShownPath(AbsolutePathText(path)); }

std::string ShownPath(const std::string& path) {
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

std::string UnopenableNameReason(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return {};
  if (name.back() == '.') return "its name ends in a dot, which Windows programs drop when they open it";
  if (name.back() == ' ') return "its name ends in a space, which Windows programs drop when they open it";
  return {};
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

namespace {

// Whether a host's 8-bit file functions can be given the name: the library's
// own rule for the names it passes to lxOpen.
bool CodePageHolds(const std::wstring& name) {
  std::string storage;
  const char* text = nullptr;
  return lx::FileName(name.c_str()).ForHost(storage, text);
}

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return {};
  full.resize(n);
  return full;
}

std::wstring ShortPathOf(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring shortPath(size, L'\0');
  const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), size);
  if (n == 0 || n >= size) return {};
  shortPath.resize(n);
  return shortPath;
}

}  // namespace

std::optional<HostOutputName> HostOutputNameFor(const std::string& path, std::string& reason) {
  const std::wstring wide = WideFromUtf8(path);
  if (CodePageHolds(wide)) return HostOutputName{path, false};
  const size_t leaf = LeafStart(path);
  std::wstring folder = FullPathOf(leaf == 0 ? std::wstring(L".") : WideFromUtf8(path.substr(0, leaf)));
  const std::wstring shortFolder = folder.empty() ? std::wstring() : ShortPathOf(folder);
  if (shortFolder.empty() || !CodePageHolds(shortFolder)) {
    reason = "the form-writing library takes names in the system's code page (" +
             std::to_string(GetACP()) + "), which cannot hold the name of the folder " +
             (leaf == 0 ? std::string(".") : path.substr(0, leaf)) +
             ", and the folder has no short name that it holds: choose an output folder with such a name";
    return std::nullopt;
  }
  // A name of this process's own in the output's folder, so that the move
  // onto the output stays within one folder.
  static unsigned made = 0;
  std::wstring name = shortFolder;
  if (name.back() != L'\\' && name.back() != L'/') name += L'\\';
  name += L"lximport-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made) + L".json";
  return HostOutputName{Utf8FromWide(name), true};
}

bool MoveOntoOutput(const HostOutputName& name, const std::string& path, std::string& reason) {
  if (!name.moved) return true;
  if (MoveFileExW(WideFromUtf8(name.path).c_str(), WideFromUtf8(path).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  reason = SystemMessage(GetLastError());
  DeleteFileW(WideFromUtf8(name.path).c_str());
  return false;
}

}  // namespace lx::cli
