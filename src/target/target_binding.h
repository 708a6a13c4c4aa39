// Binding the host's form-writing library: its seven functions, looked up by
// name in a fixed order, into a TargetApi.
#pragma once

#include <array>

#include "platform/dynamic_library.h"
#include "target/target_api.h"

namespace lx {

// The seven names, in the order they are looked up (the TargetApi's order).
inline constexpr std::array<const char*, 7> kTargetFunctionNames = {
    "lxOpen", "lxClose", "lxBeginForm", "lxBeginChildForm", "lxEndForm", "lxWriteNum", "lxWriteStr",
};

// True when all seven were found; api then holds them. On false api holds no
// function at all, so nothing half-bound can be called.
bool BindTargetApi(const DynamicLibrary& library, TargetApi& api);

}  // namespace lx
