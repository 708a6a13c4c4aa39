// The tool's platform files: what the results file, the staging folders and
// the outputs rely on, checked on this system's own source.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "paths.h"
#include "returnfile/temp_files.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

// Read in binary so the bytes compare exactly. A file that can't be opened gives an empty string,
// the same as an empty file.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the direct entries of the folder, hidden ones included, so a leftover temporary file
// shows up in the count. Throws if the folder can't be opened.
size_t Entries(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PlatformFiles, AReplacementTakesTheTargetsPlaceOnlyWhenPutThere) {
  const test::TempFolder folder;
  const std::string target = folder.Write("out.ret", {'o', 'l', 'd'});
  std::string reason;
  {
    // Finished but never put in place: leaving this scope must remove the new file and leave the
    // target alone, which the two checks after the scope confirm.
    ReplacementFile abandoned;
    ASSERT_TRUE(abandoned.Create(target, reason)) << reason;
    ASSERT_TRUE(abandoned.Write("new", 3, reason)) << reason;
    ASSERT_TRUE(abandoned.Finish(reason)) << reason;
    EXPECT_EQ(Entries(folder.PathOf("")), 2u);  // the new file stands beside the target
  }
  EXPECT_EQ(Contents(target), "old");
  EXPECT_EQ(Entries(folder.PathOf("")), 1u);

  ReplacementFile placed;
  ASSERT_TRUE(placed.Create(target, reason)) << reason;
  ASSERT_TRUE(placed.Write("new", 3, reason)) << reason;
  ASSERT_TRUE(placed.Finish(reason)) << reason;
  ASSERT_TRUE(placed.PutInPlace(reason)) << reason;
  EXPECT_EQ(Contents(target), "new");
  // One entry again while placed is still alive: the new file took over the target's name rather
  // than being copied beside it.
  EXPECT_EQ(Entries(folder.PathOf("")), 1u);
  // Made private by the system, it gets what any new file gets instead.
  std::ofstream(folder.PathOf("plain")).put('x');
  // Compared with a file made the ordinary way, not with a fixed mode, because the default
  // permissions depend on the environment the test runs in.
  EXPECT_EQ(PermissionsOf(target, reason)->shown, PermissionsOf(folder.PathOf("plain"), reason)->shown);

  ReplacementFile nowhere;
  EXPECT_FALSE(nowhere.Create(folder.PathOf("missing/out.ret"), reason));
  EXPECT_FALSE(reason.empty());
}

