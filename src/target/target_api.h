// The host's form-writing library as the conversion sees it: seven functions
// bound by name, each with the C calling convention, each returning a 32-bit
// integer (nonzero for success).
#pragma once

#include <cstdint>

#include "lximport/lxhost.h"

namespace lx {

// The types are the public host header's, so that what the library binds and
// what a host compiles against cannot drift apart.
using LxOpenFn = ::lxOpenFn;
using LxCloseFn = ::lxCloseFn;
using LxBeginFormFn = ::lxBeginFormFn;
using LxBeginChildFormFn = ::lxBeginChildFormFn;
using LxEndFormFn = ::lxEndFormFn;
using LxWriteNumFn = ::lxWriteNumFn;
using LxWriteStrFn = ::lxWriteStrFn;

// The five functions a conversion writes forms with, in the order the
// conversion context keeps them.
struct FormFunctions {
  LxBeginFormFn beginForm = nullptr;
  LxBeginChildFormFn beginChildForm = nullptr;
  LxEndFormFn endForm = nullptr;
  LxWriteNumFn writeNum = nullptr;
  LxWriteStrFn writeStr = nullptr;
};

struct TargetApi {
  LxOpenFn lxOpen = nullptr;
  LxCloseFn lxClose = nullptr;
  LxBeginFormFn lxBeginForm = nullptr;
  LxBeginChildFormFn lxBeginChildForm = nullptr;
  LxEndFormFn lxEndForm = nullptr;
  LxWriteNumFn lxWriteNum = nullptr;
  LxWriteStrFn lxWriteStr = nullptr;

  FormFunctions formFunctions() const {
    return {lxBeginForm, lxBeginChildForm, lxEndForm, lxWriteNum, lxWriteStr};
  }
};

}  // namespace lx
