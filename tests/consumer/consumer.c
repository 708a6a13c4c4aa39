/*
 * A host's smallest use of lximport, built against an installed tree as its
 * developers build it: with CMake's find_package, with pkg-config, and with
 * one mingw command line against the Windows SDK. It converts a return
 * through the library and the form-writing library it is given.
 *
 *   lximport_consumer RETURN OUTPUT [HOST_LIBRARY]
 *
 * HOST_LIBRARY defaults to LX_CONSUMER_HOST when the build names one.
 */
#include <stdio.h>

#include <lximport/lximport.h>

int main(int argc, char** argv) {
  const char* host = argc > 3 ? argv[3] : NULL;
#ifdef LX_CONSUMER_HOST
  if (host == NULL) host = LX_CONSUMER_HOST;
#endif
  if (argc < 3 || argc > 4 || host == NULL) {
    fprintf(stderr, "usage: lximport_consumer RETURN OUTPUT [HOST_LIBRARY]\n");
    return 2;
  }
  printf("library %s\n", VavIDIzoVedezud());
  const uint16_t result = TTaxToLedgix(argv[1], argv[2], NULL, host);
  printf("TTaxToLedgix(%s, %s, NULL, %s) = 0x%04X\n", argv[1], argv[2], host, (unsigned)result);
  return result == LX_RESULT_OK ? 0 : 1;
}
