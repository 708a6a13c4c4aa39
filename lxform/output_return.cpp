/*
 * Beginning a form appends an instance and makes it current; numbers and texts are then appended
 * to that instance until EndForm clears current_, and without a current instance these calls
 * change nothing and return false.
 */
#include "output_return.h"

#include <utility>

namespace lxform {

void OutputReturn::Begin(FormInstance instance) {
  forms_.push_back(std::move(instance));  // the only step that may throw
  // An index stays valid when a later push_back reallocates the vector, where a pointer would
  // dangle; the third form begun gets 2.
  current_ = forms_.size() - 1;
}

void OutputReturn::BeginForm(int32_t form, int32_t arg) {
  FormInstance instance;
  instance.form = form;
  instance.arg = arg;
  Begin(std::move(instance));
}

void OutputReturn::BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy) {
  FormInstance instance;
  instance.form = form;
  instance.parent = ParentRef{parentForm, parentCopy};
  Begin(std::move(instance));
}

bool OutputReturn::EndForm() {
  if (!current_) return false;
  forms_[*current_].ended = true;
  current_.reset();
  return true;
}

bool OutputReturn::WriteNumber(double value, int32_t line, int32_t copy) {
  if (!current_) return false;
  LineWrite write;
  write.line = line;
  write.copy = copy;
  write.number = value;
  forms_[*current_].writes.push_back(std::move(write));
  return true;
}

bool OutputReturn::WriteText(std::string text, int32_t line, int32_t copy) {
  if (!current_) return false;
  LineWrite write;
  write.line = line;
  write.copy = copy;
  write.isText = true;
  write.text = std::move(text);
  forms_[*current_].writes.push_back(std::move(write));
  return true;
}

}  // namespace lxform
