/*
 * lxform: the project's reference form-writing library, a stand-in for the
 * host application's own. It exports the seven functions a conversion writes
 * its output return through, with the C calling convention, keeps the return
 * in memory and writes it at lxClose as one JSON document (format in the
 * README) to the path given to lxOpen. Every function returns 1 for success
 * and 0 for a refusal.
 */
#ifndef LXFORM_LXFORM_H
#define LXFORM_LXFORM_H

#include <stdint.h>

#if defined(_WIN32)
#define LXFORM_API __declspec(dllexport)
#else
#define LXFORM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a new output return to be written to path. 0 when a return is already
   open or the path cannot be written (missing folder, no permission, a
   folder's own name). */
LXFORM_API int32_t lxOpen(const char* path);
/* Writes the open return and closes it; 0 when none is open or the file could
   not be written (the path then keeps whatever it held before). */
LXFORM_API int32_t lxClose(void);
/* Begins an instance of a top-level form. A form still current is left as it
   is, marked as not ended. */
LXFORM_API int32_t lxBeginForm(int32_t form, int32_t variant);
/* Begins an instance of a child form attached to a parent form's copy. */
LXFORM_API int32_t lxBeginChildForm(int32_t childForm, int32_t parentForm, int32_t parentCopy);
/* Ends the current form instance; 0 when there is none. */
LXFORM_API int32_t lxEndForm(void);
/* Writes a number or a text (8-bit, Windows-1252) to a line of the current
   form instance; 0 when there is none, or for a null text. */
LXFORM_API int32_t lxWriteNum(double value, int32_t line, int32_t copy);
LXFORM_API int32_t lxWriteStr(const char* text, int32_t line, int32_t copy);

#ifdef __cplusplus
}
#endif

#endif /* LXFORM_LXFORM_H */
