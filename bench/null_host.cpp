// A host form-writing library that accepts every call and keeps nothing: the
// conversion benchmarks load it by path, so that they time our side alone.
#include <cstdint>

extern "C" {

int32_t lxOpen(const char* /*path*/) { return 1; }
int32_t lxClose() { return 1; }
int32_t lxBeginForm(int32_t /*form*/, int32_t /*variant*/) { return 1; }
int32_t lxBeginChildForm(int32_t /*child*/, int32_t /*parent*/, int32_t /*copy*/) { return 1; }
int32_t lxEndForm() { return 1; }
int32_t lxWriteNum(double /*value*/, int32_t /*line*/, int32_t /*copy*/) { return 1; }
int32_t lxWriteStr(const char* /*text*/, int32_t /*line*/, int32_t /*copy*/) { return 1; }

}  // extern "C"
