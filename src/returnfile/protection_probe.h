// The entry point's first opening of a return file, which only tells
// whether the file opens with the empty password, and so whether it is
// protected. Its answer is OpenReturnFile's result for the empty password,
// reached by doing only the work that decides it: the body is not read into
// memory, and for a protected file only its first block is decrypted.
#pragma once

namespace lx {

// 1 when the file would open with the empty password, 0 otherwise: a missing,
// unreadable or too short file, a wrong magic, a body too large to allocate,
// or a protected file whose first decrypted bytes are not those of a body.
int ProbeWithEmptyPassword(const char* path);

}  // namespace lx
