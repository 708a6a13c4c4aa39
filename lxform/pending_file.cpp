/*
 * Create opens a temporary file beside the target, and Commit fills it and moves it over the
 * target. A non-null file_ marks a file as pending. Commit and Discard both close the stream
 * before the temporary name is moved or removed.
 */
#include "pending_file.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lxform {

namespace {

// What differs between the platforms: whether a path names a folder, the
// process id that keeps the temporary names of concurrent writers apart,
// flushing a file to the disk, and the replacing move.
#if defined(_WIN32)
bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
long ProcessId() { return static_cast<long>(_getpid()); }
bool SyncToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }
bool ReplaceFile(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
bool IsFolder(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}
long ProcessId() { return static_cast<long>(getpid()); }
bool SyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }
bool ReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }
#endif

}  // namespace

bool PendingFile::Create(const char* finalPath) {
  // Must come before temporaryPath_ is overwritten, or an earlier pending file could no longer be
  // removed.
  Discard();
  if (finalPath == nullptr || *finalPath == '\0' || IsFolder(finalPath)) return false;
  finalPath_ = finalPath;
  // Process 42 writes "out.json" as "out.json.tmp-42"; staying in the same folder lets the move be
  // a plain rename.
  temporaryPath_ = finalPath_ + ".tmp-" + std::to_string(ProcessId());
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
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
