// Driving the recording fake host from a test: its configuration variables,
// its log, and whether a library is still loaded in the test's process.
#pragma once

#include <string>
#include <vector>

namespace lx::test {

// Sets (or, for a null value, removes) a variable of the process's
// environment, where a library loaded into the process reads it.
void SetEnvironment(const char* name, const char* value);

// The fake host's configuration for the length of a test: a fresh log at
// logPath and the given refusals ("lxEndForm:2,lxWriteStr:10"); everything is
// unset again on destruction.
class FakeHostSession {
 public:
  explicit FakeHostSession(std::string logPath, const std::string& refuse = "",
                           bool openFails = false);
  FakeHostSession(const FakeHostSession&) = delete;
  FakeHostSession& operator=(const FakeHostSession&) = delete;
  ~FakeHostSession();

  // The log's lines so far, without their line ends.
  std::vector<std::string> Log() const;

 private:
  std::string logPath_;
};

// The built fake hosts: all seven functions, and all but lxWriteStr.
std::string FakeHostPath();
std::string FakeHostWithoutWriteStrPath();

// Whether the library at this path is loaded in the process now. Asking does
// not load it.
bool IsLibraryLoaded(const std::string& path);

}  // namespace lx::test
