// lximport inspect: what a person debugging a failed import needs to know
// about a return file, from its container to its forms and fields.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "byte_text.h"
#include "command_support.h"
#include "commands.h"
#include "exit_status.h"
#include "inspect_report.h"
#include "inspection.h"
#include "opened_return.h"
#include "return_problems.h"
#include "secret_text.h"
#include "standard_streams.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "inspect";

struct InspectOptions {
  std::string returnPath;
  PasswordOptions password;
  bool json = false;
  // Unset means that no fields were asked for, which an empty string could not tell apart from an
  // empty code.
  std::optional<std::string> form;
  Verbosity verbosity = Verbosity::kNormal;  // accepted as by every command; it prints only errors
};

// A return that cannot be opened fully is still reported as far as it was read; its problem shows
// in the exit status, worked out last.
int RunInspect(const InspectOptions& options) {
  SecretText secret;
  InspectReport report;
  if (!PasswordForReturn(kCommand, LookAtReturn(options.returnPath), options.password, secret,
                         report.passwordGiven)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  report.path = options.returnPath;
  OpenedReturn opened;
  ReadReturn(options.returnPath, report.passwordGiven ? secret.c_str() : nullptr, opened);
  // The password is needed only for reading, so it is cleared before anything is printed.
  secret.Clear();
  // The report only points at opened, which must therefore live until the printing is done.
  report.opened = &opened;
  if (opened.headChecked) {
    report.forms = InspectForms(opened);
    if (options.form) {
      // The conversion fails for a character beyond U+00FF, such as the euro sign (U+20AC). The
      // command then ends before printing any part of the report.
      const std::optional<std::string> code = Utf8ToBytes(*options.form);
      if (!code) {
        Complain(kCommand, "--form: a code holds only characters up to U+00FF");
        return StatusCode(ExitStatus::kUsage);
      }
      report.fieldsCode = *code;
      report.fields = InspectFields(opened, *code);
    }
  }
  if (options.json) {
    const std::string text = InspectJson(report);
    WriteWhole(stdout, text);
  } else {
    PrintInspectText(stdout, report);
  }
  // Output may sit in the stream's buffer, so a full disk can first show here. This failure takes
  // precedence over the return's own status.
  if (std::fflush(stdout) != 0) {
    Complain(kCommand, "cannot write the standard output");
    return StatusCode(ExitStatus::kOutputFailed);
  }
  return StatusCode(ProblemOf(opened, report.passwordGiven).status);
}

}  // namespace

void AddInspectCommand(CLI::App& app, int& status) {
  // The callback runs during parsing, after this function has returned; its shared pointer keeps
  // the options alive until then.
  auto options = std::make_shared<InspectOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("RETURN", options->returnPath)->required();
  AddPasswordOptions(*command, options->password, true);
  command->add_flag("--json", options->json);
  command->add_option_function<std::string>(
      "--form", [options](const std::string& code) { options->form = code; });
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunInspect(*options); });
}

}  // namespace lx::cli
