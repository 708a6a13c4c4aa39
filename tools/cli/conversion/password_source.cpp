/*
 * Picks one source and fills the caller's secret from it: a named file wins over the standard
 * input, and the terminal is asked only when neither is set. The secret is cleared first and again
 * after a failed read, so a partly read password is not left in it. The source's own reason
 * follows the words that name the source in error.
 */
#include "password_source.h"

#include "base/secure_wipe.h"
#include "byte_stream.h"
#include "terminal.h"
#include "terminal_prompt.h"

namespace lx::cli {
namespace {

// Reads the whole stream straight into the secret's buffer: no stdio
// buffer keeps a copy behind.
bool ReadAll(const ByteStream& stream, SecretText& secret, std::string& error) {
  for (;;) {
    // With no room left, a one-byte probe tells an exact fit from a longer input: a count of zero
    // means the input ended right at the limit. A line end takes room too, since it is stripped
    // only after reading.
    if (secret.room() == 0) {
      char probe = 0;
      std::string ignored;
      const ptrdiff_t more = stream.ReadSome(&probe, 1, ignored);
      if (more == 0) return true;
      SecureWipe(&probe, sizeof probe);
      error = "the password is longer than " + std::to_string(SecretText::kMaxBytes) + " bytes";
      return false;
    }
    const ptrdiff_t n = stream.ReadSome(secret.end(), secret.room(), error);
    if (n == 0) return true;
    if (n < 0) return false;
    // A pipe may give 5 bytes and then 3: growing moves end(), so the second read lands behind the
    // first.
    secret.Grow(static_cast<size_t>(n));
  }
}

}  // namespace

PasswordOutcome ObtainPassword(const PasswordOptions& options, bool askIfNone,
                               std::string_view prompt, SecretText& secret, std::string& error) {
  secret.Clear();
  if (options.file) {
    std::string why;
    const ByteStream file = ByteStream::OpenForReading(*options.file, why);
    if (!file.valid()) {
      error = "cannot read the password file " + *options.file + ": " + why;
      return PasswordOutcome::kFailed;
    }
    if (!ReadAll(file, secret, why)) {
      secret.Clear();
      error = "cannot read the password file " + *options.file + ": " + why;
      return PasswordOutcome::kFailed;
    }
    secret.StripLineEnd();
    return PasswordOutcome::kGiven;
  }
  if (options.fromStdin) {
    std::string why;
    if (!ReadAll(ByteStream::StandardInput(), secret, why)) {
      secret.Clear();
      error = "cannot read the password from the standard input: " + why;
      return PasswordOutcome::kFailed;
    }
    secret.StripLineEnd();
    return PasswordOutcome::kGiven;
  }
  if (!askIfNone || !StandardInputIsTerminal()) return PasswordOutcome::kNone;
  std::string why;
  if (!PromptWithoutEcho(prompt, secret, why)) {
    error = "cannot ask for the password: " + why;
    return PasswordOutcome::kFailed;
  }
  return PasswordOutcome::kGiven;
}

}  // namespace lx::cli
