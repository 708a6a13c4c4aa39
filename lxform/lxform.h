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

/* The declarations are the host header's: building lxform against it is what
   shows that the header matches a working library. */
#if defined(_WIN32)
#define LXHOST_EXPORT __declspec(dllexport)
#else
#define LXHOST_EXPORT __attribute__((visibility("default")))
#endif
#include <lximport/lxhost.h>

/* What lxform refuses (returns 0 for):
   - lxOpen: a return is already open (one per process, whichever thread
     opened it), or the path cannot be written (missing folder, no
     permission, a folder's own name);
   - every other function, called from a thread other than the one whose
     lxOpen opened the return: the return is that thread's alone;
   - lxClose: no return is open, or the file could not be written (the path
     then keeps whatever it held before);
   - lxEndForm, lxWriteNum, lxWriteStr: no form instance is current, or a
     null text.
   lxBeginForm and lxBeginChildForm leave a form still current as it is,
   marked as not ended. */

#endif /* LXFORM_LXFORM_H */
