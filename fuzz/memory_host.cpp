#include "memory_host.h"

#include <cmath>
#include <cstring>

namespace lx::fuzz {
namespace {

// The host functions take no context argument, so their state is global; one
// fuzz input runs at a time.
struct HostState {
  uint64_t random = 0;
  uint8_t refusalRate = 0;
  bool formCurrent = false;
};
HostState host;

// splitmix64: a full-period generator, the same sequence on every platform.
uint64_t NextRandom() {
  uint64_t z = (host.random += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool Refuse() { return (NextRandom() & 0xFF) < host.refusalRate; }

// Target copies travel as unsigned 16-bit numbers in a 32-bit argument.
constexpr int32_t kMaxTargetCopy = 0xFFFF;

void CheckWrite(int32_t copy) {
  if (copy < 0 || copy > kMaxTargetCopy) __builtin_trap();
  if (!host.formCurrent) __builtin_trap();
}

extern "C" {

// A refused begin leaves no form current: a write after it is a fault, even
// when an earlier form was left open by a failed converter.
int32_t Begin() {
  host.formCurrent = !Refuse();
  return host.formCurrent ? 1 : 0;
}

int32_t BeginForm(int32_t /*form*/, int32_t /*variant*/) { return Begin(); }

int32_t BeginChildForm(int32_t /*childForm*/, int32_t /*parentForm*/, int32_t /*parentCopy*/) {
  return Begin();
}

int32_t EndForm() {
  if (!host.formCurrent) __builtin_trap();
  if (Refuse()) return 0;
  host.formCurrent = false;
  return 1;
}

int32_t WriteNum(double value, int32_t /*line*/, int32_t copy) {
  CheckWrite(copy);
  // Amounts are 32-bit integers over a fixed divisor: always finite.
  if (std::isnan(value)) __builtin_trap();
  return Refuse() ? 0 : 1;
}

int32_t WriteStr(const char* text, int32_t /*line*/, int32_t copy) {
  CheckWrite(copy);
  if (text == nullptr) __builtin_trap();
  (void)std::strlen(text);
  return Refuse() ? 0 : 1;
}

}  // extern "C"

}  // namespace

void ResetMemoryHost(uint8_t refusalRate, uint64_t seed) {
  host = HostState{};
  host.random = seed;
  host.refusalRate = refusalRate;
}

FormFunctions MemoryHostFunctions() {
  return {BeginForm, BeginChildForm, EndForm, WriteNum, WriteStr};
}

}  // namespace lx::fuzz
