// The trace hook: every step of a conversion reports what it does through it.
// The library's exported functions install the silent hook; the CLI may install
// one that prints (--trace). No behaviour depends on the hook, and nothing
// secret (a password, a key, a decrypted key block) is ever passed to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace lx {

class TraceHook {
 public:
  virtual ~TraceHook() = default;
  // A text alone: "Dumping form:F1040", "Checking validity".
  virtual void Text(std::string_view /*text*/) {}
  // A label and a text: "Loading LX API library:" and the path.
  virtual void LabelText(std::string_view /*label*/, std::string_view /*text*/) {}
  // A label and a number: "\tttBeginForm(): " and a form id.
  virtual void LabelNumber(std::string_view /*label*/, int32_t /*number*/) {}
  // A target line, the value written to it and its target copy.
  virtual void LineNumber(int32_t /*line*/, double /*value*/, int32_t /*copy*/) {}
  // A target line, the text written to it and its target copy.
  virtual void LineText(int32_t /*line*/, std::string_view /*text*/, int32_t /*copy*/) {}
};

// The hook that does nothing; the exported entry point uses it.
TraceHook& SilentTrace();

}  // namespace lx
