// A trace hook that keeps every entry as one line of text, so tests can check
// the schedule's trace texts in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/trace.h"

namespace lx::test {

class RecordingTrace : public TraceHook {
 public:
  void Text(std::string_view text) override;
  void LabelText(std::string_view label, std::string_view text) override;
  void LabelNumber(std::string_view label, int32_t number) override;
  void LineNumber(int32_t line, double value, int32_t copy) override;
  void LineText(int32_t line, std::string_view text, int32_t copy) override;

  // Every entry: a text as it is, a label followed by its text or number,
  // "line L = V (copy C)" for a written line.
  const std::vector<std::string>& lines() const { return lines_; }
  // Only the entries that begin with the prefix, e.g. "Dumping form".
  std::vector<std::string> Starting(std::string_view prefix) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace lx::test
