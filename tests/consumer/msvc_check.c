/*
 * Checks the SDK's MSVC-style import library: compiled for the MSVC target
 * without any C runtime and linked by lld-link against lib/lximport.lib
 * alone, it converts the return named below through lxform.dll when run
 * under Wine in a folder holding both DLLs. The exit status is the result's
 * low byte: 0 when the conversion ran to its end.
 */
#include <lximport/lximport.h>

int start(void) {
  const char* version = VavIDIzoVedezud();
  if (version[0] != '(') return 255;
  return (int)(TTaxToLedgix("sample-return.ret", "msvc-output.json", 0, "lxform.dll") & 0xFFu);
}
