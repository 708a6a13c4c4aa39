/*
 * Supplies a table of host callbacks that ignore their arguments and return 1, so the conversion's
 * calls all succeed without storing anything.
 */
#include "quiet_host.h"

namespace lx::bounds {
namespace {

extern "C" {
int32_t Begin(int32_t, int32_t) { return 1; }
int32_t BeginChild(int32_t, int32_t, int32_t) { return 1; }
int32_t End() { return 1; }
int32_t WriteNum(double, int32_t, int32_t) { return 1; }
int32_t WriteStr(const char*, int32_t, int32_t) { return 1; }
}

}  // namespace

FormFunctions QuietHost() { return {Begin, BeginChild, End, WriteNum, WriteStr}; }

}  // namespace lx::bounds
