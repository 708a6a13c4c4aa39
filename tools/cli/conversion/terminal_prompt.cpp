#include "terminal_prompt.h"

#include "terminal.h"

namespace lx::cli {

bool PromptWithoutEcho(std::string_view prompt, SecretText& secret, std::string& error) {
  secret.Clear();
  size_t length = 0;
  std::string why;
  const TerminalRead read = ReadLineWithoutEcho(prompt, secret.end(), secret.room(), length, why);
  secret.Grow(length);
  switch (read) {
    case TerminalRead::kLine:
      return true;
    case TerminalRead::kFull:
      error = "the password is longer than " + std::to_string(SecretText::kMaxBytes) + " bytes";
      break;
    case TerminalRead::kClosed:
      error = "no password was typed";
      break;
    case TerminalRead::kFailed:
      error = "cannot ask for the password: " + why;
      break;
  }
  secret.Clear();
  return false;
}

}  // namespace lx::cli
