// An in-process stand-in for the host's form-writing library: plain C
// functions that record every call in one process-wide log and can be told to
// refuse (return 0 from) the N-th call of any function. Calls render as one
// line of text each, so whole sequences compare readably with EXPECT_EQ.
//
// The functions are plain C functions without a context argument, so the log
// is process-wide: only one RecordingHost may exist at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "target/target_api.h"

namespace lx::test {

// One host call as it was made.
struct HostCall {
  std::string function;  // "lxBeginForm", "lxWriteStr", ...
  int32_t form = 0;      // lxBeginForm, lxBeginChildForm
  int32_t arg = 0;       // lxBeginForm's second number
  int32_t parent = 0;    // lxBeginChildForm
  int32_t pcopy = 0;     // lxBeginChildForm
  int32_t line = 0;      // lxWriteNum, lxWriteStr
  int32_t copy = 0;      // lxWriteNum, lxWriteStr
  double value = 0.0;    // lxWriteNum
  std::string text;      // lxWriteStr (bytes), lxOpen (path)
  int32_t result = 1;    // what the call returned
};

// The N-th call (counted from 1 within one host's life) of a function returns 0.
struct Refusal {
  std::string function;
  int nth = 1;
};

class RecordingHost {
 public:
  RecordingHost();  // starts an empty log with no refusals
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  FormFunctions functions() const;
  TargetApi api() const;  // all seven, for code that opens and closes the output

  void Refuse(std::string_view function, int nth);
  void Refuse(const std::vector<Refusal>& refusals);

  const std::vector<HostCall>& calls() const;
  std::vector<std::string> Lines() const;  // every call rendered by Render
};

// One call as a line, in the argument order of the host functions:
//   lxBeginForm(52, 0)    lxBeginChildForm(31, 7, 2)    lxEndForm()
//   lxWriteNum(123.45, 455, 1)    lxWriteStr("X", 501, 1)
// numbers as NumberText writes them, texts quoted with \" \\ and \xNN
// escapes; a refused call ends in " -> 0".
std::string Render(const HostCall& call);

// The same lines for expectations.
std::string Begin(int32_t form, int32_t arg = 0);
std::string BeginChild(int32_t form, int32_t parent, int32_t pcopy);
std::string End();
std::string Num(double value, int32_t line, int32_t copy);
std::string Str(std::string_view text, int32_t line, int32_t copy);
// A line of the refused call.
std::string Refused(std::string line);
// A number in the shortest fixed-point text that reads back exactly
// (123.45, -250, 1000000, 0.012345).
std::string NumberText(double value);

}  // namespace lx::test
