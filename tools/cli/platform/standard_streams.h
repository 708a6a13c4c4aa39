// What the program starts with: its arguments, and its standard streams,
// which carry the same bytes on every system: UTF-8 with "\n" line ends to a
// file or a pipe, and text a person can read on a console.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace lx::cli {

// The program's arguments in UTF-8, whatever the system's code page: on
// Windows from its UTF-16 command line, elsewhere argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Before anything is written: on Windows, the standard streams in binary mode,
// so that no "\n" becomes "\r\n" in JSON or a report.
void SetUpStandardStreams();

// Writes text, UTF-8, to stream in one piece: on a Windows console as UTF-16
// (the console shows UTF-8 bytes as its code page's characters), elsewhere
// as bytes. False when not all of it could be written.
bool WriteWhole(std::FILE* stream, std::string_view text);

}  // namespace lx::cli
