/*
 * Carries out the file layer with plain POSIX calls, turning errno into words for the caller's
 * reason. An output is written to a temporary file beside its target, flushed, closed and then
 * renamed over it, in that order. Permissions for new files rest on the process umask, which
 * NewFileAccess narrows and ReplacementFile reads back. Locks are flock locks that last as long as
 * their descriptor stays open. Path arguments mostly pass through ToNativePath before a call, and
 * paths handed back pass through FromNativePath.
 */
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lx::cli {
namespace {

// Reads errno, so it must be called before any other call that could change it.
std::string Reason() { return std::strerror(errno); }

int Descriptor(NativeFile file) { return static_cast<int>(file); }

// write may take fewer bytes than asked, so the loop goes on from where the last one stopped; a
// call interrupted by a signal is simply repeated. A size of 0 succeeds without writing.
bool WriteAllTo(int fd, const void* data, size_t size, std::string& reason) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = Reason();
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Expects a mode from stat, which follows links; a device, socket or pipe becomes kOther.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

EntryKind EntryKindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISCHR(mode)) return EntryKind::kCharDevice;
  if (S_ISBLK(mode)) return EntryKind::kBlockDevice;
  if (S_ISFIFO(mode)) return EntryKind::kFifo;
  if (S_ISSOCK(mode)) return EntryKind::kSocket;
  return EntryKind::kUnknown;
}

// The system tells the umask only in exchange for a new one, so it is set to 0 for a moment and
// put straight back.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

