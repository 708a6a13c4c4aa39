// The trace hook of `lximport convert --trace`: every step's trace text on
// one line of the given stream, after "lximport convert: ". The library never
// passes a secret to a trace hook, so nothing printed here is one.
#pragma once

#include <cstdio>

#include "base/trace.h"

namespace lx::cli {

class TracePrinter : public TraceHook {
 public:
  explicit TracePrinter(std::FILE* out) : out_(out) {}

  void Text(std::string_view text) override;
  void LabelText(std::string_view label, std::string_view text) override;
  void LabelNumber(std::string_view label, int32_t number) override;
  void LineNumber(int32_t line, double value, int32_t copy) override;
  void LineText(int32_t line, std::string_view text, int32_t copy) override;

 private:
  std::FILE* out_;
};

}  // namespace lx::cli
