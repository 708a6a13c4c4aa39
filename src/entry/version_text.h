// The build's version text, as VavIDIzoVedezud returns it.
#pragma once

namespace lx {

inline constexpr char kVersionText[] = "(vers: 04.00 - generated 2006/10/13-12:41:47)";

}  // namespace lx
