/*
 * Maps the stage at which reading stopped to an exit status and one line of text, adding the
 * detail that OpenedReturn kept for that stage.
 */
#include "return_problems.h"

#include "result_messages.h"

namespace lx::cli {

ReturnProblem ProblemOf(const OpenedReturn& opened, bool passwordGiven) {
  switch (opened.stage()) {
    case OpenedReturn::Stage::kContainer:
      return {ExitStatus::kFileError,
              std::string("not a return file: ") +
                  (opened.container.problem != nullptr ? opened.container.problem : "unreadable")};
    case OpenedReturn::Stage::kOpening:
      // Opening fails in two ways with different statuses: a password problem, worded by whether
      // one was given at all, and a body that cannot be read, which counts as a file error.
      if (opened.wrongPassword) {
        // The same words as convert's: a damaged key block fails the check
        // just as a wrong password does.
        return {ExitStatus::kBadPassword,
                passwordGiven ? std::string(BadPasswordWhat(true, true)) + "; " + std::string(BadPasswordHint(true, true))
                              : "the return is protected: give its password with --password-file"};
      }
      return {ExitStatus::kFileError, "the body cannot be read"};
    case OpenedReturn::Stage::kHead:
      return {ExitStatus::kBadReturn, "not a tax-year-2005 return: the head check failed " +
                                         opened.HeadFailure()};
    case OpenedReturn::Stage::kRecords:
      // The form store keeps what was parsed before the failure, so its count tells how far the
      // parse came.
      return {ExitStatus::kBadReturn,
              "the record tree cannot be parsed; " + std::to_string(opened.forms.count()) +
                  " forms were read before the failure"};
    case OpenedReturn::Stage::kComplete: break;
  }
  // Reached for a complete return: the default values, kOk and an empty line, mean no problem.
  return {};
}

}  // namespace lx::cli
