/*
 * A host library's definition that differs from <lximport/lxhost.h> in one
 * way, chosen by LX_MISMATCH; compiled as C and as C++, each must be refused.
 * LX_MISMATCH 0 is the control, defined as the header declares it, which must
 * compile with the same flags.
 */
#include <lximport/lxhost.h>

#ifdef __cplusplus
extern "C" {
#endif

#if LX_MISMATCH == 0
int32_t lxWriteNum(double value, int32_t line, int32_t copy) { return value > 0 && line > copy; }
#elif LX_MISMATCH == 1  /* the return type */
int64_t lxClose(void) { return 1; }
#elif LX_MISMATCH == 2  /* an argument's type */
int32_t lxWriteNum(float value, int32_t line, int32_t copy) { return value > 0 && line > copy; }
#elif LX_MISMATCH == 3  /* a text that is not const */
int32_t lxWriteStr(char* text, int32_t line, int32_t copy) { return text != 0 && line > copy; }
#elif LX_MISMATCH == 4  /* an argument too few */
int32_t lxBeginChildForm(int32_t childForm, int32_t parentForm) { return childForm > parentForm; }
#elif LX_MISMATCH == 5  /* the callee-cleans convention of 32-bit Windows */
int32_t __stdcall lxOpen(const char* path) { return path != 0; }
#endif

#ifdef __cplusplus
}
#endif
