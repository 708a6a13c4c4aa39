// What the two openings would do, from one reading of the file. They differ
// only in the password, so they share every step up to the keying: both fail
// alike on a file that cannot be opened, read to its end or allocated. Past
// that, an unprotected file opens with either password (its body key is in
// the header), and a protected one with the empty password only if the first
// block it decrypts to begins as a body must: chaining decrypts each block
// from its own ciphertext and the one before, so that block decides.
#include "returnfile/conversion_opening.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "returnfile/cipher.h"
#include "returnfile/opening_secrets.h"

namespace lx {

namespace {

// Whether the empty password's body key decrypts the first stored block to a
// body's start. Reuses the secrets' states, which the body no longer needs.
bool EmptyPasswordOpens(OpeningSecrets& secrets, OpeningGuard& guard, uint8_t* firstBlock,
                        std::size_t firstSize, bool swapped) {
  KeyProtectedBody(secrets, guard, {}, swapped);
  const std::span<uint8_t> head(firstBlock, firstSize);
  DecryptChained(secrets.bodyState, head, secrets.header.iv(), swapped);
  return BeginsAsBody(head);
}

}  // namespace

ConversionOpening OpenForConversion(ReturnFile& file, FileName path, std::string_view password,
                                    bool* swappedMagic) {
  ConversionOpening out;
  if (swappedMagic != nullptr) *swappedMagic = false;
  OpeningSecrets secrets;
  OpeningGuard guard(file, secrets);
  CloseReturnFile(file);
  ReleaseReturnFile(file);
  bool swapped = false;
  const int started = StartOpening(file, path, guard, secrets, &swapped);
  if (swappedMagic != nullptr) *swappedMagic = swapped;
  if (!started) return out;

  const ReturnHeader& header = secrets.header;
  const std::span<uint8_t> body(file.body.get(), file.size);
  if (!header.isProtected()) {
    if (!password.empty()) {
      // The password will be refused; only whether the file reads to its end
      // is left to find, and the body is not decrypted.
      out.emptyPasswordOpens = std::fread(body.data(), 1, body.size(), file.file) == body.size();
      return out;
    }
    guard.BodyKeyed();
    KeyCipher(secrets.bodyState, header.keyBlock().data(), kKeyBlockSize, swapped);
    out.opened = ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped);
    out.emptyPasswordOpens = out.opened != 0;
    return out;
  }

  uint8_t firstBlock[kCipherBlockSize] = {};
  KeyProtectedBody(secrets, guard, password, swapped);
  if (!ReadDecrypted(file.file, body, secrets.bodyState, header.iv(), swapped, firstBlock))
    return out;
  out.opened = BeginsAsBody(body) ? 1 : 0;
  out.wrongPassword = out.opened == 0;
  if (password.empty()) {
    out.emptyPasswordOpens = out.opened != 0;
  } else if (out.opened != 0) {
    out.emptyPasswordOpens = EmptyPasswordOpens(
        secrets, guard, firstBlock, std::min<std::size_t>(body.size(), kCipherBlockSize), swapped);
  }
  return out;
}

}  // namespace lx
