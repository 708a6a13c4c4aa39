#include "pending_file.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace lxform {

namespace {

// What differs between the platforms: what a path leads to, the process id
// that keeps the temporary names of concurrent writers apart, giving the new
// file the owner of the one it replaces, flushing a file to the disk, and the
// replacing move.
#if defined(_WIN32)
// The names Windows keeps for devices, with or without an extension.
bool IsDeviceName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                         "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                         "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (base == device) return true;
  }
  return false;
}

bool ResolveTarget(const char* path, std::string& place) {
  place = path;
  if (IsDeviceName(place)) return false;
  // The attributes are the path's own, a link's too: none at all is nothing
  // there, a new file, told without opening anything.
  const DWORD attributes = GetFileAttributesA(path);
  const DWORD unseen = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
  if (unseen == ERROR_FILE_NOT_FOUND || unseen == ERROR_PATH_NOT_FOUND) return true;
  const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Nothing there: a new file. A link that leads nowhere is not replaced.
    const DWORD failure = GetLastError();
    return (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) &&
           (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                 (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (regular && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    char final[MAX_PATH + 8];
    const DWORD length = GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED);
    regular = length > 0 && length < sizeof final;
    if (regular) place.assign(final, length);
    if (place.rfind("\\\\?\\", 0) == 0 && place.rfind("\\\\?\\UNC\\", 0) != 0) place.erase(0, 4);
  }
  CloseHandle(file);
  return regular;
}
long ProcessId() { return static_cast<long>(_getpid()); }
bool KeepOwner(std::FILE*, const std::string&) { return true; }
bool SyncToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }
bool ReplaceFile(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
bool ResolveTarget(const char* path, std::string& place) {
  place = path;
  struct stat status {};
  if (lstat(path, &status) != 0) return errno == ENOENT;
  if (S_ISLNK(status.st_mode)) {
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return false;  // a link that leads nowhere
    place = resolved;
    std::free(resolved);
    if (stat(place.c_str(), &status) != 0) return false;
  }
  return S_ISREG(status.st_mode);
}
long ProcessId() { return static_cast<long>(getpid()); }
// Root replacing a user's file gives it back to that user.
bool KeepOwner(std::FILE* file, const std::string& place) {
  struct stat status {};
  if (geteuid() != 0 || stat(place.c_str(), &status) != 0) return true;
  return fchown(fileno(file), status.st_uid, status.st_gid) == 0;
}
bool SyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }
bool ReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }
#endif

}  // namespace

bool PendingFile::Create(const char* finalPath) {
  Discard();
  // A folder, a device, a FIFO or a link to nothing is never replaced by a
  // file; a link is followed, so that it stays and its target is replaced.
  if (finalPath == nullptr || *finalPath == '\0' || !ResolveTarget(finalPath, finalPath_)) return false;
  temporaryPath_ = finalPath_ + ".tmp-" + std::to_string(ProcessId());
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (file_ != nullptr && !KeepOwner(file_, finalPath_)) Discard();
  return file_ != nullptr;
}

bool PendingFile::Commit(std::string_view bytes) {
  if (file_ == nullptr) return false;
  // fflush must precede SyncToDisk, which only reaches bytes already handed from the stdio buffer
  // to the system.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
                       std::fflush(file_) == 0 && SyncToDisk(file_);
  // Closed even after a failed write; fclose can itself report an error, which also stops the
  // move.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (written && closed && ReplaceFile(temporaryPath_.c_str(), finalPath_.c_str())) return true;
  std::remove(temporaryPath_.c_str());
  return false;
}

void PendingFile::Discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temporaryPath_.c_str());
}

}  // namespace lxform
