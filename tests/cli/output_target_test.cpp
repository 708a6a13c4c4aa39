// The one place that decides whether an output may be written, over every
// kind of thing that can stand at an output's path, and the atomic writer
// that asks it: each case's decision, its words, and that nothing the user
// had is changed (a link stays a link, a device a device, a read-only file
// keeps its bytes and its mode). Run as root and, by CTest, as an ordinary
// user.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "path_checks.h"
#include "returnfile/temp_files.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands at a path, as lstat sees it, with a regular file's bytes and a
// link's target: equal before and after, nothing was changed.
struct Snapshot {
  bool exists = false;
  mode_t mode = 0;
  dev_t rdev = 0;
  ino_t inode = 0;
  std::string bytes;
  std::string linkTarget;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const std::string& path) {
  Snapshot snapshot;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return snapshot;
  snapshot = {true, info.st_mode, info.st_rdev, info.st_ino, {}, {}};
  if (S_ISLNK(info.st_mode)) snapshot.linkTarget = fs::read_symlink(path).string();
  if (S_ISREG(info.st_mode)) snapshot.bytes = ReadBytes(path);
  return snapshot;
}

std::string MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);  // the socket file stays
  return path;
}

class OutputTargetTest : public ::testing::Test {
 protected:
  // A scratch folder with a short path, for a socket's name.
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  std::string Regular(const std::string& name, const std::string& bytes = "mine") const {
    return folder_.Write(name, {bytes.begin(), bytes.end()});
  }

  test::TempFolder folder_;
};

