#include "return_problems.h"

namespace lx::cli {

ReturnProblem ProblemOf(const OpenedReturn& opened, bool passwordGiven) {
  switch (opened.stage()) {
    case OpenedReturn::Stage::kContainer:
      return {ExitStatus::kFileError,
              std::string("not a return file: ") +
                  (opened.container.problem != nullptr ? opened.container.problem : "unreadable")};
    case OpenedReturn::Stage::kOpening:
      if (opened.wrongPassword) {
        return {ExitStatus::kBadPassword,
                passwordGiven ? "wrong password: the decrypted body does not begin with C0 45"
                              : "the return is protected: give its password with --password-file"};
      }
      return {ExitStatus::kFileError, "the body cannot be read"};
    case OpenedReturn::Stage::kHead:
      return {ExitStatus::kBadReturn, "not a tax-year-2005 return: the head check failed " +
                                         opened.HeadFailure()};
    case OpenedReturn::Stage::kRecords:
      return {ExitStatus::kBadReturn,
              "the record tree cannot be parsed; " + std::to_string(opened.forms.count()) +
                  " forms were read before the failure"};
    case OpenedReturn::Stage::kComplete: break;
  }
  return {};
}

}  // namespace lx::cli
