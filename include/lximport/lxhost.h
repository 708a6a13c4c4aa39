/*
 * lxhost.h: the seven functions that a host's form-writing library exports
 * and lximport binds by name (GetProcAddress, dlsym) for each conversion.
 *
 * A host's library includes this header in the file that defines them, so
 * that the compiler checks every definition against the declaration here: a
 * different return type, argument type or calling convention is a compile
 * error, in C ("conflicting types") and in C++ (both declarations have C
 * linkage through the extern "C" below; define them inside extern "C" too,
 * which the plain export names need anyway).
 *
 * Each function uses the C calling convention (__cdecl on 32-bit Windows: the
 * caller removes the arguments) and returns a 32-bit integer, nonzero for
 * success and 0 for a refusal. Export them under these plain names, with a
 * .def file or by defining LXHOST_EXPORT as __declspec(dllexport) before
 * including this header.
 *
 * Calling order within one conversion: lxOpen; then any number of form
 * instances, each begun by lxBeginForm or lxBeginChildForm, written to and
 * ended by lxEndForm; then lxClose, once, whatever happened in between. A
 * form instance that a failed converter left without lxEndForm is followed by
 * the next lxBeginForm; the library must accept this. Texts are 8-bit
 * Windows-1252 and zero-terminated.
 */
#ifndef LXIMPORT_LXHOST_H
#define LXIMPORT_LXHOST_H

#include <stdint.h>

#if defined(_WIN32)
#define LXHOST_CALL __cdecl
#else
#define LXHOST_CALL
#endif

#ifndef LXHOST_EXPORT
#define LXHOST_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The functions as lximport binds them: pointers of these types. */
typedef int32_t(LXHOST_CALL* lxOpenFn)(const char* path);
typedef int32_t(LXHOST_CALL* lxCloseFn)(void);
typedef int32_t(LXHOST_CALL* lxBeginFormFn)(int32_t form, int32_t variant);
typedef int32_t(LXHOST_CALL* lxBeginChildFormFn)(int32_t childForm, int32_t parentForm,
                                                 int32_t parentCopy);
typedef int32_t(LXHOST_CALL* lxEndFormFn)(void);
typedef int32_t(LXHOST_CALL* lxWriteNumFn)(double value, int32_t line, int32_t copy);
typedef int32_t(LXHOST_CALL* lxWriteStrFn)(const char* text, int32_t line, int32_t copy);

/* Opens the output return at path, the outputPath given to TTaxToLedgix,
   unchanged. 0 refuses it: the conversion then returns 0xFFFE and calls
   nothing else, lxClose included. */
LXHOST_EXPORT int32_t LXHOST_CALL lxOpen(const char* path);
/* Closes the output return; called once after every lxOpen that succeeded.
   Its result is not read. */
LXHOST_EXPORT int32_t LXHOST_CALL lxClose(void);
/* Begins an instance of a top-level form; variant is 0 for every form but
   the issue-discount statement, which passes 1. */
LXHOST_EXPORT int32_t LXHOST_CALL lxBeginForm(int32_t form, int32_t variant);
/* Begins an instance of a child form attached to copy parentCopy of the
   parent form. */
LXHOST_EXPORT int32_t LXHOST_CALL lxBeginChildForm(int32_t childForm, int32_t parentForm,
                                                   int32_t parentCopy);
/* Ends the current form instance. */
LXHOST_EXPORT int32_t LXHOST_CALL lxEndForm(void);
/* Writes a number or a text to a line of the current form instance; copy is
   the 1-based instance of the line (an unsigned 16-bit number). */
LXHOST_EXPORT int32_t LXHOST_CALL lxWriteNum(double value, int32_t line, int32_t copy);
LXHOST_EXPORT int32_t LXHOST_CALL lxWriteStr(const char* text, int32_t line, int32_t copy);

#ifdef __cplusplus
}
#endif

#endif /* LXIMPORT_LXHOST_H */
