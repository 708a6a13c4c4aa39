// The check of the decrypted body's head: the head record, the top directory
// with its two equal counts and the "S2005" signature record.
#pragma once

#include <cstdint>

#include "base/trace.h"
#include "returnfile/memory_reader.h"

namespace lx {

inline constexpr uint32_t kSignatureSize = 5;

// Why a check failed, for people debugging an import (the CLI's inspect).
struct HeaderCheckReport {
  const char* reason = nullptr;  // null when the check passed
  uint32_t offset = 0;           // body offset of the byte that failed
  // The signature record's five text bytes, once the check reached them.
  bool signatureRead = false;
  uint8_t signature[kSignatureSize] = {};
};

// 1 when the head is that of a tax-year-2005 return, 0 otherwise. Sets the
// order and layout flags (which may be set even when the check fails).
int CheckReturnHeader(MemoryReader& reader, bool& orderFlag, bool& layoutFlag,
                      TraceHook& trace = SilentTrace(), HeaderCheckReport* report = nullptr);

}  // namespace lx
