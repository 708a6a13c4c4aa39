// The entry point's two openings of a return file, made as one. The first,
// with the empty password, only tells whether the file is protected (an
// unprotected file opens with it, and must not be given a password); the
// second, with the given password, is the one whose body is converted. Both
// read the same file, so it is opened and read once, and each key schedule
// is made only where its result decides something.
#pragma once

#include <string_view>

#include "returnfile/return_file.h"

namespace lx {

struct ConversionOpening {
  // OpenReturnFile's result with the empty password, as a flag. Not found
  // when it cannot change the outcome: for a protected file whose body the
  // given password does not open (either way the password is refused).
  bool emptyPasswordOpens = false;
  // OpenReturnFile's result and wrong-password flag with the given password;
  // not made (0) when emptyPasswordOpens refuses a non-empty password.
  int opened = 0;
  bool wrongPassword = false;
};

// The two openings; the body of the second is left in `file` (released by the
// caller), swappedMagic is set as that opening sets it.
ConversionOpening OpenForConversion(ReturnFile& file, FileName path, std::string_view password,
                                    bool* swappedMagic);

}  // namespace lx
