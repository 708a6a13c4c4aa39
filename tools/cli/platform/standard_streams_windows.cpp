/*
 * Makes arguments and output UTF-8 on Windows: arguments come from the UTF-16 command line, and
 * text goes out as UTF-16 to a console and as bytes elsewhere. SetUpStandardStreams has to run
 * before the first output.
 */
#include "standard_streams.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "wide_text_windows.h"

namespace lx::cli {

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // An empty list means that the command line could not be split.
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

void SetUpStandardStreams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

bool WriteWhole(std::FILE* stream, std::string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // _isatty says yes for NUL too: only a console has a console mode.
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // The console write bypasses the stream's buffer, so text waiting there must go out first to
    // keep the order.
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
           written == wide.size();
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace lx::cli
