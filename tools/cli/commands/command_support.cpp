#include "command_support.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dash_paths.h"

namespace lx::cli {

void AddPasswordOptions(CLI::App& command, PasswordOptions& options, bool withStdin) {
  CLI::Option* file = command.add_option_function<std::string>(
      "--password-file", [&options](const std::string& path) { options.file = path; });
  file->check(NotStandardStream(withStdin ? "use --password-stdin"
                                          : "a password file is read by path"));
  if (!withStdin) return;
  CLI::Option* input = command.add_flag("--password-stdin", options.fromStdin);
  file->excludes(input);
}

void AddVerbosityOptions(CLI::App& command, Verbosity& verbosity) {
  CLI::Option* quiet =
      command.add_flag_callback("-q,--quiet", [&verbosity] { verbosity = Verbosity::kQuiet; });
  CLI::Option* verbose =
      command.add_flag_callback("-v,--verbose", [&verbosity] { verbosity = Verbosity::kVerbose; });
  quiet->excludes(verbose);
}

CLI::Validator WholeNumberIn(unsigned low, unsigned high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && *end == '\0' && value >= low && value <= high) return {};
        return "'" + text + "' is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
      },
      "", "WholeNumberIn");
}

CLI::Validator SecondsAboveZero() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0' && std::isfinite(value) && value > 0) return {};
        return "'" + text + "' is not a number of seconds above 0 (for instance 60 or 2.5)";
      },
      "", "SecondsAboveZero");
}

CLI::Validator OneOf(std::vector<std::string> words) {
  return CLI::Validator(
      [words](std::string& text) -> std::string {
        for (const std::string& word : words) {
          if (text == word) return {};
        }
        std::string listed;
        for (size_t i = 0; i < words.size(); ++i) {
          listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        }
        return "'" + text + "' is not one of " + listed;
      },
      "", "OneOf");
}

bool PasswordForReturn(std::string_view command, const ReturnFacts& facts, const PasswordOptions& options,
                       SecretText& secret, bool& given) {
  std::string error;
  const PasswordOutcome outcome =
      ObtainPassword(options, facts.isProtected() ? &facts.path : nullptr, secret, error);
  if (outcome == PasswordOutcome::kFailed) {
    Complain(command, error);
    return false;
  }
  given = outcome == PasswordOutcome::kGiven;
  return true;
}

}  // namespace lx::cli
