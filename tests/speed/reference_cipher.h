// The plain chaining decryption, one block after the other: the reference that
// the interleaved DecryptChained must match bit for bit.
#pragma once

#include <span>

#include "returnfile/cipher.h"

namespace lx::test {

void DecryptChainedPerBlock(const CipherState& state, std::span<uint8_t> data, CipherIv iv,
                            bool swapped);

}  // namespace lx::test
