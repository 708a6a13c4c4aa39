// lximport convert: the conversion as the host makes it, through the built
// shared library and a form-writing library (the bundled reference one unless
// --host-lib names another), or in-process with the trace printed (--trace).
// Afterwards, a summary of what was converted.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "command_support.h"
#include "commands.h"
#include "conversion_summary.h"
#include "entry/conversion_entry.h"
#include "entry/result_codes.h"
#include "exit_status.h"
#include "lximport/lximport.h"
#include "reference_host.h"
#include "result_messages.h"
#include "review_report.h"
#include "secret_text.h"
#include "summary_report.h"
#include "trace_printer.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "convert";

struct ConvertOptions {
  std::string returnPath;
  std::string output;
  std::string hostLibrary;  // empty: the reference library
  PasswordOptions password;
  bool trace = false;
  std::string report;  // empty: no review report
};

// Enough of a file's identity to tell whether it was replaced.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  int64_t modified = 0;  // nanoseconds

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_ino,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

int ReportResult(uint16_t code, bool fileIsProtected, bool passwordGiven) {
  const ResultMessage& message = DescribeResult(code);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
  std::string_view what = message.what;
  std::string_view hint = message.hint;
  if (code == kResultBadPassword) {
    what = BadPasswordWhat(fileIsProtected, passwordGiven);
    hint = BadPasswordHint(fileIsProtected, passwordGiven);
  }
  Complain(kCommand, std::string(what) + " (" + hex + "); " + std::string(hint));
  return StatusCode(message.status);
}

int RunConvert(const ConvertOptions& options) {
  std::string error;
  if (!options.report.empty() && !CheckReportPath(options.report, error)) {
    Complain(kCommand, error);
    return StatusCode(ReportFormatOf(options.report) ? ExitStatus::kOutputFailed
                                                     : ExitStatus::kUsage);
  }
  SecretText secret;
  ReturnPassword given;
  if (!PasswordForReturn(kCommand, options.returnPath, options.password, secret, given)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  const bool fileIsProtected = given.fileIsProtected;
  const bool passwordGiven = given.given;
  const char* password = passwordGiven ? secret.c_str() : nullptr;

  const bool reference = options.hostLibrary.empty();
  const std::string host = reference ? ReferenceHostPath() : options.hostLibrary;
  if (host.empty()) {
    Complain(kCommand,
             "cannot find the reference form-writing library " LX_REFERENCE_HOST_NAME
             " next to lximport or where it is installed; name one with --host-lib");
    return StatusCode(ExitStatus::kHostNotLoaded);
  }

  const FileStamp before = StampOf(options.output);
  uint16_t code = 0;
  if (options.trace) {
    TracePrinter printer(stderr);
    code = ConvertReturn(options.returnPath.c_str(), options.output.c_str(), password, host.c_str(),
                         printer);
  } else {
    code = TTaxToLedgix(options.returnPath.c_str(), options.output.c_str(), password, host.c_str());
  }
  // The summary and the report come from one in-process run over a host
  // that accepts every call; a failed conversion still gets its report.
  ReviewRun review;
  RunReview(options.returnPath, password, review);
  if (code != kResultOk) review.code = code;  // the report tells what the conversion returned
  if (!options.report.empty()) {
    if (!WriteReviewFile(review, options.report, error)) {
      Complain(kCommand, "no report: " + error);
      if (code == kResultOk) return StatusCode(ExitStatus::kOutputFailed);
    } else {
      Complain(kCommand, "wrote the review report " + options.report);
    }
  }
  if (code != kResultOk) return ReportResult(code, fileIsProtected, passwordGiven);

  // The reference library writes the output at lxClose, whose result the
  // conversion does not read: a file that was not replaced was not written.
  if (reference) {
    const FileStamp after = StampOf(options.output);
    if (!after.exists || after == before) {
      Complain(kCommand, "the conversion ran, but the form-writing library could not write " +
                             options.output + "; check the folder's free space and permissions");
      return StatusCode(ExitStatus::kOutputFailed);
    }
  }
  Complain(kCommand, "converted " + options.returnPath + " into " + options.output +
                         " through " + host);
  PrintSummary(stderr, options.returnPath, SummaryOf(review));
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command = app.add_subcommand(
      std::string(kCommand), "Convert a return into an output return, as the host does");
  command->add_option("RETURN", options->returnPath, "The return file")->required();
  command->add_option("-o,--output", options->output, "The output return (JSON with the reference library)")
      ->required()
      ->type_name("OUTPUT.json");
  command->add_option("--host-lib", options->hostLibrary,
                      "The form-writing library to write through (default: the reference library)")
      ->type_name("PATH");
  AddPasswordOptions(*command, options->password, true);
  command->add_option("--report", options->report,
                      "Also write the conversion review (.json or .html) of the same return")
      ->type_name("REPORT");
  command->add_flag("--trace", options->trace,
                    "Convert in-process and print every step's trace on stderr");
  command->callback([options, &status] { status = RunConvert(*options); });
}

}  // namespace lx::cli
