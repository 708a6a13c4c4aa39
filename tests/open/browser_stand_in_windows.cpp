// Stands in for the browser that Windows opens .html pages with: appends the
// arguments it was given, as one JSON list of UTF-8 texts a line, to
// opened.jsonl beside itself.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (arguments == nullptr || length == 0 || length == MAX_PATH) return 2;
  std::wstring record(self, length);
  record.erase(record.find_last_of(L'\\') + 1);
  record += L"opened.jsonl";
  std::string line = "[";
  for (int i = 1; i < count; ++i) line += (i > 1 ? ", " : "") + JsonText(Utf8(arguments[i]));
  line += "]\n";
  LocalFree(arguments);
  FILE* file = _wfopen(record.c_str(), L"ab");
  if (file == nullptr) return 3;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written ? 0 : 4;
}
