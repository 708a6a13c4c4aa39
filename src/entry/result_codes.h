// The result codes of a conversion, as the host compares them. The public
// header names the same values for C callers; the asserts keep the two equal.
#pragma once

#include <cstdint>

#include "lximport/lximport.h"

namespace lx {

inline constexpr uint16_t kResultOk = 0x0000;
inline constexpr uint16_t kResultFileError = 0xFFFF;
inline constexpr uint16_t kResultOutputRefused = 0xFFFE;
inline constexpr uint16_t kResultBadReturn = 0xFFFD;
inline constexpr uint16_t kResultHostNotLoaded = 0xFFFC;
inline constexpr uint16_t kResultHostIncomplete = 0xFFFB;
inline constexpr uint16_t kResultBadPassword = 0xFFFA;

static_assert(kResultOk == LX_RESULT_OK);
static_assert(kResultFileError == LX_RESULT_FILE_ERROR);
static_assert(kResultOutputRefused == LX_RESULT_OUTPUT_REFUSED);
static_assert(kResultBadReturn == LX_RESULT_BAD_RETURN);
static_assert(kResultHostNotLoaded == LX_RESULT_HOST_NOT_LOADED);
static_assert(kResultHostIncomplete == LX_RESULT_HOST_INCOMPLETE);
static_assert(kResultBadPassword == LX_RESULT_BAD_PASSWORD);

}  // namespace lx
