// A handle the batch holds open and inheritable is not a worker's: the
// program opens an inheritable event, starts itself as a worker would be
// started, and the child tries to signal the event through the handle's
// value. Through WorkerProcess the child must fail; through a plain
// CreateProcessW that inherits everything it succeeds, which shows that the
// check could fail. Exit 0 when both came out so.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "worker_process.h"

namespace {

// The child: signals the event, and replies "signalled" or "refused".
int Child(const char* value) {
  const auto handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(value, nullptr, 16)));
  const bool signalled = SetEvent(handle) != 0;
  const char* reply = signalled ? "signalled" : "refused";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), reply, static_cast<DWORD>(std::strlen(reply)), &written, nullptr);
  return 0;
}

std::string Hex(HANDLE handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
  return text;
}

// Started through the platform layer: what the child replied, and whether
// the event is set afterwards.
bool ThroughWorkerProcess(const std::string& self, HANDLE event, std::string& reply) {
  lx::cli::WorkerProcess worker;
  std::string error;
  const std::vector<std::string> arguments = {self, "child", Hex(event)};
  if (!worker.Start(self, arguments, error)) {
    std::fprintf(stderr, "the worker did not start: %s\n", error.c_str());
    return false;
  }
  char bytes[64];
  const ptrdiff_t got = worker.output().ReadSome(bytes, sizeof bytes, error);
  reply.assign(bytes, got > 0 ? static_cast<size_t>(got) : 0);
  worker.End(false);
  return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Started inheriting every inheritable handle, its output to a pipe.
bool InheritingAll(const std::string& self, HANDLE event, std::string& reply) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  CreatePipe(&read, &write, &inheritable, 0);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  std::wstring line = L"child child " + std::wstring(Hex(event).begin(), Hex(event).end());
  std::wstring program(self.begin(), self.end());
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "the inheriting child did not start: %lu\n", GetLastError());
    return false;
  }
  CloseHandle(write);
  char bytes[64];
  DWORD got = 0;
  ReadFile(read, bytes, sizeof bytes, &got, nullptr);
  reply.assign(bytes, got);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(read);
  return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "child") return Child(argv[2]);
  const std::string self = lx::cli::ThisProgram();
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  // Manual reset: the parent reads it without clearing it.
  const HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  std::string reply;
  const bool workerSignalled = ThroughWorkerProcess(self, event, reply);
  std::printf("worker: %s, event %s\n", reply.c_str(), workerSignalled ? "set" : "clear");
  const bool ok = reply == "refused" && !workerSignalled;
  ResetEvent(event);
  const bool inheritingSignalled = InheritingAll(self, event, reply);
  std::printf("inheriting everything: %s, event %s\n", reply.c_str(), inheritingSignalled ? "set" : "clear");
  CloseHandle(event);
  return ok && reply == "signalled" && inheritingSignalled ? 0 : 1;
}
