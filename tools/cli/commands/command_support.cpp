#include "command_support.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "dash_paths.h"
#include "path_checks.h"
#include "paths.h"
#include "printed_text.h"
#include "returnfile/container_info.h"

namespace lx::cli {

void Complain(std::string_view command, std::string_view line) {
  Print(stderr, "lximport %.*s: %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(line.size()), line.data());
}

bool OutputAllowed(std::string_view command, const std::string& path) {
  const OutputDecision decision = DecideOutput(path);
  if (decision.writable() || decision.verdict == OutputVerdict::kNoFolder) return true;
  Complain(command, decision.words + "; nothing was written");
  return false;
}

void AddPasswordOptions(CLI::App& command, PasswordOptions& options, bool withStdin) {
  CLI::Option* file = command.add_option_function<std::string>(
      "--password-file", [&options](const std::string& path) { options.file = path; },
      "Read the password from FILE (one trailing line end is not part of it)");
  file->type_name("FILE");
  file->check(NotStandardStream(withStdin ? "use --password-stdin"
                                          : "a password file is read by path"));
  if (!withStdin) return;
  CLI::Option* input = command.add_flag("--password-stdin", options.fromStdin,
                                        "Read the password from the standard input");
  file->excludes(input);
}

void AddVerbosityOptions(CLI::App& command, Verbosity& verbosity) {
  CLI::Option* quiet = command.add_flag_callback(
      "-q,--quiet", [&verbosity] { verbosity = Verbosity::kQuiet; },
      "Print only errors on stderr (and a conversion in part)");
  CLI::Option* verbose = command.add_flag_callback(
      "-v,--verbose", [&verbosity] { verbosity = Verbosity::kVerbose; }, "Print the details as well");
  quiet->excludes(verbose);
}

bool ReturnIsProtected(const std::string& returnPath) {
  ContainerInfo info;
  return ReadContainerInfo(ToNativePath(returnPath).c_str(), info) == 1 && info.isProtected;
}

bool PasswordForReturn(std::string_view command, const std::string& returnPath,
                       const PasswordOptions& options, SecretText& secret, ReturnPassword& result) {
  result.fileIsProtected = ReturnIsProtected(returnPath);
  std::string error;
  const PasswordOutcome outcome = ObtainPassword(options, result.fileIsProtected,
                                                 "Password for " + returnPath + ": ", secret, error);
  if (outcome == PasswordOutcome::kFailed) {
    Complain(command, error);
    return false;
  }
  result.given = outcome == PasswordOutcome::kGiven;
  return true;
}

}  // namespace lx::cli
