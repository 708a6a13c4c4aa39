// The record tree of the decrypted body, parsed once into the form store.
#pragma once

#include "base/data_flags.h"
#include "decode/form_list.h"
#include "returnfile/memory_reader.h"

namespace lx {

// Parses the whole body into the (empty) form list. 1 on success, 0 when any
// record fails; forms added before a failure stay in the list.
int LoadReturnData(MemoryReader& reader, const DataFlags& flags, FormList& forms);

}  // namespace lx
