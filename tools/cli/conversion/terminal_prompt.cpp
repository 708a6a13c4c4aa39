#include "terminal_prompt.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lx::cli {
namespace {

// The terminal's settings while echo is off, for the signal handler that puts
// them back when the prompt is interrupted.
int gTerminal = -1;
termios gSaved{};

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
    gTerminal = terminal;
    for (const int s : kRestoredSignals) previous_[Index(s)] = ::signal(s, RestoreAndReraise);
    on_ = tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (gTerminal < 0) return;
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

}  // namespace

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool PromptWithoutEcho(std::string_view prompt, SecretText& secret, std::string& error) {
  secret.Clear();
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    error = std::string("cannot open the terminal: ") + std::strerror(errno);
    return false;
  }
  bool done = false;
  {
    EchoOff echoOff(terminal);
    if (!echoOff.on()) {
      error = "cannot turn off the terminal's echo";
    } else {
      WriteAll(terminal, prompt);
      // One byte at a time, so that nothing after the line end is consumed.
      while (!done) {
        if (secret.room() == 0) {
          error = "the password is longer than " + std::to_string(SecretText::kMaxBytes) + " bytes";
          break;
        }
        const ssize_t n = ::read(terminal, secret.end(), 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          error = "the terminal closed before the password was complete";
          break;
        }
        done = *secret.end() == '\n';
        secret.Grow(1);
      }
      WriteAll(terminal, "\n");
    }
  }
  ::close(terminal);
  if (!done) {
    secret.Clear();
    return false;
  }
  secret.StripLineEnd();
  return true;
}

}  // namespace lx::cli
