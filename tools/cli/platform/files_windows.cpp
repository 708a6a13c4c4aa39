#include "files.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "wide_text_windows.h"

namespace lx::cli {
namespace {

HANDLE HandleOf(NativeFile file) { return reinterpret_cast<HANDLE>(file); }
// INVALID_HANDLE_VALUE becomes kNoFile, so the classes below need to test for one empty value
// only.
NativeFile FileOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<NativeFile>(handle);
}

// Call this straight after the call that failed: a later system call may replace the thread's last
// error.
std::string Reason() { return SystemMessage(GetLastError()); }

// Lets other processes read, write, rename or delete the file while a handle opened with this is
// held.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name no other file of this run has: the process, the time and a count.
std::wstring UniqueSuffix() {
  // The interlocked count keeps two threads apart even within one clock tick: process 1200 at tick
  // 5000 gets "1200-5000-1", then "1200-5000-2".
  static LONG count = 0;
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
         std::to_wstring(InterlockedIncrement(&count));
}

// A root keeps its separator, since "C:" without it means the drive's current folder: "C:\a.txt"
// gives "C:\", "dir\a.txt" gives "dir", and a bare "a.txt" gives ".".
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

int64_t NanosecondsSince1970(FILETIME time) {
  // FILETIME counts 100 ns from 1601.
  constexpr int64_t k1601To1970 = 116444736000000000LL;
  // Times before 1970 come out negative. One second after it is 116444736010000000 ticks, which
  // leaves 10000000 ticks, or 1000000000 ns.
  const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - k1601To1970) * 100;
}

// A move by zero from the current position changes nothing but reports where the handle stands.
bool Position(HANDLE file, uint64_t& at) {
  LARGE_INTEGER zero{};
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return false;
  at = static_cast<uint64_t>(now.QuadPart);
  return true;
}

// An offset past the file's end is accepted; the file does not grow until something is written or
// its end is set there.
bool MoveTo(HANDLE file, uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// WriteFile takes a 32-bit count, so a large block goes out in pieces of at most 0x40000000 bytes:
// 2.5 GiB takes pieces of 1, 1 and 0.5 GiB. Each round advances by what was really written, so a
// short write is continued.
bool WriteEvery(HANDLE file, const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(file, at, piece, &put, nullptr) || put == 0) return false;
    at += put;
    size -= put;
  }
  return true;
}

// The current user's SID as text, for a folder of this user alone.
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This first call is expected to fail; it only reports the size that the second call's buffer
  // needs. The SID in the result points into that buffer, so the buffer must outlive the
  // conversion to text.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  std::wstring text;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

// A security descriptor that grants the current user alone, inheriting
// nothing from the folder: what a staging folder and a protected return's
// outputs get. OICI: a folder passes it on to what is made in it.
class OwnerOnlyDescriptor {
 public:
  explicit OwnerOnlyDescriptor(bool folder) {
    const std::wstring sid = UserSid();
    const std::wstring sddl = std::wstring(L"D:P(A;") + (folder ? L"OICI" : L"") + L";FA;;;" + sid + L")";
    if (!sid.empty()) {
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr);
    }
  }
  OwnerOnlyDescriptor(const OwnerOnlyDescriptor&) = delete;
  OwnerOnlyDescriptor& operator=(const OwnerOnlyDescriptor&) = delete;
  ~OwnerOnlyDescriptor() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  PSECURITY_DESCRIPTOR get() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Whether the outputs made now are their user's alone (NewFileAccess).
bool ownerOnlyOutputs = false;

// The names Windows keeps for devices, in every folder.
constexpr std::string_view kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
    "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$",
    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3"};

// The groups through which anyone with an account on the machine may read a
// file, as icacls names them.
struct WideGroup {
  WELL_KNOWN_SID_TYPE type;
  const char* name;
  // The star tells icacls that a SID follows, which works on a Windows whose group names are in
  // another language.
  const char* sid;
};
constexpr WideGroup kWideGroups[] = {
    {WinWorldSid, "Everyone", "*S-1-1-0"},
    {WinAuthenticatedUserSid, "Authenticated Users", "*S-1-5-11"},
    {WinBuiltinUsersSid, "BUILTIN\\Users", "*S-1-5-32-545"},
};

