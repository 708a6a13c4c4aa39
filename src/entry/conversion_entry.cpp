// One whole conversion, in the entry point's fixed order of steps: bind the
// host library, open the return file twice from one reading of it (the first
// opening tells whether it is protected), check the body's head, open the
// output, run the form schedule, close the output.
//
// Ownership: the host library, the return file with its body and the open
// output return are each held by an object that releases them when it goes
// out of scope, so every way out of a step (a result code or an exception)
// leaves lxClose called after a successful lxOpen, the file closed, the body
// released and the library unloaded, in this order.
#include "entry/conversion_entry.h"

#include <string>
#include <string_view>

#include "base/data_flags.h"
#include "convert/schedule.h"
#include "entry/library_path.h"
#include "entry/result_codes.h"
#include "forms/form_schedule.h"
#include "platform/dynamic_library.h"
#include "returnfile/conversion_opening.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "returnfile/return_file.h"
#include "target/target_binding.h"

namespace lx {

namespace {

std::string_view TextOf(const char* text) {
  return text == nullptr ? std::string_view{} : std::string_view(text);
}

// The output return between a successful lxOpen and its lxClose: closed once,
// by Close on the normal path or by the destructor on any other.
class OpenOutput {
 public:
  explicit OpenOutput(LxCloseFn close) : close_(close) {}
  OpenOutput(const OpenOutput&) = delete;
  OpenOutput& operator=(const OpenOutput&) = delete;
  ~OpenOutput() { Close(); }

  void Close() {
    if (close_ == nullptr) return;
    const LxCloseFn close = close_;
    close_ = nullptr;
    close();  // its result is not read
  }

 private:
  LxCloseFn close_;
};

// The file is closed and its body released when the opening returns, and again
// by ReturnFile itself should anything leave the scope early.
void DropReturnFile(ReturnFile& file) {
  CloseReturnFile(file);
  ReleaseReturnFile(file);
}

// The steps after the host's functions are bound: the openings, the head
// check, the output and the conversion.
uint16_t RunBoundSteps(FileName returnPath, FileName outputPath, std::string_view givenPassword,
                       const TargetApi& api, TraceHook& trace, ProvenanceObserver* observer) {
  std::string shown;
  trace.LabelText("Opening input file:", returnPath.Text(shown));

  // Steps 6 and 7: the opening with the empty password, which succeeds only
  // for an unprotected file (which must not be given a password), and the
  // opening whose body is converted, made from one reading of the file.
  ReturnFile file;
  DataFlags flags;
  const ConversionOpening opening =
      OpenForConversion(file, returnPath, givenPassword, &flags.swapped);
  if (opening.emptyPasswordOpens && !givenPassword.empty()) return kResultBadPassword;
  if (opening.opened == 0) {
    ReleaseReturnFile(file);
    return opening.wrongPassword ? kResultBadPassword : kResultFileError;
  }

  // Step 8: the head of the body.
  trace.Text("Input file opened");
  trace.Text("Checking validity");
  MemoryReader reader(file.body.get(), file.size);
  if (CheckReturnHeader(reader, flags.order, flags.layout, trace) == 0) {
    trace.Text("Checking validity failed. Wrong version");
    DropReturnFile(file);
    return kResultBadReturn;
  }

  // Step 9: the output return.
  trace.LabelText("Checking validity: OK. Trying to open output file:", outputPath.Text(shown));
  std::string hostOutputStorage;
  const char* hostOutput = nullptr;
  if (!outputPath.ForHost(hostOutputStorage, hostOutput) || api.lxOpen(hostOutput) == 0) {
    trace.Text("Error opening output file");
    DropReturnFile(file);
    return kResultOutputRefused;
  }
  OpenOutput output(api.lxClose);

  // Step 10: the conversion.
  trace.Text("Output file opened. Reading data ...");
  uint16_t code = kResultOk;
  if (RunConversion(reader, flags, api.formFunctions(), FormSchedule(), trace, observer) == 0) {
    trace.Text("Error reading file content");
    code = kResultBadReturn;
  }

  // Steps 11 and 12: close the output, then the file; the library is
  // unloaded as it goes out of scope.
  trace.Text("Closing output file");
  output.Close();
  DropReturnFile(file);
  return code;
}

// Steps 2 and 3, in the width the library's name came in: the path buffer,
// then the load.
template <typename Char>
uint16_t LoadHostLibrary(const Char* path, DynamicLibrary& library, TraceHook& trace) {
  PathBuffer<Char> libraryPath;
  if (!CopyLibraryPath(path, libraryPath)) return kResultFileError;
  const FileName name(libraryPath.data());
  std::string shown;
  trace.LabelText("Loading LX API library:", name.Text(shown));
  return library.Load(name) ? kResultOk : kResultHostNotLoaded;
}

uint16_t RunEntrySteps(FileName returnPath, FileName outputPath, const char* password,
                       FileName hostLibraryPath, TraceHook& trace, ProvenanceObserver* observer) {
  // Step 1: an absent password is the empty one.
  const std::string_view givenPassword = TextOf(password);

  // Steps 2 and 3: the path buffer and the host library.
  DynamicLibrary library;
  const uint16_t loaded = hostLibraryPath.Apply(
      [&](const auto* path) { return LoadHostLibrary(path, library, trace); });
  if (loaded != kResultOk) return loaded;

  // Step 4: bind its seven functions.
  TargetApi api;
  if (!BindTargetApi(library, api)) {
    trace.Text("API library: failed. Throwing kLXBadInput");
    return kResultHostIncomplete;
  }
  trace.Text("API library: loaded");
  return RunBoundSteps(returnPath, outputPath, givenPassword, api, trace, observer);
}

}  // namespace

uint16_t ConvertReturn(FileName returnPath, FileName outputPath, const char* password,
                       FileName hostLibraryPath, TraceHook& trace,
                       ProvenanceObserver* observer) noexcept {
  try {
    return RunEntrySteps(returnPath, outputPath, password, hostLibraryPath, trace, observer);
  } catch (...) {
    // Whatever escaped a step (a trace hook or the conversion running out of
    // memory) has already been cleaned up by the scopes it left; the caller
    // learns only that the conversion did not run to its end.
    return kResultBadReturn;
  }
}

uint16_t ConvertReturnWithHost(FileName returnPath, FileName outputPath, const char* password,
                               const TargetApi& host, TraceHook& trace,
                               ProvenanceObserver* observer) noexcept {
  try {
    return RunBoundSteps(returnPath, outputPath, TextOf(password), host, trace, observer);
  } catch (...) {
    return kResultBadReturn;  // as ConvertReturn
  }
}

}  // namespace lx
