#include "target/target_binding.h"

namespace lx {

namespace {

// One slot of the TargetApi, filled from a looked-up symbol of its own type.
template <typename Fn>
bool Bind(const DynamicLibrary& library, const char* name, Fn& slot) {
  const SymbolAddress address = library.Find(name);
  if (address == nullptr) return false;
  slot = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

bool BindTargetApi(const DynamicLibrary& library, TargetApi& api) {
  TargetApi bound;
  const auto& names = kTargetFunctionNames;
  // In the order of the names; the lookup stops at the first one missing.
  const bool complete = Bind(library, names[0], bound.lxOpen) &&
                        Bind(library, names[1], bound.lxClose) &&
                        Bind(library, names[2], bound.lxBeginForm) &&
                        Bind(library, names[3], bound.lxBeginChildForm) &&
                        Bind(library, names[4], bound.lxEndForm) &&
                        Bind(library, names[5], bound.lxWriteNum) &&
                        Bind(library, names[6], bound.lxWriteStr);
  api = complete ? bound : TargetApi{};
  return complete;
}

}  // namespace lx
