// The host's form-writing library as the conversion sees it: seven functions
// bound by name, each with the C calling convention, each returning a 32-bit
// integer (nonzero for success).
#pragma once

#include <cstdint>

namespace lx {

extern "C" {
using LxOpenFn = int32_t (*)(const char* path);
using LxCloseFn = int32_t (*)();
using LxBeginFormFn = int32_t (*)(int32_t form, int32_t variant);
using LxBeginChildFormFn = int32_t (*)(int32_t childForm, int32_t parentForm, int32_t parentCopy);
using LxEndFormFn = int32_t (*)();
using LxWriteNumFn = int32_t (*)(double value, int32_t line, int32_t copy);
using LxWriteStrFn = int32_t (*)(const char* text, int32_t line, int32_t copy);
}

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
