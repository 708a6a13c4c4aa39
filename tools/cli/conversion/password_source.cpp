#include "password_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/secure_wipe.h"
#include "terminal_prompt.h"

namespace lx::cli {
namespace {

// Reads the whole descriptor straight into the secret's buffer: no stdio
// buffer keeps a copy behind.
bool ReadAll(int fd, SecretText& secret, std::string& error) {
  for (;;) {
    if (secret.room() == 0) {
      char probe = 0;
      const ssize_t more = ::read(fd, &probe, 1);
      if (more == 0) return true;
      SecureWipe(&probe, sizeof probe);
      error = "the password is longer than " + std::to_string(SecretText::kMaxBytes) + " bytes";
      return false;
    }
    const ssize_t n = ::read(fd, secret.end(), secret.room());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    secret.Grow(static_cast<size_t>(n));
  }
}

}  // namespace

PasswordOutcome ObtainPassword(const PasswordOptions& options, bool askIfNone,
                               std::string_view prompt, SecretText& secret, std::string& error) {
  secret.Clear();
  if (options.file) {
    const int fd = ::open(options.file->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = "cannot read the password file " + *options.file + ": " + std::strerror(errno);
      return PasswordOutcome::kFailed;
    }
    std::string why;
    const bool ok = ReadAll(fd, secret, why);
    ::close(fd);
    if (!ok) {
      secret.Clear();
      error = "cannot read the password file " + *options.file + ": " + why;
      return PasswordOutcome::kFailed;
    }
    secret.StripLineEnd();
    return PasswordOutcome::kGiven;
  }
  if (options.fromStdin) {
    std::string why;
    if (!ReadAll(STDIN_FILENO, secret, why)) {
      secret.Clear();
      error = "cannot read the password from the standard input: " + why;
      return PasswordOutcome::kFailed;
    }
    secret.StripLineEnd();
    return PasswordOutcome::kGiven;
  }
  if (!askIfNone || !StdinIsTerminal()) return PasswordOutcome::kNone;
  std::string why;
  if (!PromptWithoutEcho(prompt, secret, why)) {
    error = "cannot ask for the password: " + why;
    return PasswordOutcome::kFailed;
  }
  return PasswordOutcome::kGiven;
}

}  // namespace lx::cli
