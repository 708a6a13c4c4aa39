// The record tree of the decrypted body, parsed once into the form store.
#pragma once

#include <cstdint>

#include "base/data_flags.h"
#include "decode/entry_observer.h"
#include "decode/form_list.h"
#include "returnfile/memory_reader.h"

namespace lx {

// The deepest nesting of records that a parse accepts (the top directory is
// at depth 1). Real returns nest a handful of levels. A level costs 144 bytes
// of the caller's stack in the i686 release build (-fstack-usage) and under
// 400 unoptimised, so the deepest parse takes under 100 KiB: far inside the
// 1 MiB stack of a Windows thread, with room for the host's own frames.
inline constexpr uint32_t kMaxRecordDepth = 256;

// Parses the whole body into the (empty) form list. 1 on success, 0 when any
// record fails; forms added before a failure stay in the list. A record met
// a second time (a cycle, or a record shared by several entries) and nesting
// beyond kMaxRecordDepth fail the parse. The observer, when given, is told of
// the tables that forms did not get, which change neither the result nor the
// store.
int LoadReturnData(MemoryReader& reader, const DataFlags& flags, FormList& forms,
                   EntryObserver* observer = nullptr);

}  // namespace lx