// The user running this process as icacls takes it unambiguously: "*" and
// the SID, which no other account on the machine or the domain shares (a bare
// user name may be a local account's or a domain's); the variables cmd
// expands to the domain and the name when the SID cannot be read.
std::string CurrentUserForIcacls() {
  std::string name = "%USERDOMAIN%\\%USERNAME%";
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return name;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  wchar_t* text = nullptr;
  if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    name = "*" + Utf8FromWide(text);
    LocalFree(text);
  }
  CloseHandle(token);
  return name;
}

// What a discretionary list grants one SID, read as the system reads it: in
// order, where the first entry that names a right allows or denies it.
// GetEffectiveRightsFromAcl would do, but Wine answers it with an error, and
// a check of who may read a secret must not pass because it could not look.
ACCESS_MASK RightsOf(const ACL* acl, PSID sid) {
  ACL_SIZE_INFORMATION size{};
  // A list or an entry that cannot be read counts as full access, so the caller warns.
  if (!GetAclInformation(const_cast<ACL*>(acl), &size, sizeof size, AclSizeInformation)) return FILE_ALL_ACCESS;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  ACCESS_MASK allowed = 0;
  ACCESS_MASK denied = 0;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(acl), i, &entry)) return FILE_ALL_ACCESS;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // An inherit-only entry is there for children of a folder and grants nothing on the object
    // itself.
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    const bool allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    if (!allows && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    // Both kinds share ACCESS_ALLOWED_ACE's layout.
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // Only entries that name this very SID count; membership of one group in another is not
    // followed.
    if (!EqualSid(const_cast<DWORD*>(&ace->SidStart), sid)) continue;
    ACCESS_MASK mask = ace->Mask;
    // Generic bits become file rights here, so that an entry with GENERIC_READ shows up as
    // FILE_READ_DATA in the test PermissionsOf makes.
    MapGenericMask(&mask, &mapping);
    if (allows) {
      // A right is settled by the first entry that names it. If read is denied first and a later
      // entry allows read and write, only write is added; if read was allowed first, a later
      // denial no longer takes it away.
      allowed |= mask & ~denied;
    } else {
      denied |= mask & ~allowed;
    }
  }
  return allowed;
}

}  // namespace

// The handle goes first, because the file was opened without sharing and cannot be deleted while
// it is open. After PutInPlace temp_ is empty, so the finished file is left alone.
ReplacementFile::~ReplacementFile() {
  if (file_ != kNoFile) CloseHandle(HandleOf(file_));
  if (!temp_.empty()) DeleteFileW(temp_.c_str());
}

bool ReplacementFile::Create(const std::string& target, std::string& reason) {
  target_ = ToNativePath(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring temp = ToNativePath(Utf8FromWide(FolderOf(WideFromUtf8(target)) + L"\\.tmp-" + UniqueSuffix()));
    const OwnerOnlyDescriptor owner(false);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), owner.get(), FALSE};
    if (ownerOnlyOutputs && owner.get() == nullptr) {
      reason = "cannot make a file its user's alone: " + Reason();
      return false;
    }
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, ownerOnlyOutputs ? &attributes : nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = FileOf(file);
      temp_ = std::move(temp);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  reason = Reason();
  return false;
}

bool ReplacementFile::Write(const void* data, size_t size, std::string& reason) {
  if (WriteEvery(HandleOf(file_), data, size)) return true;
  reason = Reason();
  return false;
}

// Flushes the content to disk before the rename can make it visible, then closes the handle,
// without which the unshared file could not be moved. The first failure's reason is kept, and
// file_ is cleared in either case so that the destructor does not close the handle twice.
bool ReplacementFile::Finish(std::string& reason) {
  bool ok = FlushFileBuffers(HandleOf(file_)) != 0;
  if (!ok) reason = Reason();
  if (!CloseHandle(HandleOf(file_)) && ok) {
    reason = Reason();
    ok = false;
  }
  file_ = kNoFile;
  return ok;
}

// Call it after Finish has succeeded. On failure temp_ stays set, and the destructor removes the
// temporary file.
bool ReplacementFile::PutInPlace(std::string& reason) {
  if (!MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = Reason();
    return false;
  }
  // The name now belongs to no file of ours, so the destructor must not delete it.
  temp_.clear();
  return true;
}

