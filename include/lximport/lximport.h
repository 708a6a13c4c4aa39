/*
 * lximport: brings a return saved by another tax program (tax year 2005) into
 * a new return of the host application.
 *
 * The host loads this library and calls TTaxToLedgix once per conversion. The
 * library reads and decrypts the return file, decodes its forms and writes
 * every form it knows through the host's form-writing library, which it loads
 * from hostLibraryPath and unloads again before returning. It writes no file
 * itself and keeps no state between calls.
 *
 * On 32-bit Windows TTaxToLedgix uses __stdcall (the callee removes its 16
 * bytes of arguments); both functions are exported under these plain names.
 */
#ifndef LXIMPORT_LXIMPORT_H
#define LXIMPORT_LXIMPORT_H

#include <stdint.h>

#if defined(_WIN32)
#define LXIMPORT_CALL __stdcall
#else
#define LXIMPORT_CALL
#endif

#if defined(LXIMPORT_BUILDING)
#if defined(_WIN32)
#define LXIMPORT_API
#else
#define LXIMPORT_API __attribute__((visibility("default")))
#endif
#else
#define LXIMPORT_API
#endif

/* Result codes of TTaxToLedgix; only the low 16 bits carry the code. */
#define LX_RESULT_OK 0x0000u               /* the conversion ran to its end */
#define LX_RESULT_FILE_ERROR 0xFFFFu       /* library path too long, or the return file cannot be opened or read */
#define LX_RESULT_OUTPUT_REFUSED 0xFFFEu   /* lxOpen refused the output return */
#define LX_RESULT_BAD_RETURN 0xFFFDu       /* not a tax-year-2005 return, or the conversion failed */
#define LX_RESULT_HOST_NOT_LOADED 0xFFFCu  /* the form-writing library cannot be loaded */
#define LX_RESULT_HOST_INCOMPLETE 0xFFFBu  /* the form-writing library lacks one of its seven functions */
#define LX_RESULT_BAD_PASSWORD 0xFFFAu     /* wrong password, or a password for an unprotected file */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Converts the return at returnPath into the output return at outputPath
 * (passed unchanged to the host's lxOpen). password may be NULL, which counts
 * as empty; an unprotected return must be converted with an empty password.
 * hostLibraryPath names the host's form-writing library (at most 1997
 * characters; one trailing '*' is removed), which must export lxOpen,
 * lxClose, lxBeginForm, lxBeginChildForm, lxEndForm, lxWriteNum and
 * lxWriteStr with the C calling convention.
 *
 * Returns one of the LX_RESULT_ codes. On every path the host library is
 * unloaded again before the function returns, lxClose is called once after
 * a successful lxOpen and never otherwise, and nothing is thrown.
 */
LXIMPORT_API uint16_t LXIMPORT_CALL TTaxToLedgix(const char* returnPath, const char* outputPath,
                                                 const char* password,
                                                 const char* hostLibraryPath);

/* The build's version text, a constant zero-terminated string. */
LXIMPORT_API const char* VavIDIzoVedezud(void);

#ifdef __cplusplus
}
#endif

#endif /* LXIMPORT_LXIMPORT_H */
