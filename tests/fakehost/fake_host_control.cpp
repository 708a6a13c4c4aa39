/*
 * Steers the fake host through environment variables, the only channel between test and library. A
 * session sets them on construction and removes them on destruction. They belong to the whole
 * process, so sessions must not overlap, and one must exist before the lxOpen it is to affect.
 */
#include "fakehost/fake_host_control.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lx::test {

void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  // The C runtime's copy, which getenv in the loaded DLL reads (both use the
  // same msvcrt), and the process's own.
  _putenv_s(name, value == nullptr ? "" : value);
  SetEnvironmentVariableA(name, value);
#else
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
#endif
}

FakeHostSession::FakeHostSession(std::string logPath, const std::string& refuse, bool openFails)
    : logPath_(std::move(logPath)) {
  // The host appends to its log, so lines left from an earlier session would mix with the new
  // ones.
  std::remove(logPath_.c_str());
  SetEnvironment("LXFAKE_LOG", logPath_.c_str());
  SetEnvironment("LXFAKE_REFUSE", refuse.empty() ? nullptr : refuse.c_str());
  SetEnvironment("LXFAKE_OPEN_FAIL", openFails ? "1" : nullptr);
}

FakeHostSession::~FakeHostSession() {
  SetEnvironment("LXFAKE_LOG", nullptr);
  SetEnvironment("LXFAKE_REFUSE", nullptr);
  SetEnvironment("LXFAKE_OPEN_FAIL", nullptr);
}

// Can be called while the library is still loaded, since the host closes the log after each line.
std::vector<std::string> FakeHostSession::Log() const {
  std::vector<std::string> lines;
  std::ifstream in(logPath_, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string FakeHostPath() { return LX_FAKEHOST_PATH; }
std::string FakeHostWithoutWriteStrPath() { return LX_FAKEHOST_NOWRITESTR_PATH; }

bool IsLibraryLoaded(const std::string& path) {
#if defined(_WIN32)
  // Takes no reference, so there is nothing to give back here.
  return GetModuleHandleA(path.c_str()) != nullptr;
#else
  // RTLD_NOLOAD yields a handle only if the library is already in the process.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);  // gives back the reference the question took
  return true;
#endif
}

}  // namespace lx::test
