// lximport pack: a return file written by our own writer from a description
// (description_json.h), protected when a password file is given.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "base/secure_wipe.h"
#include "command_support.h"
#include "commands.h"
#include "dash_paths.h"
#include "path_checks.h"
#include "description_json.h"
#include "exit_status.h"
#include "secret_text.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace lx::cli {
namespace {

// Turns a JSON description into a return file: text to ReturnDescription, then to a body, then to
// a container, which is written to the output path. RunPack stops at the first step that fails,
// with a status telling bad input from a missing password or a failed write. The password is
// obtained only once the body is built, so a faulty description is reported without it. The two
// builders signal failure by an empty result, which has to be tested before the next step.
constexpr std::string_view kCommand = "pack";
// A description is read whole into memory before it is parsed: a larger file
// is refused rather than left to exhaust the memory.
constexpr uint64_t kMaxDescriptionBytes = uint64_t{1} << 30;

struct PackOptions {
  std::string description;
  std::string output;
  PasswordOptions password;
  DataFlags flags;
  bool stored = false;
  Verbosity verbosity = Verbosity::kNormal;  // accepted as by every command; it prints only errors
};

// The container writer takes the password as a string of its own; this copy
// is wiped before it is freed.
class ContainerPassword {
 public:
  // Only a reference is kept, so the guard can be set up before the password is stored; the
  // destructor acts on whatever the options hold by then.
  explicit ContainerPassword(ContainerOptions& options) : options_(options) {}
  // Not copyable, so that one guard answers for one set of options.
  ContainerPassword(const ContainerPassword&) = delete;
  ContainerPassword& operator=(const ContainerPassword&) = delete;
  // With no password set there is nothing to wipe. The options must still be alive here, which
  // holds when the guard is declared after them, as locals are destroyed in reverse order.
  ~ContainerPassword() {
    if (options_.password) SecureWipe(options_.password->data(), options_.password->size());
  }

 private:
  ContainerOptions& options_;
};

int RunPack(const PackOptions& options) {
  if (SameFile(options.output, options.description)) {
    Complain(kCommand, "the output " + options.output + " is the description itself; nothing was written");
    return StatusCode(ExitStatus::kUsage);
  }
  if (options.password.file && SameFile(options.output, *options.password.file)) {
    Complain(kCommand, "the output " + options.output + " is the password file; nothing was written");
    return StatusCode(ExitStatus::kUsage);
  }
  if (const std::optional<std::string> problem = OutputPathProblem(options.output)) {
    Complain(kCommand, *problem);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  std::string text;
  std::string error;
  if (!ReadWholeFile(options.description, kMaxDescriptionBytes, text, error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kBadInput);
  }
  const std::optional<ReturnDescription> description = ParseDescription(text, options.flags, error);
  if (!description) {
    Complain(kCommand, options.description + ": " + error);
    return StatusCode(ExitStatus::kBadInput);
  }
  BodyWriteOptions bodyOptions;
  bodyOptions.stored = options.stored;
  const std::vector<uint8_t> body = BuildReturnBody(*description, bodyOptions);
  if (body.empty()) {
    Complain(kCommand, options.description +
                           ": cannot be written as a return file: a table or text is too long "
                           "for its 16-bit length, or there are too many forms");
    return StatusCode(ExitStatus::kBadInput);
  }

  SecretText secret;
  if (ObtainPassword(options.password, nullptr, secret, error) == PasswordOutcome::kFailed) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kNoPassword);
  }
  ContainerOptions container;
  container.swapped = description->flags.swapped;
  const ContainerPassword wipe(container);
  if (options.password.file) container.password.emplace(secret.view());
  secret.Clear();
  const std::vector<uint8_t> file = WriteReturnContainer(body, container);
  if (file.empty()) {
    Complain(kCommand, options.description + ": cannot be written as a return file: the body is "
                                             "too long for a 32-bit size");
    return StatusCode(ExitStatus::kBadInput);
  }
  // The return holds what the description does: no one else may read it.
  const NewFileAccess access(NewFileAccess::Rule::kNoWiderThanSource, options.description);
  if (!WriteFileAtomically(options.output, file, error)) {
    Complain(kCommand, error);
    return StatusCode(ExitStatus::kOutputFailed);
  }
  return StatusCode(ExitStatus::kOk);
}

}  // namespace

void AddPackCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<PackOptions>();
  CLI::App* command = app.add_subcommand(std::string(kCommand));
  command->add_option("DESCRIPTION", options->description)->required();
  command->add_option("-o,--output", options->output)
      ->required()
      ->check(NotStandardStream("a return file is written by path"));
  AddPasswordOptions(*command, options->password, false);
  command->add_flag("--order", options->flags.order);
  command->add_flag("--layout", options->flags.layout);
  command->add_flag("--swapped", options->flags.swapped);
  command->add_flag("--stored", options->stored);
  AddVerbosityOptions(*command, options->verbosity);
  command->callback([options, &status] { status = RunPack(*options); });
}

}  // namespace lx::cli