TEST(PlatformFiles, FoldersAreMadeAllTheWayAndOnlyWhereNothingElseStands) {
  const test::TempFolder folder;
  std::string reason;
  // The order matters: the second "a/b/c" finds its folders already made, which must count as
  // success. The others try a trailing slash, a "." part and a single level.
  for (const std::string path : {"a/b/c", "a/b/c", "a/b/c/", "a/./d", "e"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(MakeFolders(folder.PathOf(path), reason)) << reason;
    EXPECT_TRUE(fs::is_directory(folder.PathOf(path)));
  }
  folder.Write("file", {'x'});
  // A regular file blocks both paths, once as the last part and once as a parent. The reason is
  // cleared on each pass so that a message left from the first can't satisfy the second.
  for (const std::string path : {"file", "file/below"}) {
    SCOPED_TRACE(path);
    reason.clear();
    EXPECT_FALSE(MakeFolders(folder.PathOf(path), reason));
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_EQ(Contents(folder.PathOf("file")), "x");

  // A move replaces what has the name, within one folder and across two.
  const std::string from = folder.Write("from", {'n', 'e', 'w'});
  EXPECT_TRUE(MoveFileTo(from, folder.PathOf("file"), reason)) << reason;
  EXPECT_EQ(Contents(folder.PathOf("file")), "new");
  // The destination folder a/b/c was made by the first loop of this test.
  EXPECT_TRUE(MoveFileTo(folder.PathOf("file"), folder.PathOf("a/b/c/file"), reason)) << reason;
  EXPECT_FALSE(fs::exists(folder.PathOf("file")));
  reason.clear();
  EXPECT_FALSE(MoveFileTo(folder.PathOf("file"), folder.PathOf("again"), reason));
  EXPECT_FALSE(reason.empty());
}

TEST(PlatformFiles, AnOpenFileReadsBackAtItsOffsetsAndIsCutWhereAsked) {
  const test::TempFolder folder;
  const std::string path = folder.PathOf("results.jsonl");
  std::string reason;
  OpenFile file;
  ASSERT_TRUE(file.Open(path, OpenFile::Mode::kReadWrite, reason)) << reason;
  ASSERT_TRUE(file.WriteAll("first\nsecond\n", 13, reason)) << reason;
  std::string line(6, '\0');
  // "first\n" takes bytes 0 to 5, so offset 6 is where "second" starts.
  ASSERT_TRUE(file.ReadAt(line.data(), line.size(), 6, reason)) << reason;
  EXPECT_EQ(line, "second");
  // The file has 13 bytes, so 3 are left from offset 10 where 6 are asked for: a partial read
  // counts as a failure.
  EXPECT_FALSE(file.ReadAt(line.data(), line.size(), 10, reason));  // past the end
  // Cutting at 6 keeps "first\n". The seek then makes the next write start at the new end; a write
  // starting beyond it would leave a gap of zero bytes.
  ASSERT_TRUE(file.Truncate(6, reason) && file.Seek(6, reason)) << reason;
  ASSERT_TRUE(file.WriteAll("third\n", 6, reason) && file.SyncData(reason)) << reason;
  EXPECT_EQ(file.RegularSize(), uint64_t{12});
  file.Close();
  EXPECT_EQ(Contents(path), "first\nthird\n");

  // Kept when opened again for writing, emptied when asked.
  ASSERT_TRUE(file.Open(path, OpenFile::Mode::kReadWrite, reason)) << reason;
  char read[5] = {};
  // Five of the 12 bytes come back, so this mode kept the content. The file is left open here, and
  // the next Open reuses the same object.
  EXPECT_EQ(file.Read(read, sizeof read, reason), 5);
  ASSERT_TRUE(file.Open(path, OpenFile::Mode::kReadWriteEmpty, reason)) << reason;
  // Zero means the end of the file, not an error.
  EXPECT_EQ(file.Read(read, sizeof read, reason), 0);

  ASSERT_TRUE(file.Open(folder.PathOf(""), OpenFile::Mode::kRead, reason)) << reason;
  EXPECT_EQ(file.RegularSize(), std::nullopt);  // a folder has no size to read
  EXPECT_FALSE(file.Open(folder.PathOf("missing"), OpenFile::Mode::kRead, reason));
}

TEST(PlatformFiles, APathIsLookedAtThroughItsLinks) {
  const test::TempFolder folder;
  const std::string file = folder.Write("a.ret", {'D', 'I', 'V', 'A'});
  const std::string other = folder.Write("b.ret", {'D'});
  fs::create_hard_link(file, folder.PathOf("hard"));
  fs::create_symlink(file, folder.PathOf("soft"));
  fs::create_symlink(folder.PathOf("gone"), folder.PathOf("dangling"));

  const FileFacts facts = LookAt(file);
  EXPECT_EQ(facts.kind, FileKind::kRegular);
  EXPECT_EQ(facts.size, 4u);
  EXPECT_GT(facts.modified, 0);
  // Identity belongs to the file, not to its path: a hard link and a followed symbolic link both
  // give the identity of a.ret.
  EXPECT_EQ(LookAt(folder.PathOf("hard")).identity, facts.identity);
  EXPECT_EQ(LookAt(folder.PathOf("soft")).identity, facts.identity);
  EXPECT_NE(LookAt(other).identity, facts.identity);
  EXPECT_EQ(LookAt(folder.PathOf("")).kind, FileKind::kFolder);

  // Nothing there, or a file where a folder should be: missing; the link
  // that leads nowhere is still an entry of its folder.
  for (const std::string& missing : {folder.PathOf("gone"), file + "/inside", folder.PathOf("dangling")}) {
    const FileFacts none = LookAt(missing);
    EXPECT_EQ(none.kind, FileKind::kNone) << missing;
    EXPECT_TRUE(none.missing) << missing;
  }
  // Unlike LookAt, this asks about the entry itself and doesn't follow the link.
  EXPECT_TRUE(EntryExists(folder.PathOf("dangling")));
  EXPECT_FALSE(EntryExists(folder.PathOf("gone")));
  EXPECT_TRUE(MayRead(file));
  EXPECT_TRUE(MayWriteInto(folder.PathOf("")));
  EXPECT_FALSE(MayWriteInto(folder.PathOf("gone")));
  EXPECT_TRUE(FreeSpace(folder.PathOf("")).has_value());
  EXPECT_FALSE(FreeSpace(folder.PathOf("gone")).has_value());
  // Removes the link itself, whose target never existed. The second call finds no entry and
  // reports failure.
  EXPECT_TRUE(RemoveFile(folder.PathOf("dangling")));
  EXPECT_FALSE(RemoveFile(folder.PathOf("dangling")));
}

TEST(PlatformFiles, AFreshFolderIsPrivateAndItsLockIsSeenUntilLetGo) {
  const test::TempFolder folder;
  std::string reason;
  const std::string start = folder.PathOf("staging-");
  // The argument is the start of a name, not a folder: each call completes it differently, so two
  // calls with the same start give two folders.
  const std::string first = MakeFreshFolder(start, reason);
  const std::string second = MakeFreshFolder(start, reason);
  ASSERT_FALSE(first.empty()) << reason;
  EXPECT_TRUE(first.starts_with(start));
  EXPECT_NE(first, second);
  const std::optional<FilePermissions> permissions = PermissionsOf(first, reason);
  ASSERT_TRUE(permissions) << reason;
  EXPECT_FALSE(permissions->othersMay) << permissions->shown;
  EXPECT_TRUE(MakeFreshFolder(folder.PathOf("missing/staging-"), reason).empty());

  const std::string lockFile = first + "/.lock";
  // Held has three answers: no value while there is no lock file, true while the lock is taken,
  // and false when the file is there but nobody holds it.
  EXPECT_EQ(FileLock::Held(lockFile), std::nullopt);
  {
    FileLock lock;
    ASSERT_TRUE(lock.Take(lockFile, reason)) << reason;
    // The holder is this same process, so Held must also notice a lock taken through another
    // object of its own process.
    EXPECT_EQ(FileLock::Held(lockFile), true);
    EXPECT_FALSE(PermissionsOf(lockFile, reason)->othersMay);
  }
  // False rather than no value: the end of the scope let the lock go but left its file in place.
  EXPECT_EQ(FileLock::Held(lockFile), false);
}

TEST(PlatformFiles, PermissionsTellWhetherOthersMayUseAFile) {
  const test::TempFolder folder;
  const std::string path = folder.Write("passwords.json", {'{', '}'});
  struct Case {
    fs::perms perms;
    bool othersMay;
    const char* shown;
  };
  // One bit for the group or for others is enough to set othersMay: 0440 is 0400 for the owner
  // plus 0040 for the group, and 0701 is 0700 plus 0001 for others.
  for (const Case& c : {Case{fs::perms::owner_read | fs::perms::owner_write, false, "mode 0600"},
                        Case{fs::perms::owner_read | fs::perms::group_read, true, "mode 0440"},
                        Case{fs::perms::owner_all | fs::perms::others_exec, true, "mode 0701"}}) {
    // Replaces the whole mode by default, so no bits carry over from the case before.
    fs::permissions(path, c.perms);
    std::string reason;
    const std::optional<FilePermissions> permissions = PermissionsOf(path, reason);
    ASSERT_TRUE(permissions) << reason;
    EXPECT_EQ(permissions->othersMay, c.othersMay) << c.shown;
    EXPECT_EQ(permissions->shown, c.shown);
  }
  std::string reason;
  EXPECT_FALSE(PermissionsOf(folder.PathOf("missing"), reason));
  EXPECT_FALSE(reason.empty());
}

TEST(PlatformPaths, TheRunningExecutableIsThisTest) {
  const std::string executable = RunningExecutablePath();
  // Tied to the name the test program is built under; renaming it means changing this string.
  EXPECT_EQ(fs::path(executable).filename().string(), "cli_platform_test");
  EXPECT_EQ(LookAt(executable).kind, FileKind::kRegular);
  // The byte FF can't occur in UTF-8, so the round trip shows that a name which isn't valid text
  // keeps its exact bytes.
  EXPECT_EQ(FromNativePath(ToNativePath("caf\xc3\xa9/r\xff.ret")), "caf\xc3\xa9/r\xff.ret");
}

}  // namespace
}  // namespace lx::cli
