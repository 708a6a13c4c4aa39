// The library's two exported functions. They are compiled into the shared
// library alone (not the core), which exports them and nothing else.
#include "lximport/lximport.h"

#include "base/trace.h"
#include "entry/conversion_entry.h"
#include "entry/version_text.h"

extern "C" {

LXIMPORT_API uint16_t LXIMPORT_CALL TTaxToLedgix(const char* returnPath, const char* outputPath,
                                                 const char* password,
                                                 const char* hostLibraryPath) {
  return lx::ConvertReturn(returnPath, outputPath, password, hostLibraryPath, lx::SilentTrace());
}

LXIMPORT_API const char* VavIDIzoVedezud(void) { return lx::kVersionText; }

}  // extern "C"
