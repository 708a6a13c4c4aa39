// A form-writing library that shows what a host's own library sees of the
// process: it writes, at lxClose, to the path lxOpen was given (opened with
// the 8-bit functions, as a host's library opens it), the process's ANSI code
// page and every text it was given that is not plain ASCII, decoded through
// that code page, in UTF-8:
//   ACP=1252
//   text=José
#include <windows.h>

#include <cstdio>
#include <string>

#define LXHOST_EXPORT __declspec(dllexport)
#include <lximport/lxhost.h>

namespace {

std::string outputPath;
std::string record;

std::string Utf8FromCodePage(const char* text) {
  const int wideSize = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (wideSize <= 0) return "?";
  std::wstring wide(static_cast<size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), wideSize);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "?";
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

}  // namespace

int32_t LXHOST_CALL lxOpen(const char* path) {
  if (path == nullptr) return 0;
  outputPath = path;
  record = "ACP=" + std::to_string(GetACP()) + "\n";
  return 1;
}

int32_t LXHOST_CALL lxClose() {
  std::FILE* file = std::fopen(outputPath.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
  return std::fclose(file) == 0 && written ? 1 : 0;
}

int32_t LXHOST_CALL lxBeginForm(int32_t, int32_t) { return 1; }
int32_t LXHOST_CALL lxBeginChildForm(int32_t, int32_t, int32_t) { return 1; }
int32_t LXHOST_CALL lxEndForm() { return 1; }
int32_t LXHOST_CALL lxWriteNum(double, int32_t, int32_t) { return 1; }

int32_t LXHOST_CALL lxWriteStr(const char* text, int32_t, int32_t) {
  if (text == nullptr) return 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) {
      record += "text=" + Utf8FromCodePage(text) + "\n";
      break;
    }
  }
  return 1;
}