bool OpenFile::Open(const std::string& path, Mode mode, std::string& reason) {
  Close();
  const DWORD access = mode == Mode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Reading needs an existing file, kReadWrite makes a missing one and keeps the content of an
  // existing one, and the remaining mode empties what is there.
  const DWORD disposition = mode == Mode::kRead ? OPEN_EXISTING
                            : mode == Mode::kReadWrite ? OPEN_ALWAYS
                                                       : CREATE_ALWAYS;
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), access, kShareAll, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = Reason();
    return false;
  }
  file_ = FileOf(file);
  return true;
}

// Clearing file_ makes a second call harmless; Open relies on that when nothing was open.
void OpenFile::Close() {
  if (file_ != kNoFile) CloseHandle(HandleOf(file_));
  file_ = kNoFile;
}

// Pipes, consoles and folders give no size. The two halves join as high * 2^32 + low, so high 1
// and low 5 mean 4294967301 bytes.
std::optional<uint64_t> OpenFile::RegularSize() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(HandleOf(file_)) != FILE_TYPE_DISK || !GetFileInformationByHandle(HandleOf(file_), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Returns the bytes read, which may be fewer than asked for, 0 at the end and -1 on an error.
// Callers that need a full block must loop, as ReadAt does.
ptrdiff_t OpenFile::Read(void* data, size_t size, std::string& reason) const {
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(HandleOf(file_), data, wanted, &got, nullptr)) return static_cast<ptrdiff_t>(got);
  // A pipe whose writer has closed it reports an error on Windows; here it is the ordinary end of
  // the data.
  if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
  reason = Reason();
  return -1;
}

