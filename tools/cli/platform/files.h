// The platform layer's files: what the tool asks of the file system beyond
// a stream of bytes. A file put in place whole, a file appended to and read
// back, what a path names, who may use it, the space left, a lock held while
// the process lives, and a fresh private folder. Paths are the tool's own
// (UTF-8 where they are text, paths.h); a reason is the system's own words
// for a failure, which the caller puts in its message.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths.h"

namespace lx::cli {

// The system's own number for an open file: a descriptor, or a handle's value.
using NativeFile = intptr_t;
inline constexpr NativeFile kNoFile = -1;

// A new file beside its target, which takes the target's place only once it
// is complete: the target is then either the whole new file or what it was.
// Without PutInPlace the new file is removed again.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // Makes the new file in the target's folder, with the permissions any new
  // file of this process gets (NewFileAccess); run as root over an existing
  // target, it keeps the target's owner and group.
  bool Create(const std::string& target, std::string& reason);
  bool Write(const void* data, size_t size, std::string& reason);
  // Flushes the bytes to the disk and closes the file.
  bool Finish(std::string& reason);
  // Replaces the target with the finished file.
  bool PutInPlace(std::string& reason);

 private:
  NativePath target_;
  NativePath temp_;  // empty once in place
  NativeFile file_ = kNoFile;
};

// An open file read and written at the tool's own positions: the results
// file, appended line by line and read back, and a file read whole.
class OpenFile {
 public:
  enum class Mode : uint8_t {
    kRead,            // an existing file, read only
    kReadWrite,       // made when missing, kept as it is when there
    kReadWriteEmpty,  // made empty whether there or not
  };

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { Close(); }

  bool Open(const std::string& path, Mode mode, std::string& reason);
  void Close();

  // Its size, when it is a regular file; none for anything else.
  std::optional<uint64_t> RegularSize() const;
  // From the current position: how many bytes were read, 0 at the end, -1 on
  // an error. Interrupted reads are retried.
  ptrdiff_t Read(void* data, size_t size, std::string& reason) const;
  // Exactly size bytes at offset, leaving the current position as it was.
  bool ReadAt(void* data, size_t size, uint64_t offset, std::string& reason) const;
  // Every byte, at the current position.
  bool WriteAll(const void* data, size_t size, std::string& reason) const;
  bool Seek(uint64_t offset, std::string& reason) const;
  // Cuts the file to size bytes.
  bool Truncate(uint64_t size, std::string& reason) const;
  // The bytes written so far are on the disk (not every detail of the file's
  // own record needs to be).
  bool SyncData(std::string& reason) const;

 private:
  NativeFile file_ = kNoFile;
};

// Which file a path names, the same through every link to it: device and
// inode, or a volume's serial number and the file's index in it.
// An index of 0 tells nothing: some Windows file systems give none.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool known() const { return index != 0; }
  auto operator<=>(const FileIdentity&) const = default;
};

enum class FileKind : uint8_t { kNone, kRegular, kFolder, kOther };

// What a look at a path tells, through symbolic links.
struct FileFacts {
  FileKind kind = FileKind::kNone;  // kNone: nothing could be looked at there
  bool missing = false;  // kNone because nothing is there, or a folder on the way is not
  uint64_t size = 0;
  FileIdentity identity;
  int64_t modified = 0;  // nanoseconds since 1970
};
FileFacts LookAt(const std::string& path);
// The same but which file it is (its identity stays unknown), for the looks
// that never compare files: on Windows by the path's attributes where they
// tell it all, without opening the file or asking its volume for its serial
// number, which under Wine is a request to the mount manager at every look.
FileFacts LookAtWithoutIdentity(const std::string& path);

// What stands where an output is to go, its last link not followed: what an
// output would replace there, and whether it may.
enum class EntryKind : uint8_t {
  kMissing,      // nothing: a new file is made
  kRegular,
  kFolder,
  kCharDevice,   // a terminal, /dev/null; on Windows any device (NUL, CON, COM1)
  kBlockDevice,  // a disk
  kFifo,
  kSocket,
  kUnknown,      // the system would not say
};
struct OutputEntry {
  EntryKind kind = EntryKind::kMissing;  // of what the path leads to, through its links
  bool link = false;                     // the path itself is a symbolic link
  std::string linkTarget;                // what the link says, as written
  std::string place;        // the file an output replaces: where the links lead, or the path itself
  bool readOnly = false;    // an existing file whose mode or attribute forbids writing it
  bool reservedName = false;  // a name the system keeps for a device (Windows: CON, NUL, COM1...)
};
OutputEntry LookAtOutput(const std::string& path);

// Whether the name, a path's last part, is one Windows keeps for a device:
// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (and their superscript
// digits), in any case, with or without an extension; never on POSIX.
bool IsReservedDeviceName(const std::string& name);

