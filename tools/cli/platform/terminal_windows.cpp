/*
 * Does the terminal's work through the console API: it tests handles by asking for their console
 * mode, reads a hidden line and turns control events into a flag. ReadLineWithoutEcho opens the
 * console by name, so redirected standard streams do not matter to it, and saves the input mode
 * before changing it. What is typed passes through two small local buffers, which are wiped, into
 * the caller's memory as UTF-8.
 */
#include "terminal.h"

#include <windows.h>

#include <cstring>

#include "base/secure_wipe.h"
#include "wide_text_windows.h"

namespace lx::cli {
namespace {

// The query fails for a file, a pipe or NUL, which have no console mode.
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

volatile std::sig_atomic_t* gStop = nullptr;

// The system calls this on a thread of its own. TRUE ends the handling of the event here; FALSE
// passes it to the next handler.
BOOL WINAPI RequestStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      *gStop = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

// A console handle opened for the prompt, closed when done.
class ConsoleHandle {
 public:
  explicit ConsoleHandle(const wchar_t* name)
      : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {}
  ConsoleHandle(const ConsoleHandle&) = delete;
  ConsoleHandle& operator=(const ConsoleHandle&) = delete;
  ~ConsoleHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

void WriteConsoleText(HANDLE console, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardErrorRedraws() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(error, &mode)) return false;
  // The progress line redraws itself with the terminal's escapes.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<size_t> StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) || info.dwSize.X <= 0) return std::nullopt;
  // The buffer's width, at which the console wraps a line.
  return static_cast<size_t>(info.dwSize.X);
}

TerminalRead ReadLineWithoutEcho(std::string_view prompt, char* into, size_t capacity, size_t& length,
                                 std::string& error) {
  length = 0;
  const ConsoleHandle input(L"CONIN$");
  const ConsoleHandle output(L"CONOUT$");
  DWORD saved = 0;
  if (!input.valid() || !output.valid() || !GetConsoleMode(input.get(), &saved)) {
    error = "cannot open the console: " + SystemMessage(GetLastError());
    return TerminalRead::kFailed;
  }
  // Line input holds characters back until Enter, so editing keys still work, and processed input
  // leaves Ctrl+C to the system instead of putting it in the line.
  if (!SetConsoleMode(input.get(), (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT)) {
    error = "cannot turn off the console's echo";
    return TerminalRead::kFailed;
  }
  WriteConsoleText(output.get(), prompt);
  // Stands when a read fails or gives nothing, since those cases just break out of the loop.
  TerminalRead outcome = TerminalRead::kClosed;
  // One character at a time, converted as it comes, so that nothing after
  // the line end is consumed and no wide copy of the whole line is left.
  wchar_t unit[2] = {};
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(input.get(), unit, 1, &got, nullptr) || got == 0) break;
    // Ctrl+Z first on the line is the console's end of input, as Ctrl-D is
    // a terminal's.
    if (length == 0 && unit[0] == 0x1A) break;
    DWORD units = 1;
    // A high surrogate cannot be converted alone, so its second half is read first: D83D DE00
    // becomes four bytes of UTF-8.
    if (unit[0] >= 0xD800 && unit[0] < 0xDC00) {
      if (!ReadConsoleW(input.get(), unit + 1, 1, &got, nullptr) || got == 0) break;
      units = 2;
    }
    char bytes[8];
    const int size = WideCharToMultiByte(CP_UTF8, 0, unit, static_cast<int>(units), bytes, sizeof bytes,
                                         nullptr, nullptr);
    if (size <= 0) continue;
    // A character goes in whole or not at all: with 1 byte left, a two-byte one gives kFull and
    // length stays as it was. length never passes capacity, so the subtraction cannot wrap.
    if (capacity - length < static_cast<size_t>(size)) {
      SecureWipe(bytes, sizeof bytes);
      outcome = TerminalRead::kFull;
      break;
    }
    std::memcpy(into + length, bytes, static_cast<size_t>(size));
    SecureWipe(bytes, sizeof bytes);
    length += static_cast<size_t>(size);
    // Enter arrives as "\r\n", so the "\r" is already stored by now: "ab" and Enter give length 4.
    if (unit[0] == L'\n') {
      outcome = TerminalRead::kLine;
      break;
    }
  }
  SecureWipe(unit, sizeof unit);
  // Once the mode is changed, the loop is left only by break, so each outcome comes through here.
  SetConsoleMode(input.get(), saved);
  WriteConsoleText(output.get(), "\r\n");
  return outcome;
}

void CatchInterrupts(volatile std::sig_atomic_t& stop) {
  // Stored before the handler is registered, since RequestStop writes through it unchecked.
  gStop = &stop;
  SetConsoleCtrlHandler(RequestStop, TRUE);
}

}  // namespace lx::cli
