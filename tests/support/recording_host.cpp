/*
 * Fakes the host library with free functions that each fill a HostCall and hand it to Record,
 * which numbers the call, decides its result and appends it to the log behind Log(). RecordingHost
 * holds no data itself: its constructor resets and claims that log, Refuse adds to it, and its
 * destructor empties it. Render formats a logged call through the same Begin, BeginChild, Num and
 * Str that tests use for expectations, so both sides of a comparison are spelled alike. Nothing
 * here locks, so calls must not come from several threads at once.
 */
#include "support/recording_host.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace lx::test {
namespace {

struct HostLog {
  bool active = false;
  std::vector<HostCall> calls;
  std::map<std::string, int, std::less<>> callCounts;
  // Refused ordinals by function name, counted from 1 like callCounts. Being a set, it takes the
  // same refusal twice without effect.
  std::map<std::string, std::set<int>, std::less<>> refusals;
};

HostLog& Log() {
  static HostLog log;
  return log;
}

// Records the call and decides its result: 0 when its ordinal is refused.
int32_t Record(HostCall call) {
  HostLog& log = Log();
  // A function not seen before starts at 0, so its first call gets ordinal 1. Refused calls count
  // too: if call 2 is refused, a retry is call 3 and succeeds unless 3 is listed as well.
  const int ordinal = ++log.callCounts[call.function];
  const auto refused = log.refusals.find(call.function);
  call.result = (refused != log.refusals.end() && refused->second.count(ordinal) != 0) ? 0 : 1;
  // The log keeps a copy, so the result has to be set before this.
  log.calls.push_back(call);
  return call.result;
}

// A call of the named function; the recorders fill in its arguments.
HostCall CallOf(const char* function) {
  HostCall call;
  call.function = function;
  return call;
}

extern "C" {
int32_t RecordOpen(const char* path) {
  HostCall call = CallOf("lxOpen");
  // A std::string must not be built from null, so a null path is logged as empty text and looks
  // the same as an empty one.
  call.text = path != nullptr ? path : "";
  return Record(call);
}
int32_t RecordClose() { return Record(CallOf("lxClose")); }
int32_t RecordBeginForm(int32_t form, int32_t arg) {
  HostCall call = CallOf("lxBeginForm");
  call.form = form;
  call.arg = arg;
  return Record(call);
}
int32_t RecordBeginChildForm(int32_t form, int32_t parent, int32_t pcopy) {
  HostCall call = CallOf("lxBeginChildForm");
  call.form = form;
  call.parent = parent;
  call.pcopy = pcopy;
  return Record(call);
}
int32_t RecordEndForm() { return Record(CallOf("lxEndForm")); }
int32_t RecordWriteNum(double value, int32_t line, int32_t copy) {
  HostCall call = CallOf("lxWriteNum");
  call.value = value;
  call.line = line;
  call.copy = copy;
  return Record(call);
}
int32_t RecordWriteStr(const char* text, int32_t line, int32_t copy) {
  HostCall call = CallOf("lxWriteStr");
  call.text = text != nullptr ? text : "";
  call.line = line;
  call.copy = copy;
  return Record(call);
}
}


std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would widen to 0xFFFFFFE9; as
    // unsigned char it prints as \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Args(std::initializer_list<std::string> parts) {
  std::string out = "(";
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) out += ", ";
    out += part;
    first = false;
  }
  return out + ")";
}

}  // namespace

RecordingHost::RecordingHost() {
  // Checked before the log is touched, so a second host throws without disturbing the first one's
  // calls. The destructor does not run for an object whose constructor threw, so the log survives
  // that too.
  if (Log().active) throw std::logic_error("only one RecordingHost may exist at a time");
  Log() = HostLog{};
  Log().active = true;
}

RecordingHost::~RecordingHost() { Log() = HostLog{}; }

FormFunctions RecordingHost::functions() const { return api().formFunctions(); }

TargetApi RecordingHost::api() const {
  // The order must be the one TargetApi takes. RecordClose and RecordEndForm have the same type,
  // so swapping them would still compile.
  return {RecordOpen,   RecordClose,    RecordBeginForm, RecordBeginChildForm,
          RecordEndForm, RecordWriteNum, RecordWriteStr};
}

void RecordingHost::Refuse(std::string_view function, int nth) {
  // Acts only on calls still to come: Record looks here once per call, so an ordinal already
  // passed changes nothing.
  Log().refusals[std::string(function)].insert(nth);
}

void RecordingHost::Refuse(const std::vector<Refusal>& refusals) {
  for (const Refusal& refusal : refusals) Refuse(refusal.function, refusal.nth);
}

// Refers to the live log: later calls show up in it, and it is emptied when the host is destroyed.
// Copy it to keep it longer.
const std::vector<HostCall>& RecordingHost::calls() const { return Log().calls; }

std::vector<std::string> RecordingHost::Lines() const {
  std::vector<std::string> lines;
  for (const HostCall& call : Log().calls) lines.push_back(Render(call));
  return lines;
}

std::string Render(const HostCall& call) {
  std::string line;
  if (call.function == "lxBeginForm") {
    line = Begin(call.form, call.arg);
  } else if (call.function == "lxBeginChildForm") {
    line = BeginChild(call.form, call.parent, call.pcopy);
  } else if (call.function == "lxWriteNum") {
    line = Num(call.value, call.line, call.copy);
  } else if (call.function == "lxWriteStr") {
    line = Str(call.text, call.line, call.copy);
  } else if (call.function == "lxOpen") {
    line = "lxOpen" + Args({Quoted(call.text)});
  } else {
    // The calls without arguments, lxClose and lxEndForm, end up here.
    line = call.function + "()";
  }
  return call.result == 0 ? Refused(line) : line;
}

std::string Begin(int32_t form, int32_t arg) {
  return "lxBeginForm" + Args({std::to_string(form), std::to_string(arg)});
}

std::string BeginChild(int32_t form, int32_t parent, int32_t pcopy) {
  return "lxBeginChildForm" +
         Args({std::to_string(form), std::to_string(parent), std::to_string(pcopy)});
}

std::string End() { return "lxEndForm()"; }

std::string Num(double value, int32_t line, int32_t copy) {
  return "lxWriteNum" + Args({NumberText(value), std::to_string(line), std::to_string(copy)});
}

std::string Str(std::string_view text, int32_t line, int32_t copy) {
  return "lxWriteStr" + Args({Quoted(text), std::to_string(line), std::to_string(copy)});
}

std::string Refused(std::string line) { return line + " -> 0"; }

std::string NumberText(double value) {
  // Fixed notation, shortest digits that read back exactly: 1000000, not 1e+06.
  // The largest double has 309 integer digits.
  char buffer[400];
  // Small values need more room than large ones: 5e-324 takes 326 characters, "0." and 324
  // decimals. to_chars writes no terminating null, so the string is bounded by end.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace lx::test
