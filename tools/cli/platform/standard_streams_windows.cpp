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

namespace {

// Whether a standard stream is a console: _isatty says yes for NUL too, and
// only a console has a console mode. Asked once for each handle a stream
// has, as a batch writes a line for every return and each question is a
// round trip to the Wine server; the answer goes with the handle when the
// stream is given another.
bool IsConsole(int descriptor, HANDLE handle) {
  struct Known {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;
  };
  static Known known[3];
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (descriptor < 0 || descriptor > 2) return GetConsoleMode(handle, &mode) != 0;
  Known& stream = known[descriptor];
  if (stream.handle != handle) stream = {handle, GetConsoleMode(handle, &mode) != 0};
  return stream.console;
}

}  // namespace

bool WriteWhole(std::FILE* stream, std::string_view text) {
  const int descriptor = _fileno(stream);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (IsConsole(descriptor, handle)) {
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
           written == wide.size();
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace lx::cli
