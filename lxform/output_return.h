// The output return as lxform keeps it between lxOpen and lxClose: every form
// instance in the order begun, each with its writes in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lxform {

struct LineWrite {
  int32_t line = 0;
  int32_t copy = 0;
  bool isText = false;  // which of the two below was written
  double number = 0.0;
  std::string text;     // the text's bytes, as they came
};

struct ParentRef {
  int32_t form = 0;
  int32_t copy = 0;
};

struct FormInstance {
  int32_t form = 0;
  int32_t arg = 0;                  // lxBeginForm's second number; 0 for a child form
  std::optional<ParentRef> parent;  // set for a child form
  bool ended = false;
  std::vector<LineWrite> writes;
};

// The forms and which of them is current. Invariant: current, when set,
// indexes an instance that is not ended; beginning a new instance leaves the
// previous current one not ended. Any method may throw std::bad_alloc; the
// return is then as it was before the call.
class OutputReturn {
 public:
  void BeginForm(int32_t form, int32_t arg);
  void BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy);
  // False when no instance is current.
  bool EndForm();
  bool WriteNumber(double value, int32_t line, int32_t copy);
  bool WriteText(std::string text, int32_t line, int32_t copy);

  const std::vector<FormInstance>& forms() const { return forms_; }

 private:
  void Begin(FormInstance instance);

  std::vector<FormInstance> forms_;
  std::optional<std::size_t> current_;
};

}  // namespace lxform
