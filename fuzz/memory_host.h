// An in-memory stand-in for the host's form-writing library, for the
// whole-conversion fuzz target: plain functions that store nothing, check
// what the conversion passes them, and refuse calls at random.
//
// The checks are the host's side of the contract: a text is a readable,
// zero-terminated string; a target copy is an unsigned 16-bit number; a
// write or an end comes while a form is current. A violation traps, so that
// the fuzzer reports it like a crash.
#pragma once

#include <cstdint>

#include "target/target_api.h"

namespace lx::fuzz {

// Starts a conversion's calls: each later call is refused with probability
// refusalRate / 256, drawn from a generator seeded with seed.
void ResetMemoryHost(uint8_t refusalRate, uint64_t seed);
FormFunctions MemoryHostFunctions();

}  // namespace lx::fuzz
