/*
 * Turns each trace callback into one string appended to lines_ in call order, so entries of
 * different kinds keep their sequence and Starting can filter them without reordering.
 */
#include "support/recording_trace.h"

#include "support/recording_host.h"

namespace lx::test {

void RecordingTrace::Text(std::string_view text) { lines_.emplace_back(text); }

void RecordingTrace::LabelText(std::string_view label, std::string_view text) {
  lines_.push_back(std::string(label) + std::string(text));
}

void RecordingTrace::LabelNumber(std::string_view label, int32_t number) {
  lines_.push_back(std::string(label) + std::to_string(number));
}

void RecordingTrace::LineNumber(int32_t line, double value, int32_t copy) {
  lines_.push_back("line " + std::to_string(line) + " = " + NumberText(value) + " (copy " +
                   std::to_string(copy) + ")");
}

void RecordingTrace::LineText(int32_t line, std::string_view text, int32_t copy) {
  // The text goes in byte for byte; unlike Str, this escapes neither quotes nor control
  // characters.
  lines_.push_back("line " + std::to_string(line) + " = \"" + std::string(text) + "\" (copy " +
                   std::to_string(copy) + ")");
}

std::vector<std::string> RecordingTrace::Starting(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

}  // namespace lx::test
