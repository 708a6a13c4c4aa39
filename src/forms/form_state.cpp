/*
 * Allocates one conversion's form state and stores it with its own deleter.
 */
#include "forms/form_state.h"

namespace lx {

void MakeFormState(ConversionContext& ctx) {
  ctx.formState = std::unique_ptr<FormState, FormStateRelease>(
      new FormState(), FormStateRelease{[](FormState* state) { delete state; }});
}

}  // namespace lx
