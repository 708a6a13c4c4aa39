// lximport unpack: the description of what a return file holds, in the form
// pack reads, so that unpack, pack and unpack again give the same text.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"
#include "dash_paths.h"
#include "path_checks.h"
#include "description_json.h"
#include "exit_status.h"
#include "files.h"
#include "opened_return.h"
#include "return_problems.h"
#include "secret_text.h"
#include "standard_streams.h"
#include "writer/return_description.h"

namespace lx::cli {
namespace {

constexpr std::string_view kCommand = "unpack";

struct UnpackOptions {
  std::string returnPath;
  std::string output;  // empty: the standard output
  PasswordOptions password;
  Verbosity verbosity = Verbosity::kNormal;  // -q leaves out the note on an unused password
};

// The output's place is checked before LookAtReturn and PasswordForReturn, so nobody is asked for
// a password for a run that could not write its result. The description is formatted only once
// ProblemOf has found nothing wrong, so a return that fails to read leaves no output behind.
int RunUnpack(const UnpackOptions& options) {
  const bool toFile = !options.output.empty() && options.output != kStandardStream;
  // Without this check, the write at the end would replace the return with its own description.
  if (toFile && SameFile(options.output, options.returnPath)) {
    Complain(kCommand, "the output " + options.output + " is the return itself; nothing was written");
    return StatusCode(ExitStatus::kUsage);
  }
  if (const std::optional<std::string> problem = toFile ? OutputPathProblem(options.output) : std::nullopt) {
    Complain(kCommand, *problem);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  SecretText secret;
  const ReturnFacts facts = LookAtReturn(options.returnPath);
  bool passwordGiven = false;
  if (!PasswordForReturn(kCommand, facts, options.password, secret, passwordGiven)) {
    return StatusCode(ExitStatus::kNoPassword);
  }
  OpenedReturn opened;
  ReadReturn(options.returnPath, passwordGiven ? secret.c_str() : nullptr, opened);
  // The password is needed only for ReadReturn, so it is cleared before any later step or early
  // return. passwordGiven stays behind to tell an empty password from none, which ProblemOf and
  // the note below still need.
  secret.Clear();
  const ReturnProblem problem = ProblemOf(opened, passwordGiven);
  if (!problem.line.empty()) {
    // A path that names no readable file is said as such.
    const std::optional<std::string> pathProblem = ReturnPathProblem(facts);
    // Both conditions matter: a path problem replaces the general line only when reading failed
    // with kFileError. A wrong password, for example, keeps its own words even if
    // ReturnPathProblem has something to say.
    Complain(kCommand, pathProblem && problem.status == ExitStatus::kFileError
                           ? *pathProblem
                           : options.returnPath + ": " + problem.line);
    return StatusCode(problem.status);
  }
  if (passwordGiven && !opened.container.isProtected && options.verbosity != Verbosity::kQuiet) {
    Complain(kCommand, "note: " + options.returnPath + " is not protected; the password was not used");
  }

  const std::string text = FormatDescription(DescribeForms(opened.forms, opened.flags));
  if (!toFile) {
    // stdio may hold the text in its buffer, so a full disk or closed pipe can show only at the
    // flush; without it the command could return kOk for text that never arrived.
    if (!WriteWhole(stdout, text) || std::fflush(stdout) != 0) {
      Complain(kCommand, "cannot write the standard output");
      return StatusCode(ExitStatus::kOutputFailed);
    }
    return StatusCode(ExitStatus::kOk);
  }
  // The description holds the return's values, in the clear.
  const NewFileAccess access(opened.container.isProtected ? NewFileAccess::Rule::kOwnerOnly
                                                          : NewFileAccess::Rule::kNoWiderThanSource,
                             options.returnPath);
  std::string error;
  // Nothing refers to access by name, but it has to be constructed before this call and stay in
  // scope through it, since the new file is made here.
  if (!WriteFileAtomically(options.output, text, error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddUnpackCommand(CLI::App& app, int& status) {
  // CLI11 writes into these fields and runs the callback while parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive; status is held by reference, so
  // the caller's variable must outlive the parse.
  auto options = std::make_shared<UnpackOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("RETURN", options->returnPath)->required();
  command->add_option("-o,--output", options->output);
  AddPasswordOptions(*command, options->password, false);
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunUnpack(*options); });
}

}  // namespace lx::cli
