/*
 * Makes the reviews folder inside the user's Documents, hands a page to the shell to open, and
 * keeps a console window up until Enter is pressed. Text is converted between the tool's UTF-8 and
 * the wide strings of the Windows calls inside each function, and a failed call's code becomes
 * words in the reason.
 */
#include "desktop.h"

#include <shlobj.h>
#include <shellapi.h>

#include "wide_text_windows.h"

namespace lx::cli {

std::string MakeReviewsFolder(std::string& reason) {
  wchar_t documents[MAX_PATH];
  const HRESULT found = SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr,
                                         SHGFP_TYPE_CURRENT, documents);
  if (FAILED(found)) {
    reason = "Windows names no Documents folder for this user: " + SystemMessage(static_cast<DWORD>(found));
    return {};
  }
  std::wstring folder = documents;
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  folder += L"lximport reviews";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    reason = "cannot make " + Utf8FromWide(folder) + ": " + SystemMessage(GetLastError());
    return {};
  }
  // ERROR_ALREADY_EXISTS is also given when a file has that name, so the attributes decide whether
  // it is a folder.
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    reason = Utf8FromWide(folder) + " is not a folder";
    return {};
  }
  return Utf8FromWide(folder);
}

bool OpenInBrowser(const std::string& path, std::string& reason) {
  const std::wstring file = WideFromUtf8(path);
  // The zeroed request leaves lpVerb null, which asks for the file type's default action.
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  // The tool ends soon after: the shell must have started the program first.
  request.fMask = SEE_MASK_NOASYNC;
  request.lpFile = file.c_str();
  request.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&request)) {
    reason = "Windows could not open it: " + SystemMessage(GetLastError());
    return false;
  }
  return true;
}

void HoldOwnWindow(std::string_view words) {
  // A console shared with another process (cmd, PowerShell) stays open;
  // one whose input is not the console is not read from.
  DWORD processes[2];
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // Room for two is enough: the call returns the full count even when the array is too small, so 1
  // means this process alone. GetConsoleMode fails on a handle redirected to a file or pipe.
  if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(input, &mode) ||
      !GetConsoleMode(output, &mode)) {
    return;
  }
  const std::wstring text = WideFromUtf8(words);
  DWORD written = 0;
  WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  wchar_t line[64];
  DWORD read = 0;
  ReadConsoleW(input, line, 64, &read, nullptr);
}

}  // namespace lx::cli
