/*
 * Reads one line straight into the secret's own buffer and turns the terminal's result into
 * success or a reason.
 */
#include "terminal_prompt.h"

#include "terminal.h"

namespace lx::cli {

bool PromptWithoutEcho(std::string_view prompt, SecretText& secret, std::string& error) {
  secret.Clear();
  size_t length = 0;
  const TerminalRead read = ReadLineWithoutEcho(prompt, secret.end(), secret.room(), length, error);
  // Comes before the result is judged, so that StripLineEnd and Clear work on the bytes just read,
  // a partial line's too.
  secret.Grow(length);
  switch (read) {
    case TerminalRead::kLine:
      secret.StripLineEnd();
      return true;
    case TerminalRead::kFull:
      error = "the password is longer than " + std::to_string(SecretText::kMaxBytes) + " bytes";
      break;
    case TerminalRead::kClosed:
      error = "the terminal closed before the password was complete";
      break;
    case TerminalRead::kFailed:
      break;
  }
  secret.Clear();
  return false;
}

}  // namespace lx::cli
