// Running the built lximport executable from a test: its arguments, what its
// standard input holds, and what it printed and returned.
#pragma once

#include <string>
#include <vector>

namespace lx::clitest {

struct CliRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error

  // The lines of standard error, without their line ends.
  std::vector<std::string> ErrLines() const;
};

// Runs lximport with the arguments (no shell in between); the standard input
// holds the given bytes and is not a terminal.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "");

// The argument vector of an lximport run, as exec and posix_spawn take it:
// the executable's path, the arguments, then a null.
class CliArgv {
 public:
  explicit CliArgv(const std::vector<std::string>& args);
  CliArgv(const CliArgv&) = delete;
  CliArgv& operator=(const CliArgv&) = delete;
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

struct TerminalRun {
  int status = -1;     // the exit status, or -1 when it did not exit normally
  std::string screen;  // everything the terminal showed
};

// Runs lximport on a new pseudo-terminal and collects the screen until the
// program ends. At each password prompt shown it types the next of `typed`
// as it is ("secret\n" for a line, "\x04" for Ctrl-D); a program that waits
// longer than 20 seconds for anything is ended, with status -1. A terminal
// of `columns` columns (24 rows) says its size; one of 0 says none.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& typed = {},
                          unsigned short columns = 0);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace lx::clitest
