// What each result code of a conversion means to the person running lximport:
// one line saying what went wrong and what to try, and the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace lx::cli {

struct ResultMessage {
  uint16_t code;
  ExitStatus status;
  std::string_view what;  // what went wrong
  std::string_view hint;  // what to try
};

// A result code as people and the results file read it: "0xFFFA".
std::string HexCode(uint16_t code);

// The message of a result code; an undocumented code gets a generic one.
const ResultMessage& DescribeResult(uint16_t code);

// The bad-password code covers two causes; the container tells them apart.
std::string_view BadPasswordWhat(bool fileIsProtected, bool passwordGiven);
std::string_view BadPasswordHint(bool fileIsProtected, bool passwordGiven);

}  // namespace lx::cli
