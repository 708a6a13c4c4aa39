// The seven exported functions over the one output return a process may have
// open at a time. Nothing is thrown across them: running out of memory is a
// refusal (0), and the return stays as it was before the refused call. A host
// that shares one copy between threads gets refusals, never a mixed return:
// each call holds the session's lock, and only the thread that opened the
// return may write into it or close it.
#include "lxform.h"

#include <optional>
#include <string>

#include "output_return.h"
#include "pending_file.h"
#include "return_json.h"
#include "session_guard.h"

namespace {

// Between lxOpen and lxClose: the return in memory and its pending file. On
// unloading with a return still open, the temporary file is removed and the
// path keeps what it held.
struct Session {
  std::optional<lxform::OutputReturn> output;  // set while a return is open
  lxform::PendingFile file;
  uint64_t owner = 0;  // the thread that opened it
};

Session session;

// Whether a return is open and the calling thread opened it.
bool CallerOwnsReturn() {
  return session.output && session.owner == lxform::CurrentThreadNumber();
}

template <typename Step>
int32_t OnOpenReturn(Step step) {
  const lxform::SessionGuard guard;
  if (!CallerOwnsReturn()) return 0;
  try {
    return step(*session.output) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t lxOpen(const char* path) {
  const lxform::SessionGuard guard;
  if (session.output) return 0;
  try {
    if (!session.file.Create(path)) return 0;
    session.output.emplace();
    session.owner = lxform::CurrentThreadNumber();
    return 1;
  } catch (...) {
    session.file.Discard();
    return 0;
  }
}

int32_t lxClose(void) {
  const lxform::SessionGuard guard;
  if (!CallerOwnsReturn()) return 0;
  bool written = false;
  try {
    written = session.file.Commit(lxform::ReturnJson(*session.output));
  } catch (...) {
    session.file.Discard();
  }
  session.output.reset();
  session.owner = 0;
  return written ? 1 : 0;
}

int32_t lxBeginForm(int32_t form, int32_t variant) {
  return OnOpenReturn([&](lxform::OutputReturn& output) {
    output.BeginForm(form, variant);
    return true;
  });
}

int32_t lxBeginChildForm(int32_t childForm, int32_t parentForm, int32_t parentCopy) {
  return OnOpenReturn([&](lxform::OutputReturn& output) {
    output.BeginChildForm(childForm, parentForm, parentCopy);
    return true;
  });
}

int32_t lxEndForm(void) {
  return OnOpenReturn([](lxform::OutputReturn& output) { return output.EndForm(); });
}

int32_t lxWriteNum(double value, int32_t line, int32_t copy) {
  return OnOpenReturn(
      [&](lxform::OutputReturn& output) { return output.WriteNumber(value, line, copy); });
}

int32_t lxWriteStr(const char* text, int32_t line, int32_t copy) {
  if (text == nullptr) return 0;
  return OnOpenReturn(
      [&](lxform::OutputReturn& output) { return output.WriteText(text, line, copy); });
}

}  // extern "C"
