/*
 * Fills a SecretText from one source and turns what was read into password bytes. ObtainPassword
 * takes the password file first, then the standard input, and only then the terminal. The first
 * two are read once through ReadAll, while Ask can prompt again after trying the typed password on
 * the return itself. Each source ends in AsPassword, so the same conversion applies wherever the
 * text came from.
 */
#include "password_source.h"

#include "base/secure_wipe.h"
#include "byte_stream.h"
#include "paths.h"
#include "returnfile/return_file.h"
#include "terminal.h"
#include "terminal_prompt.h"

namespace lx::cli {
namespace {

// Reads the whole stream straight into the secret's buffer: no stdio
// buffer keeps a copy behind.
bool ReadAll(const ByteStream& stream, SecretText& secret, std::string& error) {
  for (;;) {
    // A full buffer does not yet mean the password is too long: one more byte is asked for, and if
    // the stream ends there the password just fits. A byte that does arrive is part of the secret,
    // so it is wiped, and the password is refused rather than cut short.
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
    // The bytes already lie at end(); Grow counts them in, so the next read lands after them.
    secret.Grow(static_cast<size_t>(n));
  }
}

// The bytes a source gave, as the password's bytes; `source` begins the
// sentence that says why they cannot be.
PasswordOutcome AsPassword(SecretText& secret, const std::string& source, std::string& error) {
  std::string why;
  if (secret.MakePasswordBytes(why)) return PasswordOutcome::kGiven;
  error = source + " " + why;
  return PasswordOutcome::kFailed;
}

// The library's own answer: whether the return's body opens with the password.
bool WrongFor(const std::string& returnPath, std::string_view password) {
  ReturnFile file;
  bool wrong = false;
  bool swapped = false;
  // swapped is there only because the call takes it. A return that fails to open without setting
  // wrong counts as not wrong, which ends the prompting in Ask.
  OpenReturnFile(file, ToNativePath(returnPath).c_str(), password, &wrong, &swapped);
  ReleaseReturnFile(file);
  return wrong;
}

PasswordOutcome Ask(const std::string& returnPath, SecretText& secret, std::string& error) {
  const std::string prompt = "Password for " + returnPath + ": ";
  for (int attempt = 1;; ++attempt) {
    const std::string asked =
        attempt == 1 ? prompt
                     : "The password is wrong; try " + std::to_string(attempt) + " of " +
                           std::to_string(kPasswordTries) + ".\n" + prompt;
    if (!PromptWithoutEcho(asked, secret, error)) return PasswordOutcome::kFailed;
    const PasswordOutcome outcome = AsPassword(secret, "the password typed", error);
    // The order of the tests matters: text that cannot become password bytes ends the loop at
    // once, and the last attempt is returned without being tried. With three tries, wrong entries
    // one and two each bring a new prompt, and the third comes back as kGiven.
    if (outcome != PasswordOutcome::kGiven || attempt == kPasswordTries || !WrongFor(returnPath, secret.view())) {
      return outcome;
    }
  }
}

}  // namespace

PasswordOutcome ObtainPassword(const PasswordOptions& options, const std::string* protectedReturn,
                               SecretText& secret, std::string& error) {
  // ReadAll appends to what the secret holds, so it must start empty.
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
    return AsPassword(secret, "the password in " + *options.file, error);
  }
  if (options.fromStdin) {
    std::string why;
    if (!ReadAll(ByteStream::StandardInput(), secret, why)) {
      secret.Clear();
      error = "cannot read the password from the standard input: " + why;
      return PasswordOutcome::kFailed;
    }
    return AsPassword(secret, "the password on the standard input", error);
  }
  if (protectedReturn == nullptr || !StandardInputIsTerminal()) return PasswordOutcome::kNone;
  return Ask(*protectedReturn, secret, error);
}

}  // namespace lx::cli