// Who may read the files this process makes while this lives, the outputs
// of a return: no more than its source allows others (the owner's own
// permissions stay what the process gives any new file), or its user alone.
// On POSIX the process's umask, which every writer in the process (a host
// library too) obeys; on Windows the outputs the tool itself puts in place
// get a list that grants their user alone.
class NewFileAccess {
 public:
  enum class Rule : uint8_t { kNoWiderThanSource, kOwnerOnly };
  NewFileAccess(Rule rule, const std::string& source);
  NewFileAccess(const NewFileAccess&) = delete;
  NewFileAccess& operator=(const NewFileAccess&) = delete;
  ~NewFileAccess();

  // Whether files made now are their user's alone.
  static bool OwnerOnly();

 private:
  uint32_t was_ = 0;  // the umask, or the rule, to restore
};

// Makes an existing file its user's alone: mode 0600; on Windows the file
// is replaced by a copy made with a list that grants its user alone,
// inheriting nothing.
bool MakeOwnerOnly(const std::string& path, std::string& reason);

// Clears what keeps a file from being replaced where the system stops a
// rename over it: Windows' read-only attribute; nothing on POSIX.
bool AllowReplacing(const std::string& path, std::string& reason);
// One entry of a folder, and what it leads to.
struct FolderEntry {
  std::string name;
  bool link = false;                // a symbolic link (on Windows any reparse point)
  FileKind kind = FileKind::kNone;  // through a link; kNone: it leads nowhere
  FileIdentity identity;            // a regular file's
  std::string reason;               // kNone: the system's words for why
};

// The entries of a folder, "." and ".." left out, in no order; false with the
// reason when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& reason);

// Whether the folder holds an entry of that name: a file, a folder, or a link,
// even one that leads nowhere.
bool EntryExists(const std::string& path);

// Whether this process may open the file for reading.
bool MayRead(const std::string& path);
// Whether the path is a folder in which this process may make and remove
// files (false for a missing one, or a file).
bool MayWriteInto(const std::string& folder);

// Moves a finished file onto target, replacing what is there, in one step:
// target is then either what it was or the whole file. Run as root over an
// existing file, the moved file takes that file's owner and group, as a
// replacement made beside it would. kOtherVolume: the two are on different
// file systems (a link that leads off the volume), which a move cannot
// cross; nothing was changed.
enum class MoveOutcome : uint8_t { kMoved, kOtherVolume, kFailed };
MoveOutcome MoveOnto(const std::string& from, const std::string& target, std::string& reason);

// Who but its owner may use a file, through symbolic links.
struct FilePermissions {
  bool othersMay = false;  // anyone but the owner may read or change it
  std::string shown;       // the permissions as the system's own tools show them: "mode 0644"
  std::string remedy;      // the command that makes the file its owner's alone
};
std::optional<FilePermissions> PermissionsOf(const std::string& path, std::string& reason);

// The bytes an unprivileged writer may still put on the file system that
// holds the folder; none when that cannot be told.
std::optional<uint64_t> FreeSpace(const std::string& folder);

// Removes a file, or a link; false when nothing was removed.
bool RemoveFile(const std::string& path);

// Makes the folder and every folder on the way to it that is missing; true
// when it is a folder now, else false with the reason.
bool MakeFolders(const std::string& path, std::string& reason);

// Gives a file another name on the same volume, replacing what has that name
// (whoever calls this has decided that it may); false with the reason.
bool MoveFileTo(const std::string& from, const std::string& to, std::string& reason);

// A lock on a file, held from Take until this is destroyed or the process
// ends, however it ends; another process's attempt sees it held.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Makes the file, private to its owner, when it is missing, and waits for
  // its lock.
  bool Take(const std::string& path, std::string& reason);

  // Takes the lock at once when no process holds it, making the file (with
  // the permissions any new file of this process gets) when it is missing;
  // kHeld when another holds it. A holder removes the file before it lets
  // go, so the lock taken is always on the file the path names then.
  enum class Attempt : uint8_t { kTaken, kHeld, kFailed };
  Attempt TryTake(const std::string& path, std::string& reason);
  // With the lock held: the file holds these bytes alone, for others to read
  // (the lock keeps none of its bytes from them).
  bool Note(std::string_view text, std::string& reason);

  // Whether a lock on the existing file is held, by this process or another;
  // none when there is no file there to lock. The lock is not kept.
  static std::optional<bool> Held(const std::string& path);

 private:
  NativeFile file_ = kNoFile;
};

// Makes a new folder, private to its owner, whose path is start followed by
// characters that no other path has; its path, or empty with the reason.
std::string MakeFreshFolder(const std::string& start, std::string& reason);

}  // namespace lx::cli