// Borrows the handle's one file position and puts it back afterwards, so a sequential reader goes
// on where it was. For the same reason, no other thread may use this handle during the call.
bool OpenFile::ReadAt(void* data, size_t size, uint64_t offset, std::string& reason) const {
  const HANDLE file = HandleOf(file_);
  uint64_t was = 0;
  if (!Position(file, was) || !MoveTo(file, offset)) {
    reason = Reason();
    return false;
  }
  auto* at = static_cast<char*>(data);
  bool ok = true;
  while (size > 0) {
    const ptrdiff_t n = Read(at, size, reason);
    if (n <= 0) {
      // Read treats the end as no error and leaves reason alone, so the text has to come from
      // here.
      if (n == 0) reason = "the file ends before the bytes asked for";
      ok = false;
      break;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  MoveTo(file, was);
  return ok;
}

bool OpenFile::WriteAll(const void* data, size_t size, std::string& reason) const {
  if (WriteEvery(HandleOf(file_), data, size)) return true;
  reason = Reason();
  return false;
}

bool OpenFile::Seek(uint64_t offset, std::string& reason) const {
  if (MoveTo(HandleOf(file_), offset)) return true;
  reason = Reason();
  return false;
}

// SetEndOfFile cuts or extends the file at the current position, hence the move there and back.
// With the position at 40, a cut to 100 leaves it at 40; with it at 500 it stays at 500, past the
// new end.
bool OpenFile::Truncate(uint64_t size, std::string& reason) const {
  const HANDLE file = HandleOf(file_);
  uint64_t was = 0;
  const bool ok = Position(file, was) && MoveTo(file, size) && SetEndOfFile(file);
  // The reason is taken before the position is restored, since that call may replace the last
  // error.
  if (!ok) reason = Reason();
  MoveTo(file, was);
  return ok;
}

bool OpenFile::SyncData(std::string& reason) const {
  if (FlushFileBuffers(HandleOf(file_))) return true;
  reason = Reason();
  return false;
}

FileFacts LookAt(const std::string& path) {
  FileFacts facts;
  // No access asked: the facts of a file another process holds open are
  // still told, and a folder opens with backup semantics.
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    // Only errors that say there is nothing at this path count as missing. After any other, such
    // as a denied access, missing stays false, so the caller can tell the two apart.
    facts.missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND ||
                    failure == ERROR_INVALID_NAME || failure == ERROR_BAD_NETPATH;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD type = GetFileType(file);
  if (GetFileInformationByHandle(file, &info)) {
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder
                 : type == FILE_TYPE_DISK                                ? FileKind::kRegular
                                                                         : FileKind::kOther;
    facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // A file index is unique only within its volume, so the pair is what tells whether two paths,
    // such as two hard links, lead to one file.
    facts.identity = {info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    facts.modified = NanosecondsSince1970(info.ftLastWriteTime);
  } else if (type != FILE_TYPE_DISK) {
    facts.kind = FileKind::kOther;  // a device such as NUL
  }
  CloseHandle(file);
  return facts;
}

FileFacts LookAtWithoutIdentity(const std::string& path) {
  // A link's attributes are its own, not its file's, a device has none to
  // tell, and only an opening says what else went wrong: those are looked
  // at as LookAt looks.
  const size_t leaf = path.find_last_of("/\\");
  const bool device = path.starts_with("\\\\.\\") || path.starts_with("//./") ||
                      IsReservedDeviceName(path.substr(leaf == std::string::npos ? 0 : leaf + 1));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool told = !device && GetFileAttributesExW(ToNativePath(path).c_str(), GetFileExInfoStandard, &data);
  FileFacts facts;
  if (!told && !device) {
    const DWORD failure = GetLastError();
    facts.missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
    if (facts.missing) return facts;
  }
  if (!told || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts = LookAt(path);
    facts.identity = {};
    return facts;
  }
  facts.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kRegular;
  facts.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  facts.modified = NanosecondsSince1970(data.ftLastWriteTime);
  return facts;
}

bool IsReservedDeviceName(const std::string& name) {
  // The part before any extension, without the spaces Windows drops.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const std::string_view device : kDeviceNames) {
    if (base == device) return true;
  }
  return false;
}

OutputEntry LookAtOutput(const std::string& path) {
  OutputEntry entry;
  entry.place = path;
  // A device's name anywhere on the way: a folder so named cannot be made.
  bool reserved = false;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    reserved = reserved || IsReservedDeviceName(path.substr(start, end - start));
    start = end + 1;
  }
  if (reserved) {
    entry.reservedName = true;
    entry.kind = EntryKind::kCharDevice;
    return entry;
  }
  const std::wstring native = ToNativePath(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD failure = GetLastError();
    const bool missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND ||
                         failure == ERROR_INVALID_NAME || failure == ERROR_BAD_NETPATH;
    entry.kind = missing ? EntryKind::kMissing : EntryKind::kUnknown;
    if (missing || LookAt(path).kind != FileKind::kOther) return entry;
    entry.kind = EntryKind::kCharDevice;  // a device has no attributes to tell
    return entry;
  }
  entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Through the links: what the handle opens is the file an output replaces.
  const HANDLE file = CreateFileW(native.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    entry.kind = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND ? EntryKind::kMissing
                                                                                    : EntryKind::kUnknown;
    return entry;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    entry.kind = EntryKind::kCharDevice;
  } else if (!GetFileInformationByHandle(file, &info)) {
    entry.kind = EntryKind::kUnknown;
  } else {
    entry.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder : EntryKind::kRegular;
    entry.readOnly = entry.kind == EntryKind::kRegular && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  if (entry.link) {
    std::wstring final(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < final.size()) {
      final.resize(length);
      if (final.starts_with(L"\\\\?\\UNC\\")) {
        final = L"\\" + final.substr(7);
      } else if (final.starts_with(L"\\\\?\\")) {
        final = final.substr(4);
      }
      entry.place = FromNativePath(final);
      entry.linkTarget = entry.place;
    }
  }
  CloseHandle(file);
  return entry;
}

NewFileAccess::NewFileAccess(Rule rule, const std::string&) {
  was_ = ownerOnlyOutputs ? 1 : 0;
  if (rule == Rule::kOwnerOnly) ownerOnlyOutputs = true;
}

NewFileAccess::~NewFileAccess() { ownerOnlyOutputs = was_ != 0; }

bool NewFileAccess::OwnerOnly() { return ownerOnlyOutputs; }

bool MakeOwnerOnly(const std::string& path, std::string& reason) {
  // A file's list of rights set after the fact is not kept everywhere (Wine
  // maps it onto the file's mode as it can), but a file made with one is:
  // the bytes go to a new file that is its user's alone from the start,
  // which then takes the file's place.
  OpenFile source;
  if (!source.Open(path, OpenFile::Mode::kRead, reason)) return false;
  ReplacementFile copy;
  const bool was = ownerOnlyOutputs;
  ownerOnlyOutputs = true;
  const bool made = copy.Create(path, reason);
  ownerOnlyOutputs = was;
  if (!made) return false;
  char block[64 * 1024];
  for (;;) {
    const ptrdiff_t n = source.Read(block, sizeof block, reason);
    if (n < 0) return false;
    if (n == 0) break;
    if (!copy.Write(block, static_cast<size_t>(n), reason)) return false;
  }
  source.Close();
  return copy.Finish(reason) && copy.PutInPlace(reason);
}

bool AllowReplacing(const std::string& path, std::string& reason) {
  const std::wstring native = ToNativePath(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  if (SetFileAttributesW(native.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) return true;
  reason = Reason();
  return false;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& reason) {
  entries.clear();
  const std::string prefix =
      folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
  WIN32_FIND_DATAW found{};
  const HANDLE listing = FindFirstFileExW(ToNativePath(prefix + "*").c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) {
    reason = Reason();
    return false;
  }
  DWORD failure = ERROR_SUCCESS;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.name = FromNativePath(name);
    entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!entry.link && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = FileKind::kFolder;  // its own identity is never asked for
    } else {
      // A file's identity, and a link's target, need the file opened.
      const FileFacts facts = LookAt(prefix + entry.name);
      entry.kind = facts.kind;
      entry.identity = facts.identity;
      if (facts.kind == FileKind::kNone) entry.reason = Reason();
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(listing, &found));
  failure = GetLastError();
  FindClose(listing);
  if (failure != ERROR_NO_MORE_FILES) {
    reason = SystemMessage(failure);
    return false;
  }
  return true;
}

// Looks at the entry itself without following a symbolic link: a link whose target is gone exists
// here, while LookAt reports it missing.
bool EntryExists(const std::string& path) {
  return GetFileAttributesW(ToNativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The answer comes from a real open, so it is also false when another process holds the file
// without sharing reads. Backup semantics let a folder be opened too.
bool MayRead(const std::string& path) {
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool MayWriteInto(const std::string& folder) {
  // Windows says nothing reliable about a folder's rights short of trying:
  // a file made there and gone again when closed.
  const std::wstring probe = ToNativePath(folder + "\\.lximport-probe-" + Utf8FromWide(UniqueSuffix()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

MoveOutcome MoveOnto(const std::string& from, const std::string& target, std::string& reason) {
  // No copy allowed: a move across volumes is the caller's copy to make.
  if (MoveFileExW(ToNativePath(from).c_str(), ToNativePath(target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return MoveOutcome::kMoved;
  }
  const DWORD failure = GetLastError();
  reason = SystemMessage(failure);
  return failure == ERROR_NOT_SAME_DEVICE ? MoveOutcome::kOtherVolume : MoveOutcome::kFailed;
}

std::optional<FilePermissions> PermissionsOf(const std::string& path, std::string& reason) {
  const std::wstring native = ToNativePath(path);
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got = GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, &acl, nullptr, &descriptor);
  if (got != ERROR_SUCCESS) {
    reason = SystemMessage(got);
    return std::nullopt;
  }
  FilePermissions permissions;
  std::string readers;
  std::string removed;
  for (const WideGroup& group : kWideGroups) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    if (!CreateWellKnownSid(group.type, nullptr, sid, &sidSize)) continue;
    removed += std::string(" ") + group.sid;
    // No list at all lets everyone do everything.
    const ACCESS_MASK rights = acl == nullptr ? FILE_ALL_ACCESS : RightsOf(acl, sid);
    if ((rights & (FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0) {
      readers += std::string(readers.empty() ? "" : ", ") + group.name;
    }
  }
  LocalFree(descriptor);
  permissions.othersMay = !readers.empty();
  permissions.shown = permissions.othersMay ? readers + " may read or change it" : "its owner's alone";
  permissions.remedy = "icacls \"" + path + "\" /inheritance:r /grant:r \"" + CurrentUserForIcacls() +
                       ":F\" /remove:g" + removed;
  return permissions;
}

std::optional<uint64_t> FreeSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  // This is the space available to the calling user, which a quota can make less than what the
  // disk has free.
  if (!GetDiskFreeSpaceExW(ToNativePath(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(ToNativePath(path).c_str()) != 0; }

namespace {

// Makes the folder: true when it is one now, else the error that says why.
bool MakeFolder(const std::wstring& path, DWORD& failure) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  failure = GetLastError();
  if (failure != ERROR_ALREADY_EXISTS && failure != ERROR_ACCESS_DENIED) return false;
  // A root or a folder already there; access denied is also what a drive's root answers.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  if (failure == ERROR_ALREADY_EXISTS) failure = ERROR_DIRECTORY;
  return false;
}

}  // namespace

bool MakeFolders(const std::string& path, std::string& reason) {
  const std::wstring native = ToNativePath(path);
  DWORD failure = ERROR_SUCCESS;
  if (MakeFolder(native, failure)) return true;
  // Only a folder missing on the way is made, each once.
  const std::string normal = NormalPathText(path);
  const size_t leaf = LeafStart(normal);
  if ((failure == ERROR_PATH_NOT_FOUND || failure == ERROR_FILE_NOT_FOUND) && leaf > 0) {
    const std::string parent = NormalPathText(normal.substr(0, leaf));
    if (parent.size() < normal.size() && MakeFolders(parent, reason)) {
      if (MakeFolder(native, failure)) return true;
    } else if (!reason.empty()) {
      return false;
    }
  }
  reason = SystemMessage(failure);
  return false;
}

bool MoveFileTo(const std::string& from, const std::string& to, std::string& reason) {
  if (MoveFileExW(ToNativePath(from).c_str(), ToNativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  reason = Reason();
  return false;
}

FileLock::~FileLock() {
  if (file_ != kNoFile) CloseHandle(HandleOf(file_));
}

namespace {

// Windows' locks keep other handles from the bytes they cover: one byte far
// past any the file holds is locked, so that what the holder notes in it
// stays readable.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  return at;
}

}  // namespace

bool FileLock::Take(const std::string& path, std::string& reason) {
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = Reason();
    return false;
  }
  OVERLAPPED at = LockedByte();
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    reason = Reason();
    CloseHandle(file);
    return false;
  }
  file_ = FileOf(file);
  return true;
}

FileLock::Attempt FileLock::TryTake(const std::string& path, std::string& reason) {
  const std::wstring native = ToNativePath(path);
  // A file its holder removed stays in the way, refusing to open, until the
  // holder's handle is closed; each round that finds that, or the file
  // gone from under its lock, starts again.
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const HANDLE file = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD failure = GetLastError();
      reason = Reason();
      if (failure != ERROR_ACCESS_DENIED) return Attempt::kFailed;
      Sleep(10);
      continue;
    }
    OVERLAPPED at = LockedByte();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
      reason = Reason();
      CloseHandle(file);
      return held ? Attempt::kHeld : Attempt::kFailed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const FileFacts named = LookAt(path);
    if (GetFileInformationByHandle(file, &info) && named.kind == FileKind::kRegular &&
        named.identity.volume == info.dwVolumeSerialNumber &&
        named.identity.index == ((static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow)) {
      if (file_ != kNoFile) CloseHandle(HandleOf(file_));
      file_ = FileOf(file);
      return Attempt::kTaken;
    }
    CloseHandle(file);
  }
  if (reason.empty()) reason = "the file kept being replaced";
  return Attempt::kFailed;
}

bool FileLock::Note(std::string_view text, std::string& reason) {
  const HANDLE file = HandleOf(file_);
  if (!MoveTo(file, 0) || !SetEndOfFile(file) || !WriteEvery(file, text.data(), text.size())) {
    reason = Reason();
    return false;
  }
  return true;
}

std::optional<bool> FileLock::Held(const std::string& path) {
  const HANDLE file = CreateFileW(ToNativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  OVERLAPPED at = LockedByte();
  const bool taken = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  const bool held = !taken && GetLastError() == ERROR_LOCK_VIOLATION;
  if (taken) UnlockFileEx(file, 0, 1, 0, &at);
  CloseHandle(file);
  return held;
}

std::string MakeFreshFolder(const std::string& start, std::string& reason) {
  // Protected from its parent's rights, and open to this user alone.
  const OwnerOnlyDescriptor owner(true);
  if (owner.get() == nullptr) {
    reason = Reason();
    return {};
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), owner.get(), FALSE};
  std::string made;
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    const std::string path = start + Utf8FromWide(UniqueSuffix());
    if (CreateDirectoryW(ToNativePath(path).c_str(), &attributes)) {
      made = path;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      reason = Reason();
      break;
    }
  }
  return made;
}

}  // namespace lx::cli
