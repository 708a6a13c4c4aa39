// A file written under a temporary name in the folder of its final path and
// moved onto that path in one step, so the path holds either what it held
// before or the whole new document, never a part of it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lxform {

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Discard(); }

  // Creates the temporary file beside the file finalPath leads to (through
  // a symbolic link, which stays). False when it cannot be created (missing
  // folder, no permission) or finalPath names what a file must not replace:
  // a folder, a device, a FIFO, a socket, a link that leads nowhere, or on
  // Windows a device's name (NUL, CON...).
  bool Create(const char* finalPath);
  // Writes the bytes to the temporary file, flushes them to the disk and
  // replaces the final path with it. False on any failure, the temporary file
  // then removed and the final path untouched. Either way nothing is pending
  // afterwards.
  bool Commit(std::string_view bytes);
  // Closes and removes the temporary file, if one is pending.
  void Discard();

  bool pending() const { return file_ != nullptr; }

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  std::FILE* file_ = nullptr;
};

}  // namespace lxform
