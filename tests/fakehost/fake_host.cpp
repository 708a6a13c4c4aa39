// A recording stand-in for the host's form-writing library, built by the
// tests: it exports the seven lx functions (without lxWriteStr when built with
// LXFAKE_WITHOUT_WRITESTR), logs every call and refuses the calls it is told
// to. Configured from the environment, read by the tests and tools that load
// it (the conversion library itself never reads the environment):
//
//   LXFAKE_LOG        the log file; each call appends one JSON line, flushed
//                     at once, so the log is whole even without lxClose:
//                       {"f":"lxOpen"}  {"f":"lxClose"}  {"f":"lxEndForm"}
//                       {"f":"lxBeginForm","form":52,"arg":0}
//                       {"f":"lxBeginChildForm","form":31,"parent":7,"pcopy":2}
//                       {"f":"lxWriteNum","value":"123.45","line":455,"copy":1}
//                       {"f":"lxWriteStr","hex":"31322d33","line":464,"copy":1}
//                     (value: the double as %.17g prints it; hex: the bytes)
//   LXFAKE_REFUSE     e.g. "lxEndForm:2,lxWriteStr:10": the 2nd lxEndForm and
//                     the 10th lxWriteStr of the conversion return 0; every
//                     other call returns 1. Counting restarts at each lxOpen.
//   LXFAKE_OPEN_FAIL  when set and not empty, lxOpen returns 0 (as "lxOpen:1").
//
// A refused call is logged like any other.
//
// Built with LXFAKE_NEEDS_HELPER (the Windows tests), lxOpen also asks a DLL
// of its own, which must lie beside it: a loader that does not search the
// host's folder for the host's DLLs cannot load this one.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(_WIN32)
#define LXFAKE_API __declspec(dllexport)
#else
#define LXFAKE_API __attribute__((visibility("default")))
#endif

#if defined(LXFAKE_NEEDS_HELPER)
extern "C" __declspec(dllimport) int lxFakeHelperReady(void);
#endif

namespace {

enum Function : int { kOpen, kClose, kBeginForm, kBeginChildForm, kEndForm, kWriteNum, kWriteStr };

constexpr std::array<std::string_view, 7> kNames = {
    "lxOpen", "lxClose", "lxBeginForm", "lxBeginChildForm", "lxEndForm", "lxWriteNum", "lxWriteStr",
};
static_assert(kNames[kWriteStr] == "lxWriteStr");

// Refusals a test may name at once: a handful in practice.
constexpr int kMaxRefusals = 64;

struct Refusal {
  int function = 0;
  long nth = 0;
};

struct State {
  bool configured = false;
  bool openFails = false;
  int refusalCount = 0;
  std::array<Refusal, kMaxRefusals> refusals{};
  std::array<long, kNames.size()> calls{};
};

State state;

int FunctionNamed(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<int>(i);
  return -1;
}

// Reads the refusals anew and restarts the counting; a malformed or unknown
// entry is passed over.
void Configure() {
  state = State{};
  state.configured = true;
  const char* openFail = std::getenv("LXFAKE_OPEN_FAIL");
  state.openFails = openFail != nullptr && *openFail != '\0';
  const char* list = std::getenv("LXFAKE_REFUSE");
  if (list == nullptr) return;
  std::string_view rest(list);
  while (!rest.empty() && state.refusalCount < kMaxRefusals) {
    const std::size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) continue;
    const int function = FunctionNamed(entry.substr(0, colon));
    long nth = 0;
    const std::string_view number = entry.substr(colon + 1);
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), nth);
    if (function < 0 || parsed.ec != std::errc{} || nth < 1) continue;
    state.refusals[static_cast<std::size_t>(state.refusalCount++)] = Refusal{function, nth};
  }
}

// Counts the call and tells what it returns.
int32_t Answer(Function function) {
  if (function == kOpen || !state.configured) Configure();
  const long nth = ++state.calls[function];
  if (function == kOpen && state.openFails) return 0;
#if defined(LXFAKE_NEEDS_HELPER)
  if (function == kOpen && lxFakeHelperReady() == 0) return 0;
#endif
  for (int i = 0; i < state.refusalCount; ++i) {
    const Refusal& refusal = state.refusals[static_cast<std::size_t>(i)];
    if (refusal.function == function && refusal.nth == nth) return 0;
  }
  return 1;
}

// One log line, built whole and then appended to the log.
class Line {
 public:
  explicit Line(Function function) {
    Add("{\"f\":\"");
    Add(kNames[function]);
    Add("\"");
  }
  void Add(std::string_view text) { text_ += text; }
  void Field(std::string_view name, int32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Add(",\"");
    Add(name);
    Add("\":");
    Add(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  // The value as printf's %.17g prints it, from the C++ library (which
  // prints the same on every platform).
  void Value(double value) {
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::general, 17);
    Add(",\"value\":\"");
    Add(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    Add("\"");
  }
  void Hex(const char* text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Add(",\"hex\":\"");
    const std::size_t length = text == nullptr ? 0 : std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      text_.push_back(kDigits[byte >> 4]);
      text_.push_back(kDigits[byte & 0x0F]);
    }
    Add("\"");
  }
  // Appends the line to the log, flushed at once.
  void Log() {
    Add("}\n");
    const char* path = std::getenv("LXFAKE_LOG");
    if (path == nullptr || *path == '\0') return;
    std::FILE* log = std::fopen(path, "ab");
    if (log == nullptr) return;
    std::fwrite(text_.data(), 1, text_.size(), log);
    std::fclose(log);
  }

 private:
  std::string text_;
};

}  // namespace

extern "C" {

LXFAKE_API int32_t lxOpen(const char* /*path*/) {
  const int32_t answer = Answer(kOpen);
  Line(kOpen).Log();
  return answer;
}

LXFAKE_API int32_t lxClose() {
  const int32_t answer = Answer(kClose);
  Line(kClose).Log();
  return answer;
}

LXFAKE_API int32_t lxBeginForm(int32_t form, int32_t variant) {
  const int32_t answer = Answer(kBeginForm);
  Line line(kBeginForm);
  line.Field("form", form);
  line.Field("arg", variant);
  line.Log();
  return answer;
}

LXFAKE_API int32_t lxBeginChildForm(int32_t childForm, int32_t parentForm, int32_t parentCopy) {
  const int32_t answer = Answer(kBeginChildForm);
  Line line(kBeginChildForm);
  line.Field("form", childForm);
  line.Field("parent", parentForm);
  line.Field("pcopy", parentCopy);
  line.Log();
  return answer;
}

LXFAKE_API int32_t lxEndForm() {
  const int32_t answer = Answer(kEndForm);
  Line(kEndForm).Log();
  return answer;
}

LXFAKE_API int32_t lxWriteNum(double value, int32_t line, int32_t copy) {
  const int32_t answer = Answer(kWriteNum);
  Line entry(kWriteNum);
  entry.Value(value);
  entry.Field("line", line);
  entry.Field("copy", copy);
  entry.Log();
  return answer;
}

#if !defined(LXFAKE_WITHOUT_WRITESTR)
LXFAKE_API int32_t lxWriteStr(const char* text, int32_t line, int32_t copy) {
  const int32_t answer = Answer(kWriteStr);
  Line entry(kWriteStr);
  entry.Hex(text);
  entry.Field("line", line);
  entry.Field("copy", copy);
  entry.Log();
  return answer;
}
#endif

}  // extern "C"
