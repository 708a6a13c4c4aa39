// rand_s, for the replies pipe's name.
#define _CRT_RAND_S
#include "worker_process.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "paths.h"
#include "wide_text_windows.h"

namespace lx::cli {
namespace {

HANDLE HandleOf(intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// One argument as CommandLineToArgvW and the C runtime read it back.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The job that holds every worker: closing its last handle, which the
// system does when the batch ends in any way, ends them all.
HANDLE WorkersJob() {
  static const HANDLE job = [] {
    const HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

// The exceptions a crashing host library is known to end a worker with.
struct ExceptionName {
  DWORD code;
  const char* name;
};
constexpr ExceptionName kExceptionNames[] = {
    {0xC0000005u, "an access violation"},
    {0xC00000FDu, "a stack overflow"},
    {0xC0000409u, "a fast fail"},
};

// What ended a process, from its exit code: an exception's code, or an exit
// status.
ProcessEnd EndOf(DWORD code) {
  ProcessEnd end;
  end.number = static_cast<int>(code);
  if ((code & 0xF0000000u) != 0xC0000000u) {
    end.kind = ProcessEnd::Kind::kExited;
    return end;
  }
  end.kind = ProcessEnd::Kind::kKilled;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  end.reason = std::string("was ended by exception ") + hex;
  for (const ExceptionName& known : kExceptionNames) {
    if (known.code == code) end.reason += std::string(" (") + known.name + ")";
  }
  return end;
}

// What a worker killed by us exits with.
constexpr UINT kKilledCode = 0xC000013Au;

// The pipe of a worker's replies. The batch waits for replies on all its
// workers at once, which takes overlapped reads, and an anonymous pipe has
// none: so it is a named pipe, overlapped at the batch's end and a plain
// handle at the worker's, which its C runtime uses as any standard output.
// Its name is new (this process, a count, and random bits); it is the first
// and only instance, for this machine's processes alone, and the worker's
// end connects to it at once: another process that got there first makes
// the worker's end fail to open, and the start with it.
bool MakeRepliesPipe(SECURITY_ATTRIBUTES& inheritable, HANDLE& batchEnd, HANDLE& workerEnd) {
  static unsigned long made = 0;
  unsigned int random[2] = {};
  if (rand_s(&random[0]) != 0 || rand_s(&random[1]) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  const std::wstring name = L"\\\\.\\pipe\\lximport-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(++made) + L"-" + std::to_wstring(random[0]) + L"-" +
                           std::to_wstring(random[1]);
  // Not inheritable: the worker inherits its own end alone.
  batchEnd = CreateNamedPipeW(name.c_str(),
                              PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                              64 * 1024, 0, nullptr);
  if (batchEnd == INVALID_HANDLE_VALUE) {
    batchEnd = nullptr;
    return false;
  }
  workerEnd = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
  if (workerEnd == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    CloseHandle(batchEnd);
    batchEnd = workerEnd = nullptr;
    SetLastError(failure);
    return false;
  }
  return true;
}

}  // namespace

bool WorkerProcess::Start(const std::string& executable, std::span<const std::string> arguments,
                          std::string& error) {
  // The child's ends are inheritable, and the child inherits those alone.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE requestsRead = nullptr;
  HANDLE requestsWrite = nullptr;
  HANDLE repliesRead = nullptr;
  HANDLE repliesWrite = nullptr;
  if (!CreatePipe(&requestsRead, &requestsWrite, &inheritable, 0)) {
    error = "cannot make a pipe for a worker: " + SystemMessage(GetLastError());
    return false;
  }
  if (!MakeRepliesPipe(inheritable, repliesRead, repliesWrite)) {
    error = "cannot make a pipe for a worker: " + SystemMessage(GetLastError());
    CloseHandle(requestsRead);
    CloseHandle(requestsWrite);
    return false;
  }
  SetHandleInformation(requestsWrite, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr);
  auto closeAll = [&] {
    for (HANDLE h : {requestsRead, requestsWrite, repliesRead, repliesWrite, nowhere}) {
      if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  };
  HANDLE inherited[] = {requestsRead, repliesWrite, nowhere};
  HANDLE job = WorkersJob();
  SIZE_T attributeBytes = 0;
  InitializeProcThreadAttributeList(nullptr, 2, 0, &attributeBytes);
  std::string attributeStore(attributeBytes, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStore.data());
  if (nowhere == INVALID_HANDLE_VALUE || job == nullptr ||
      !InitializeProcThreadAttributeList(attributes, 2, 0, &attributeBytes) ||
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                 nullptr, nullptr)) {
    error = "cannot start a worker (" + executable + "): " + SystemMessage(GetLastError());
    closeAll();
    return false;
  }
  // Where the system can (Windows 10 on), the worker is born in the job: a
  // batch killed between making a worker and tying it to the job would
  // leave it suspended for ever. Elsewhere it is tied to the job before it
  // runs.
  const bool bornInJob = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job,
                                                   sizeof job, nullptr, nullptr) != 0;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = requestsRead;
  startup.StartupInfo.hStdOutput = repliesWrite;
  startup.StartupInfo.hStdError = nowhere;
  startup.lpAttributeList = attributes;
  std::wstring line;
  for (const std::string& argument : arguments) AppendQuoted(line, WideFromUtf8(argument));
  const std::wstring program = WideFromUtf8(executable);
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job; without a console, so that the
  // console's Ctrl+C reaches the batch alone, which decides for its workers.
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT |
                                          CREATE_UNICODE_ENVIRONMENT,
                                      nullptr, nullptr, &startup.StartupInfo, &process);
  const DWORD failure = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  CloseHandle(requestsRead);
  CloseHandle(repliesWrite);
  CloseHandle(nowhere);
  if (!started) {
    CloseHandle(requestsWrite);
    CloseHandle(repliesRead);
    error = "cannot start a worker (" + executable + "): " + SystemMessage(failure);
    return false;
  }
  if (!bornInJob && !AssignProcessToJobObject(job, process.hProcess)) {
    const DWORD why = GetLastError();
    TerminateProcess(process.hProcess, kKilledCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(requestsWrite);
    CloseHandle(repliesRead);
    error = "cannot start a worker (" + executable + "): it cannot be tied to the batch: " + SystemMessage(why);
    return false;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  id_ = reinterpret_cast<intptr_t>(process.hProcess);
  input_ = ByteStream::Owned(reinterpret_cast<ByteStream::Native>(requestsWrite));
  output_ = ByteStream::Waitable(reinterpret_cast<ByteStream::Native>(repliesRead));
  if (!output_.valid()) {
    End(true);
    error = "cannot make a pipe for a worker: " + SystemMessage(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

ProcessEnd WorkerProcess::End(bool kill) {
  if (!running()) return {};
  const HANDLE process = HandleOf(id_);
  if (kill) TerminateProcess(process, kKilledCode);
  input_.Close();
  output_.Close();
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(process, &code) != 0;
  CloseHandle(process);
  id_ = kNoProcess;
  if (!known) return {};
  if (code == kKilledCode) {
    ProcessEnd end;
    end.kind = ProcessEnd::Kind::kKilled;
    end.number = static_cast<int>(code);
    end.reason = "was killed";
    return end;
  }
  return EndOf(code);
}

std::string ThisProgram() { return RunningExecutablePath(); }

unsigned ProcessorCount() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1u;
}

std::string HostName() {
  wchar_t name[256] = {};
  DWORD size = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return "localhost";
  return Utf8FromWide(name);
}

uint64_t ProcessNumber() { return GetCurrentProcessId(); }

namespace {

// A crash ends the worker with the exception's code before the system hands
// it to a debugger: one named in AeDebug (Wine's winedbg always is) would
// start, and would write its report into the worker's standard output, the
// batch's pipe of replies.
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndWithParent() {
  // The batch's job object ends its workers with it. A crash must end the
  // worker at once, with no dialog and no debugger waiting for a person.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndAtOnce);
}

ByteStream TakeStandardOutput() {
  const HANDLE self = GetCurrentProcess();
  HANDLE replies = nullptr;
  if (!DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &replies, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return ByteStream();
  }
  const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
  const int runtimeNowhere = _open("NUL", _O_WRONLY | _O_BINARY);
  if (nowhere == INVALID_HANDLE_VALUE || runtimeNowhere < 0 || !SetStdHandle(STD_OUTPUT_HANDLE, nowhere) ||
      _dup2(runtimeNowhere, 1) != 0) {
    CloseHandle(replies);
    return ByteStream();
  }
  _close(runtimeNowhere);
  return ByteStream::Owned(reinterpret_cast<ByteStream::Native>(replies));
}

}  // namespace lx::cli
