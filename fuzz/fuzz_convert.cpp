// Fuzz target: the whole conversion in-process over a decrypted body, through
// RunConversion with the real form schedule and converters, writing to an
// in-memory host that refuses calls at random.
//
// Input: a selector byte (bit 0: the swapped-magic flag), the refusal rate
// (refusals per 256 calls), 4 bytes seeding the refusals, then the body. As
// in the entry point, a body whose head fails the check is not converted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/schedule.h"
#include "forms/form_schedule.h"
#include "fuzz_input.h"
#include "memory_host.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  lx::fuzz::FuzzInput input(data, size);
  const uint8_t selector = input.TakeByte();
  const uint8_t refusalRate = input.TakeByte();
  const uint32_t seed = input.TakeLong();
  const std::vector<uint8_t> body = input.Rest();
  if (body.size() > UINT32_MAX) return 0;

  lx::MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  lx::DataFlags flags;
  flags.swapped = (selector & 1) != 0;
  if (lx::CheckReturnHeader(reader, flags.order, flags.layout) != 1) return 0;

  lx::fuzz::ResetMemoryHost(refusalRate, seed);
  const int result = lx::RunConversion(reader, flags, lx::fuzz::MemoryHostFunctions(),
                                       lx::FormSchedule(), lx::SilentTrace());
  if (result != 0 && result != 1) __builtin_trap();  // RunConversion answers 1 or 0
  return 0;
}
