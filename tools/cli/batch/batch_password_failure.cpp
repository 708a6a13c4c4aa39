/*
 * Words the wrong-password failure by three facts: whether the return is protected, whether a
 * password was given, and which entry gave it. The cases are tested in order, each relying on
 * those before it having returned.
 */
#include "batch_password_failure.h"

#include <nlohmann/json.hpp>

#include "entry/result_codes.h"
#include "result_messages.h"

namespace lx::cli {
namespace {

// The key as a JSON string, as the passwords file has it: a key holding a line
// end or a quote stays one readable token in a one-line message.
std::string Quoted(std::string_view key) {
  // Indent -1 keeps the text on one line, and letters outside ASCII stay as they are. Invalid
  // UTF-8 is replaced, where the default handler would throw in the middle of reporting a failure.
  // The key a"b comes out as "a\"b".
  return nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string BatchPasswordFailure(bool fileIsProtected, bool passwordGiven, bool passwordsFile,
                                 std::string_view entry) {
  const std::string code = " (" + HexCode(kResultBadPassword) + ")";
  if (fileIsProtected && !passwordGiven) {
    return std::string(passwordsFile ? "no password for this protected return: add its path, its folder or \"*\" "
                                       "to the passwords file"
                                     : "no password for this protected return: give --passwords FILE with its "
                                       "path, its folder or \"*\"") +
           code;
  }
  // Must come before the general case: "*" is the last candidate tried, so reaching it means no
  // closer key matched, and the advice is to add one.
  if (fileIsProtected && entry == "*") {
    return "no key of the passwords file names this return or one of its folders, and the password of the "
           "default entry \"*\" is wrong for it, or the file is damaged where the password is checked" +
           code + "; add the return's path or its folder with its password";
  }
  if (fileIsProtected) {
    return "the password of the passwords file's entry " + Quoted(entry) +
           " is wrong, or the file is damaged where the password is checked" + code +
           "; check that entry, and if it is right, look for an undamaged copy of the return";
  }
  // Only an unprotected return gets here, and the caller must have given it a password, as this is
  // not tested again.
  return "the passwords file's entry " + Quoted(entry) + " gives a password, but the return is not protected" +
         code + "; an unprotected return is converted without one: remove that entry";
}

}  // namespace lx::cli
