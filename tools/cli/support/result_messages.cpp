/*
 * Turns a conversion's result code into words and an exit status by searching one constant table,
 * which is checked for repeats while compiling. A code that the table lacks gets one shared
 * generic entry, so a lookup yields a message for any 16-bit value. The two bad-password functions
 * narrow a single entry of that table by two facts about the run, and fall back to the entry
 * itself when neither fact explains the failure.
 */
#include "result_messages.h"

#include <array>
#include <cstdio>

#include "entry/result_codes.h"

namespace lx::cli {
namespace {

// The texts are views of string literals, so they stay valid for the whole run. An empty hint
// means there is nothing to try.
constexpr std::array kMessages = {
    ResultMessage{kResultOk, ExitStatus::kOk, "the conversion ran to its end", ""},
    ResultMessage{kResultFileError, ExitStatus::kFileError,
                  "the return file cannot be opened or read as a return",
                  "`lximport inspect RETURN` shows what is wrong with the file"},
    ResultMessage{kResultOutputRefused, ExitStatus::kOutputRefused,
                  "the form-writing library refused to open the output",
                  "check that the output's folder exists and is writable"},
    ResultMessage{kResultBadReturn, ExitStatus::kBadReturn,
                  "the return is not a tax-year-2005 return, or its data could not be converted",
                  "`lximport inspect RETURN` shows the head check and the forms, and `lximport "
                  "convert RETURN -o OUTPUT.json --trace` the step that failed"},
    ResultMessage{kResultHostNotLoaded, ExitStatus::kHostNotLoaded,
                  "the form-writing library cannot be loaded",
                  "check that --host-lib names a shared library built for this platform"},
    ResultMessage{kResultHostIncomplete, ExitStatus::kHostIncomplete,
                  "the form-writing library lacks one of lxOpen, lxClose, lxBeginForm, "
                  "lxBeginChildForm, lxEndForm, lxWriteNum and lxWriteStr",
                  "point --host-lib at a complete form-writing library"},
    ResultMessage{kResultBadPassword, ExitStatus::kBadPassword,
                  "the password is wrong, or a password was given for a return that is not "
                  "protected",
                  "give the return's password with --password-file or --password-stdin, and "
                  "none for an unprotected return"},
};

// Each documented code once, each with its own exit status.
constexpr bool Distinct() {
  // Starting b after a compares each pair once: 21 pairs for the seven rows.
  for (size_t a = 0; a < kMessages.size(); ++a) {
    for (size_t b = a + 1; b < kMessages.size(); ++b) {
      if (kMessages[a].code == kMessages[b].code) return false;
      if (kMessages[a].status == kMessages[b].status) return false;
    }
  }
  return true;
}
// DescribeResult stops at the first match, so a second row with the same code could never be
// reached.
static_assert(Distinct(), "one message and one exit status per result code");

// The 0 is not the code that was looked up; a caller that shows the code must use the one it
// passed in.
constexpr ResultMessage kUnknown{0, ExitStatus::kUnknownResult,
                                 "the library returned a result code it does not document",
                                 "report the code together with the return file's inspection"};

}  // namespace

std::string HexCode(uint16_t code) {
  // "0x", four digits and the closing zero take 7 bytes, the most a 16-bit code can need; 10
  // becomes "0x000A".
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
  return hex;
}

const ResultMessage& DescribeResult(uint16_t code) {
  for (const ResultMessage& message : kMessages) {
    if (message.code == code) return message;
  }
  return kUnknown;
}

std::string_view BadPasswordWhat(bool fileIsProtected, bool passwordGiven) {
  // The two mismatches go first, so a protected file that passes both tests surely came with a
  // password.
  if (!fileIsProtected && passwordGiven) return "a password was given, but the return is not protected";
  if (fileIsProtected && !passwordGiven) return "the return is protected and no password was given";
  // The check is the decrypted body's first bytes: a key block damaged in the
  // file fails it just as a wrong password does.
  if (fileIsProtected) return "the password is wrong, or the file is damaged where the password is checked";
  return DescribeResult(kResultBadPassword).what;
}

// Tests the same cases in the same order as BadPasswordWhat, so that the hint fits the sentence
// shown with it.
std::string_view BadPasswordHint(bool fileIsProtected, bool passwordGiven) {
  if (!fileIsProtected && passwordGiven) return "convert it without --password-file or --password-stdin";
  if (fileIsProtected && !passwordGiven)
    return "give its password with --password-file or --password-stdin, or run on a terminal "
           "to be asked for it";
  if (fileIsProtected)
    return "check the password; one line end at the end of a password file is not part of it, but a space "
           "before it is (cmd's 'echo secret > FILE' writes one: write '(echo secret)> FILE'); if the right "
           "password is refused, look for an undamaged copy of the return";
  return DescribeResult(kResultBadPassword).hint;
}

}  // namespace lx::cli
