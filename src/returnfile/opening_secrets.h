// The secrets of one opening of a return file: the copy of the header (whose
// key block is the body key in the clear when the file is not protected), the
// two keyed cipher states and the decrypted key block; and the steps that the
// openings share. Every part that held a secret is wiped on every path before
// an opening returns; OpenReturnFile's overload takes their storage from the
// caller so that a test can see the wipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace lx {

struct OpeningSecrets {
  ReturnHeader header;
  CipherState bodyState;
  CipherState passwordState;
  uint8_t keyBlock[kKeyBlockSize];
};

// Closes the file and wipes the parts of the secrets that held one, when it
// goes out of scope: the header once the file is open, the body state once
// keyed, the password state and the decrypted key block once the password
// was used. Parts never written are left as they are: wiping them costs a
// small return's conversion more than its parsing of the header.
class OpeningGuard {
 public:
  OpeningGuard(ReturnFile& file, OpeningSecrets& secrets) : file_(file), secrets_(secrets) {}
  OpeningGuard(const OpeningGuard&) = delete;
  OpeningGuard& operator=(const OpeningGuard&) = delete;
  ~OpeningGuard();

  void HeaderHeld() { header_ = true; }
  void BodyKeyed() { body_ = true; }
  void PasswordKeyed() { password_ = true; }

 private:
  ReturnFile& file_;
  OpeningSecrets& secrets_;
  bool header_ = false;
  bool body_ = false;
  bool password_ = false;
};

// Opens the file at path, reads its header into secrets.header and allocates
// the body (its spare bytes zeroed); file.file is left at the body's start.
// 0 when the path is null, the file cannot be opened, it ends inside the
// header or right after it, its magic is unknown (swappedMagic, when given,
// is set as soon as the magic is known), its body is too large to address or
// cannot be allocated.
int StartOpening(ReturnFile& file, FileName path, OpeningGuard& guard, OpeningSecrets& secrets,
                 bool* swappedMagic);

// A protected file's body key: the password state keyed with the password,
// the header's key block decrypted under it, and the body state keyed with
// the result.
void KeyProtectedBody(OpeningSecrets& secrets, OpeningGuard& guard, std::string_view password,
                      bool swapped);

// Fills the body from the file and decrypts it in place as one chained run.
// When `firstBlock` is given (kCipherBlockSize bytes), it receives the body's
// first min(size, 8) bytes as stored, before their decryption. 0 when the
// file ends first.
int ReadDecrypted(std::FILE* in, std::span<uint8_t> body, const CipherState& state, CipherIv iv,
                  bool swapped, uint8_t* firstBlock = nullptr);

// Whether decrypted bytes begin as every body does.
bool BeginsAsBody(std::span<const uint8_t> bytes);

// OpenReturnFile with the secrets kept in `secrets`; every part of them that
// held a secret reads all zero when the call returns.
int OpenReturnFile(ReturnFile& file, FileName path, std::string_view password,
                   bool* wrongPassword, bool* swappedMagic, OpeningSecrets& secrets);

}  // namespace lx
