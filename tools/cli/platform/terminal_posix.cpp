/*
 * Asks the system about the terminal, reads a hidden line from it and turns signals into a flag.
 * ReadLineWithoutEcho holds an EchoOff while it prompts and reads; the saved settings and the
 * descriptor sit in file-level variables, where the signal handler can reach them, so one prompt
 * at a time can use them. The handlers of CatchInterrupts just set the caller's flag, and an
 * EchoOff displaces them for SIGINT and SIGTERM until it is destroyed.
 */
#include "terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace lx::cli {
namespace {

// The terminal's settings while echo is off, for the signal handler that puts
// them back when the prompt is interrupted.
int gTerminal = -1;
termios gSaved{};

// Puts the settings back, then raises the same signal under its default action, so that the
// process still ends by it.
extern "C" void RestoreAndReraise(int signal) {
  if (gTerminal >= 0) tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class EchoOff {
 public:
  explicit EchoOff(int terminal) {
    if (tcgetattr(terminal, &gSaved) != 0) return;
    termios quiet = gSaved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
    // Set before the handlers go in, and those before echo goes off, so that an interrupt after
    // the change finds what to restore.
    gTerminal = terminal;
    for (const int s : kRestoredSignals) previous_[Index(s)] = ::signal(s, RestoreAndReraise);
    on_ = tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    // Still -1 when tcgetattr failed, in which case neither settings nor handlers were touched.
    if (gTerminal < 0) return;
    // TCSAFLUSH also discards typed input not yet read, such as the rest of a line that did not
    // fit.
    tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
    for (const int s : kRestoredSignals) ::signal(s, previous_[Index(s)]);
    gTerminal = -1;
  }
  bool on() const { return on_; }

 private:
  static size_t Index(int s) {
    for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
      if (kRestoredSignals[i] == s) return i;
    }
    return 0;
  }
  bool on_ = false;
  sighandler_t previous_[std::size(kRestoredSignals)] = {};
};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) text.remove_prefix(static_cast<size_t>(n));
  }
}

volatile std::sig_atomic_t* gStop = nullptr;

extern "C" void RequestStop(int) { *gStop = 1; }

}  // namespace

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<size_t> StandardErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool StandardErrorRedraws() {
  if (::isatty(STDERR_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

TerminalRead ReadLineWithoutEcho(std::string_view prompt, char* into, size_t capacity, size_t& length,
                                 std::string& error) {
  length = 0;
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    error = std::string("cannot open the terminal: ") + std::strerror(errno);
    return TerminalRead::kFailed;
  }
  TerminalRead outcome = TerminalRead::kFailed;
  {
    // The inner scope ends this object, and so restores the settings, before the descriptor is
    // closed.
    EchoOff echoOff(terminal);
    if (!echoOff.on()) {
      error = "cannot turn off the terminal's echo";
    } else {
      WriteAll(terminal, prompt);
      // One byte at a time, so that nothing after the line end is consumed.
      for (;;) {
        // Checked before reading: with a capacity of 4, "abc" and its line end fit, while "abcd"
        // gives kFull with length 4.
        if (length == capacity) {
          outcome = TerminalRead::kFull;
          break;
        }
        const ssize_t n = ::read(terminal, into + length, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          outcome = TerminalRead::kClosed;
          break;
        }
        if (into[length++] == '\n') {
          outcome = TerminalRead::kLine;
          break;
        }
      }
      WriteAll(terminal, "\n");
    }
  }
  ::close(terminal);
  return outcome;
}

void CatchInterrupts(volatile std::sig_atomic_t& stop) {
  // Set before the handlers are installed, since RequestStop writes through it unchecked; stop
  // must outlive them.
  gStop = &stop;
  // The flags stay zero, without SA_RESTART, so that a blocking wait returns with EINTR instead of
  // resuming.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace lx::cli