TEST_F(OutputTargetTest, EachKindOfTargetIsDecidedAndNothingRefusedIsChanged) {
  const bool root = ::geteuid() == 0;
  struct Row {
    const char* what;
    std::function<std::string()> make;  // the output's path
    OutputRules rules;
    OutputVerdict verdict;
    std::string says;
    std::string place;  // where a writable output goes, when not the path itself
  };
  const std::vector<Row> rows = {
      {"nothing there", [&] { return Path("new.json"); }, {}, OutputVerdict::kWritable, "", ""},
      {"a regular file", [&] { return Regular("old.json"); }, {}, OutputVerdict::kWritable, "", ""},
      {"a link to a file",
       [&] {
         Regular("target.json");
         fs::create_symlink("target.json", Path("link.json"));
         return Path("link.json");
       },
       {}, OutputVerdict::kWritable, "", fs::canonical(folder_.PathOf("")).string() + "/target.json"},
      {"a link that leads nowhere",
       [&] {
         fs::create_symlink("gone.json", Path("dangling.json"));
         return Path("dangling.json");
       },
       {}, OutputVerdict::kDanglingLink, "dangling.json is a symbolic link to gone.json, which does not exist", ""},
      {"a read-only file",
       [&] {
         const std::string path = Regular("kept.json");
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return path;
       },
       {}, OutputVerdict::kReadOnly, "kept.json is read-only; remove it or make it writable first", ""},
      {"a read-only file with --force",
       [&] {
         const std::string path = Regular("forced.json");
         fs::permissions(path, fs::perms::owner_read);
         return path;
       },
       {true}, OutputVerdict::kWritable, "", ""},
      // Only root may make a device; anyone else is shown the system's own.
      {"a character device",
       [&] {
         if (!root) return std::string("/dev/null");
         EXPECT_EQ(::mknod(Path("mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
         return Path("mynull");
       },
       {true}, OutputVerdict::kNotAFile, "is a device (a character device), not a file", ""},
      {"a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
         return Path("fifo");
       },
       {true}, OutputVerdict::kNotAFile, "fifo is a FIFO (a named pipe), not a file", ""},
      {"a socket", [&] { return MakeSocket(Path("sock")); }, {true}, OutputVerdict::kNotAFile,
       "sock is a socket, not a file", ""},
      {"a link to a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo(Path("fifo2").c_str(), 0644), 0);
         fs::create_symlink("fifo2", Path("to-fifo"));
         return Path("to-fifo");
       },
       {}, OutputVerdict::kNotAFile, "to-fifo is a FIFO (a named pipe)", ""},
      {"a folder",
       [&] {
         fs::create_directory(Path("folder"));
         return Path("folder");
       },
       {}, OutputVerdict::kFolder, "is a folder; name a file in it", ""},
      {"a missing folder", [&] { return Path("no/such/out.json"); }, {}, OutputVerdict::kNoFolder,
       "the output's folder " + Path("no/such") + " does not exist", ""},
      // Root may write into anything it may search, a file too.
      {"a file where its folder should be",
       [&] {
         Regular("not-a-folder");
         return Path("not-a-folder/out.json");
       },
       {}, OutputVerdict::kNoFolder, "the output's folder " + Path("not-a-folder") + " does not exist", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = row.make();
    const Snapshot before = SnapshotOf(path);
    const OutputDecision decision = DecideOutput(path, row.rules);
    EXPECT_EQ(decision.verdict, row.verdict);
    EXPECT_NE(decision.words.find(row.says), std::string::npos) << decision.words;
    if (decision.writable()) {
      EXPECT_EQ(decision.place, row.place.empty() ? path : row.place);
    }
    EXPECT_FALSE(decision.reservedName);

    // The writer asks the same place, and so writes or refuses alike.
    std::string error;
    const bool written = WriteFileAtomically(path, std::string_view("new"), error, row.rules);
    EXPECT_EQ(written, decision.writable()) << error;
    if (!written) {
      EXPECT_EQ(SnapshotOf(path), before) << "what was refused is as it was";
      if (row.verdict != OutputVerdict::kNoFolder) {
        EXPECT_EQ(error, decision.words);
      }
      continue;
    }
    EXPECT_EQ(ReadBytes(path), "new");
    if (!row.place.empty()) {
      EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
      EXPECT_EQ(fs::read_symlink(path), before.linkTarget);
    }
  }
  EXPECT_EQ(SnapshotOf("/dev/null").mode & S_IFMT, S_IFCHR);
}

// Root replacing a user's file, through a link or not, gives it back to that
// user; anyone else's new files are their own.
TEST_F(OutputTargetTest, RootKeepsTheReplacedFilesOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  fs::permissions(folder_.PathOf(""), fs::perms::all);
  const std::string target = Regular("users.json");
  ASSERT_EQ(::chown(target.c_str(), kUser, kGroup), 0);
  fs::create_symlink("users.json", Path("via-link.json"));
  for (const std::string& path : {target, Path("via-link.json")}) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view("replaced"), error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser) << path;
    EXPECT_EQ(info.st_gid, kGroup) << path;
    EXPECT_EQ(ReadBytes(target), "replaced");
  }
  EXPECT_TRUE(fs::is_symlink(Path("via-link.json")));
}