// Cleans up after whatever step was reached: Finish resets file_ and PutInPlace empties temp_, so
// what is still set here is what was left undone.
ReplacementFile::~ReplacementFile() {
  if (file_ != kNoFile) ::close(Descriptor(file_));
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacementFile::Create(const std::string& target, std::string& reason) {
  const NativePath native = ToNativePath(target);
  // mkstemp writes the chosen name over the X characters, so it needs a writable buffer that ends
  // in a zero byte. For out.html the pattern is out.html.tmp-XXXXXX, in the same folder, which
  // lets the later rename stay on one file system.
  std::vector<char> temp(native.begin(), native.end());
  constexpr std::string_view kSuffix = ".tmp-XXXXXX";
  temp.insert(temp.end(), kSuffix.begin(), kSuffix.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    reason = Reason();
    return false;
  }
  // Recorded before the steps that can still fail, so that the destructor closes and removes the
  // file if they do.
  target_ = native;
  temp_ = temp.data();
  file_ = fd;
  // mkstemp makes the file readable by its owner only; a new file follows umask.
  ::fchmod(fd, static_cast<mode_t>(0666 & ~CurrentUmask()));
  // Root replacing a user's file gives it back to that user, as an editor
  // writing in place would leave it.
  struct stat existing {};
  if (::geteuid() == 0 && ::stat(native.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    reason = Reason();
    return false;
  }
  return true;
}

bool ReplacementFile::Write(const void* data, size_t size, std::string& reason) {
  return WriteAllTo(Descriptor(file_), data, size, reason);
}

bool ReplacementFile::Finish(std::string& reason) {
  // Flushing comes before the rename in PutInPlace, so that the target's name is not given to a
  // file whose bytes are not yet on the disk.
  bool ok = ::fsync(Descriptor(file_)) == 0;
  if (!ok) reason = Reason();
  // The file is closed even after a failed flush, and the reason of the first failure is the one
  // kept. Errors put off by the file system can show up only at close.
  if (::close(Descriptor(file_)) != 0 && ok) {
    ok = false;
    reason = Reason();
  }
  // Reset whatever close returned, so the destructor does not close the same number again, which
  // may by then belong to another file.
  file_ = kNoFile;
  return ok;
}

bool ReplacementFile::PutInPlace(std::string& reason) {
  // rename swaps the name in one step. When it fails, temp_ stays set and the destructor removes
  // the new file.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    reason = Reason();
    return false;
  }
  temp_.clear();
  return true;
}

bool OpenFile::Open(const std::string& path, Mode mode, std::string& reason) {
  Close();
  int flags = O_RDONLY | O_CLOEXEC;
  if (mode == Mode::kReadWrite) flags = O_RDWR | O_CREAT | O_CLOEXEC;
  if (mode == Mode::kReadWriteEmpty) flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  // The mode 0666 counts only when the file is made, and the umask takes its bits away from it.
  // O_CLOEXEC keeps the descriptor out of programs this process starts.
  const int fd = ::open(ToNativePath(path).c_str(), flags, 0666);
  if (fd < 0) {
    reason = Reason();
    return false;
  }
  file_ = fd;
  return true;
}

void OpenFile::Close() {
  if (file_ != kNoFile) ::close(Descriptor(file_));
  file_ = kNoFile;
}

std::optional<uint64_t> OpenFile::RegularSize() const {
  struct stat info {};
  // The size is given for regular files alone, since st_size of a pipe or device does not tell how
  // much can be read.
  if (::fstat(Descriptor(file_), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

ptrdiff_t OpenFile::Read(void* data, size_t size, std::string& reason) const {
  for (;;) {
    const ssize_t n = ::read(Descriptor(file_), data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    reason = Reason();
    return -1;
  }
}

bool OpenFile::ReadAt(void* data, size_t size, uint64_t offset, std::string& reason) const {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    // pread takes its own offset and leaves the file position alone. If 10 bytes are wanted at 100
    // and 4 arrive, the next round asks for 6 at 104.
    const ssize_t n = ::pread(Descriptor(file_), at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = Reason();
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool OpenFile::WriteAll(const void* data, size_t size, std::string& reason) const {
  return WriteAllTo(Descriptor(file_), data, size, reason);
}

bool OpenFile::Seek(uint64_t offset, std::string& reason) const {
  // The const methods change the descriptor's position, not the object: the next Read or WriteAll
  // starts from here.
  if (::lseek(Descriptor(file_), static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
  reason = Reason();
  return false;
}

bool OpenFile::Truncate(uint64_t size, std::string& reason) const {
  if (::ftruncate(Descriptor(file_), static_cast<off_t>(size)) == 0) return true;
  reason = Reason();
  return false;
}

bool OpenFile::SyncData(std::string& reason) const {
  if (::fdatasync(Descriptor(file_)) == 0) return true;
  reason = Reason();
  return false;
}

FileFacts LookAt(const std::string& path) {
  FileFacts facts;
  struct stat info {};
  if (::stat(ToNativePath(path).c_str(), &info) != 0) {
    // ENOTDIR means that a part on the way is not a folder, so nothing can be there either. Any
    // other error leaves missing false: something may be there that could not be looked at.
    facts.missing = errno == ENOENT || errno == ENOTDIR;
    return facts;
  }
  facts.kind = KindOf(info.st_mode);
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  // Seconds are widened to 64 bits before they are multiplied: 2 s and 5 ns give 2000000005.
  facts.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return facts;
}

// One stat tells everything here.
FileFacts LookAtWithoutIdentity(const std::string& path) {
  FileFacts facts = LookAt(path);
  facts.identity = {};
  return facts;
}

// Looks at the path itself first, then, if it is a link, at what it leads to. By the end info
// describes the file that would be replaced, and kind and readOnly are taken from that.
OutputEntry LookAtOutput(const std::string& path) {
  OutputEntry entry;
  entry.place = path;
  const NativePath native = ToNativePath(path);
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0) {
    entry.kind = errno == ENOENT || errno == ENOTDIR ? EntryKind::kMissing : EntryKind::kUnknown;
    return entry;
  }
  if (S_ISLNK(info.st_mode)) {
    entry.link = true;
    std::vector<char> target(PATH_MAX + 1, '\0');
    // readlink adds no zero byte at the end, so the text is built from the length it returns.
    const ssize_t length = ::readlink(native.c_str(), target.data(), target.size() - 1);
    if (length > 0) entry.linkTarget = FromNativePath(std::string(target.data(), static_cast<size_t>(length)));
    // With a null buffer realpath allocates the result, which must be freed here. A link that
    // leads nowhere returns early with link set and place still the path as given.
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (resolved == nullptr) {
      // A link that leads nowhere, or round in a loop.
      entry.kind = errno == ENOENT ? EntryKind::kMissing : EntryKind::kUnknown;
      return entry;
    }
    entry.place = FromNativePath(resolved);
    std::free(resolved);
    // info still holds the link's own mode from lstat, so it is filled again from the target.
    if (::stat(native.c_str(), &info) != 0) {
      entry.kind = EntryKind::kUnknown;
      return entry;
    }
  }
  entry.kind = EntryKindOf(info.st_mode);
  // No write permission for anyone is read-only to root too, as the user meant.
  entry.readOnly = entry.kind == EntryKind::kRegular &&
                   ((info.st_mode & 0222) == 0 || ::access(native.c_str(), W_OK) != 0);
  return entry;
}

bool IsReservedDeviceName(const std::string&) { return false; }

// Narrows the umask and never widens it. With umask 022 and a source of mode 0640, the source
// denies 037, the new mask is 037, and a file asked for with 0666 gets 0640. A source that cannot
// be looked at leaves the mask that shuts out everyone but the owner. The umask belongs to the
// whole process, so nested objects must end in reverse order to restore it rightly.
NewFileAccess::NewFileAccess(Rule rule, const std::string& source) {
  const mode_t mask = CurrentUmask();
  was_ = mask;
  mode_t narrowed = mask | 077;
  struct stat info {};
  if (rule == Rule::kNoWiderThanSource && ::stat(ToNativePath(source).c_str(), &info) == 0) {
    narrowed = mask | (~info.st_mode & 077);
  }
  ::umask(narrowed);
}

NewFileAccess::~NewFileAccess() { ::umask(static_cast<mode_t>(was_)); }

// True only when all six bits for group and others are masked; a umask of 027 still lets the group
// read and gives false.
bool NewFileAccess::OwnerOnly() { return (CurrentUmask() & 077) == 077; }

bool MakeOwnerOnly(const std::string& path, std::string& reason) {
  if (::chmod(ToNativePath(path).c_str(), 0600) == 0) return true;
  reason = Reason();
  return false;
}

bool AllowReplacing(const std::string&, std::string&) { return true; }

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& reason) {
  entries.clear();
  DIR* const listing = ::opendir(ToNativePath(folder).c_str());
  if (listing == nullptr) {
    reason = Reason();
    return false;
  }
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared each round because the stat calls below may have set it.
    errno = 0;
    const dirent* found = ::readdir(listing);
    if (found == nullptr) break;
    const std::string name = found->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    const std::string path = prefix + name;
    struct stat info {};
    // lstat sees the link itself, while the stat after it follows the link. An entry whose stat
    // fails stays in the list with kNone and a reason, so one broken link does not spoil the
    // listing.
    entry.link = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (::stat(path.c_str(), &info) == 0) {
      entry.kind = KindOf(info.st_mode);
      entry.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    } else {
      entry.reason = Reason();
    }
    entries.push_back(std::move(entry));
  }
  // Saved first, since closedir may change errno.
  const int failure = errno;
  ::closedir(listing);
  if (failure != 0) {
    reason = std::strerror(failure);
    return false;
  }
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(ToNativePath(path).c_str(), &info) == 0;
}

bool MayRead(const std::string& path) { return ::access(ToNativePath(path).c_str(), R_OK) == 0; }

bool MayWriteInto(const std::string& folder) {
  const NativePath native = ToNativePath(folder);
  struct stat info {};
  // Making or removing an entry needs both write and search permission on the folder.
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(native.c_str(), W_OK | X_OK) == 0;
}

// The owner is changed before the rename, so the target's name does not show a file with the wrong
// owner in between. A failed chown leaves the target untouched.
MoveOutcome MoveOnto(const std::string& from, const std::string& target, std::string& reason) {
  const NativePath source = ToNativePath(from);
  const NativePath place = ToNativePath(target);
  // Root replacing a user's file gives it back to that user (ReplacementFile).
  struct stat existing {};
  if (::geteuid() == 0 && ::stat(place.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::chown(source.c_str(), existing.st_uid, existing.st_gid) != 0) {
    reason = Reason();
    return MoveOutcome::kFailed;
  }
  if (::rename(source.c_str(), place.c_str()) == 0) return MoveOutcome::kMoved;
  // Kept apart from other failures, so that the caller can tell a move between file systems, which
  // rename cannot do, from a real refusal.
  const bool otherVolume = errno == EXDEV;
  reason = Reason();
  return otherVolume ? MoveOutcome::kOtherVolume : MoveOutcome::kFailed;
}

std::optional<FilePermissions> PermissionsOf(const std::string& path, std::string& reason) {
  struct stat info {};
  if (::stat(ToNativePath(path).c_str(), &info) != 0) {
    reason = Reason();
    return std::nullopt;
  }
  char shown[16];
  std::snprintf(shown, sizeof shown, "mode %04o", static_cast<unsigned>(info.st_mode & 07777));
  // Any bit for group or others counts: 0644 & 077 is 044, so othersMay is true, while 0600 gives
  // false.
  return FilePermissions{(info.st_mode & 077) != 0, shown, "chmod 600"};
}

std::optional<uint64_t> FreeSpace(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(ToNativePath(folder).c_str(), &info) != 0) return std::nullopt;
  // f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize: 1000
  // blocks of 4096 bytes give 4096000.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool RemoveFile(const std::string& path) { return ::unlink(ToNativePath(path).c_str()) == 0; }

namespace {

// Makes the folder: true when it is one now, else the errno that says why.
bool MakeFolder(const std::string& path, int& failure) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  failure = errno;
  // EEXIST alone is worth a second look, because what exists may already be the folder wanted,
  // perhaps made by another process just now.
  if (failure != EEXIST) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  // Replaces EEXIST, so the reason says that what stands there is not a folder.
  failure = ENOTDIR;
  return false;
}

}  // namespace

// Tries the whole path first and climbs only on ENOENT. For a/b/c where only a exists, c fails,
// the call for a/b makes b, and c is then tried again.
bool MakeFolders(const std::string& path, std::string& reason) {
  int failure = 0;
  if (MakeFolder(path, failure)) return true;
  // Only a folder missing on the way is made, each once.
  const std::string normal = NormalPathText(path);
  const size_t leaf = LeafStart(normal);
  if (failure == ENOENT && leaf > 0) {
    const std::string parent = NormalPathText(normal.substr(0, leaf));
    // The parent must be strictly shorter, or the recursion would not end.
    if (parent.size() < normal.size() && MakeFolders(parent, reason)) {
      if (MakeFolder(path, failure)) return true;
    } else if (!reason.empty()) {
      return false;
    }
  }
  reason = std::strerror(failure);
  return false;
}

bool MoveFileTo(const std::string& from, const std::string& to, std::string& reason) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = Reason();
  return false;
}

// Closing the descriptor gives up the lock; the file itself stays.
FileLock::~FileLock() {
  if (file_ != kNoFile) ::close(Descriptor(file_));
}

bool FileLock::Take(const std::string& path, std::string& reason) {
  const int fd = ::open(ToNativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Stored before the wait for the lock, so the destructor closes it even when flock fails.
  if (fd >= 0) file_ = fd;
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    reason = Reason();
    return false;
  }
  return true;
}

// Between open and flock the former holder may remove the file, which leaves a lock on a file that
// no longer has the name. So after locking, the open file and the path's entry are compared by
// device and inode, and a mismatch closes the file and tries again, up to 100 rounds.
FileLock::Attempt FileLock::TryTake(const std::string& path, std::string& reason) {
  const NativePath native = ToNativePath(path);
  // Each round that finds the file gone from under its lock starts again.
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      reason = Reason();
      return Attempt::kFailed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Worked out before Reason and close, as errno may change after them.
      const bool held = errno == EWOULDBLOCK;
      reason = Reason();
      ::close(fd);
      return held ? Attempt::kHeld : Attempt::kFailed;
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::lstat(native.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino) {
      // A lock this object already held is let go only once the new one is certain.
      if (file_ != kNoFile) ::close(Descriptor(file_));
      file_ = fd;
      return Attempt::kTaken;
    }
    ::close(fd);
  }
  reason = "the file kept being replaced";
  return Attempt::kFailed;
}

bool FileLock::Note(std::string_view text, std::string& reason) {
  const int fd = Descriptor(file_);
  // Cutting the file does not move the position, so without the seek a second note would start
  // after a gap of zero bytes.
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    reason = Reason();
    return false;
  }
  return WriteAllTo(fd, text.data(), text.size(), reason);
}

std::optional<bool> FileLock::Held(const std::string& path) {
  const int fd = ::open(ToNativePath(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // flock locks belong to each separate open of a file, so this attempt also meets a lock held
  // elsewhere in the same process. If the attempt succeeds, the close that follows gives the lock
  // up.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::string MakeFreshFolder(const std::string& start, std::string& reason) {
  // mkdtemp replaces the six X characters in this string itself and makes the folder with mode
  // 0700, so path holds the real name afterwards.
  std::string path = ToNativePath(start) + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) {
    reason = Reason();
    return {};
  }
  return FromNativePath(path);
}

}  // namespace lx::cli