// A batch's finished output is moved, not copied, onto whatever it may
// replace: the link stays and its target is replaced, a read-only file goes
// only with --force, the moved file keeps the mode it was finished with, and
// root gives a replaced file back to its owner.
TEST_F(OutputTargetTest, AFinishedFileIsMovedOverWhatItReplaces) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  if (root) fs::permissions(folder_.PathOf(""), fs::perms::all);
  struct Row {
    const char* what;
    std::function<std::string()> make;  // the target's path
    OutputRules rules;
    std::string place;  // the file replaced, when not the path itself
  };
  const std::vector<Row> rows = {
      {"nothing there", [&] { return Path("new.json"); }, {}, ""},
      {"an earlier output", [&] { return Regular("earlier.json"); }, {}, ""},
      {"a link to a file",
       [&] {
         Regular("linked.json");
         fs::create_symlink("linked.json", Path("link.json"));
         return Path("link.json");
       },
       {}, Path("linked.json")},
      {"a read-only file with --force",
       [&] {
         const std::string path = Regular("forced.json");
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return path;
       },
       {true}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string target = row.make();
    const std::string place = row.place.empty() ? target : row.place;
    const bool replacing = fs::exists(place);
    if (root && replacing) {
      ASSERT_EQ(::chown(place.c_str(), kUser, kGroup), 0);
    }
    const std::string staged = Regular("staged.json", row.what);
    fs::permissions(staged, fs::perms::owner_read | fs::perms::owner_write);
    const ino_t finished = SnapshotOf(staged).inode;

    std::string error;
    ASSERT_TRUE(PutFileInPlace(staged, target, row.rules, error)) << error;
    EXPECT_FALSE(fs::exists(staged));
    const Snapshot placed = SnapshotOf(place);
    EXPECT_EQ(placed.inode, finished) << "moved, not copied";
    EXPECT_EQ(placed.bytes, row.what);
    EXPECT_EQ(placed.mode & 0777, 0600u) << std::oct << placed.mode;
    if (!row.place.empty()) {
      EXPECT_TRUE(fs::is_symlink(target)) << "the link stays a link";
    }
    struct stat info {};
    ASSERT_EQ(::stat(place.c_str(), &info), 0);
    if (root && replacing) {
      EXPECT_EQ(info.st_uid, kUser);
      EXPECT_EQ(info.st_gid, kGroup);
    } else {
      EXPECT_EQ(info.st_uid, ::geteuid());
    }
  }
}

// Only what the user may change is removed for an output a batch did not
// replace: never a link, its target, a read-only file or a device.
TEST_F(OutputTargetTest, AStaleOutputIsRemovedOnlyWhenItIsAPlainWritableFile) {
  const std::string plain = Regular("plain.json");
  const std::string kept = Regular("kept.json");
  fs::permissions(kept, fs::perms::owner_read);
  const std::string target = Regular("target.json");
  fs::create_symlink("target.json", Path("link.json"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  for (const std::string& path : {plain, kept, Path("link.json"), Path("fifo")}) RemoveStaleOutput(path);
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_EQ(ReadBytes(kept), "mine");
  EXPECT_TRUE(fs::is_symlink(Path("link.json")));
  EXPECT_EQ(ReadBytes(target), "mine");
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
}

// Who may read what the process makes while a rule holds, whatever the umask.
TEST_F(OutputTargetTest, NewFilesAreNoWiderThanTheirSourceAndAProtectedOnesAreTheUsersAlone) {
  const mode_t was = ::umask(022);
  struct Case {
    mode_t source;
    NewFileAccess::Rule rule;
    mode_t umask;
    mode_t made;
  };
  const std::vector<Case> cases = {
      {0644, NewFileAccess::Rule::kNoWiderThanSource, 022, 0644},
      {0600, NewFileAccess::Rule::kNoWiderThanSource, 022, 0600},
      {0640, NewFileAccess::Rule::kNoWiderThanSource, 022, 0640},
      {0444, NewFileAccess::Rule::kNoWiderThanSource, 022, 0644},  // the owner may still change the output
      {0666, NewFileAccess::Rule::kNoWiderThanSource, 027, 0640},
      {0644, NewFileAccess::Rule::kOwnerOnly, 022, 0600},
      {0644, NewFileAccess::Rule::kOwnerOnly, 0, 0600},
  };
  const std::string source = Regular("source.ret");
  for (const Case& c : cases) {
    ::umask(c.umask);
    ::chmod(source.c_str(), c.source);
    const std::string out = Path("made.json");
    std::string error;
    {
      const NewFileAccess access(c.rule, source);
      ASSERT_TRUE(WriteFileAtomically(out, std::string_view("x"), error)) << error;
    }
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.made) << std::oct << "source " << c.source << ", umask " << c.umask;
    EXPECT_EQ(::umask(0), c.umask) << "the umask is given back";
    fs::remove(out);
  }
  ::umask(was);
}

}  // namespace
}  // namespace lx::cli
