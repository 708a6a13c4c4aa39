// Paths past MAX_PATH on Windows: the platform layer gives them to the
// system in the "\\?\" form, made whole, with backslashes and without "."
// and ".." parts, and every file operation a batch needs works through it.
// Wine takes long paths in either form, so these show that the forms are
// made and work, not that a limit of the system is lifted.
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "paths.h"
#include "returnfile/temp_files.h"

namespace lx::cli {
namespace {

// A folder path under base that is at least `length` characters long.
std::string LongFolder(const std::string& base, size_t length) {
  std::string path = base;
  for (int part = 0; path.size() < length; ++part) path += "/folder-" + std::to_string(part) + std::string(40, 'x');
  return path;
}

TEST(LongPathsWindows, OnlyAPathPastTheLimitTakesTheSystemsOwnForm) {
  const test::TempFolder folder;
  const std::string base = NormalPathText(folder.PathOf("."));
  EXPECT_EQ(ToNativePath(base + "/short.ret"), FileSystemPath(base + "/short.ret").native()) << base;

  struct Case {
    std::string path;
    std::wstring starts;
  };
  const std::string deep = LongFolder(base, 300);
  const std::vector<Case> cases = {
      {deep + "/return.ret", L"\\\\?\\"},
      {deep + "/./gone/../return.ret", L"\\\\?\\"},
      {LongFolder("//fileserver/office", 300) + "/return.ret", L"\\\\?\\UNC\\fileserver\\office\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::wstring native = ToNativePath(c.path);
    EXPECT_TRUE(native.starts_with(c.starts));
    EXPECT_EQ(native.find(L'/'), std::wstring::npos);
    EXPECT_EQ(native.find(L"\\.\\"), std::wstring::npos);
    EXPECT_EQ(native.find(L"\\..\\"), std::wstring::npos);
    EXPECT_TRUE(native.ends_with(L"\\return.ret"));
    EXPECT_EQ(ToNativePath(FromNativePath(native)), native);  // taken as it stands
  }
  EXPECT_EQ(ToNativePath(cases[0].path), ToNativePath(cases[1].path));

  // A relative path counts from the current folder.
  const std::string here = PathText(std::filesystem::current_path());
  SetCurrentDirectoryW(ToNativePath(base).c_str());
  const std::string relative = LongFolder("rel", 300) + "/return.ret";
  const std::wstring native = ToNativePath(relative);
  SetCurrentDirectoryW(ToNativePath(here).c_str());
  EXPECT_TRUE(native.starts_with(L"\\\\?\\")) << relative;
  EXPECT_NE(native.find(FileSystemPath(base.substr(LeafStart(base)) + "/rel/").make_preferred().native()),
            std::wstring::npos);
}

TEST(LongPathsWindows, EveryFileOperationOfABatchReachesALongPath) {
  const test::TempFolder folder;
  const std::string deep = LongFolder(NormalPathText(folder.PathOf(".")), 300);
  std::string reason;
  ASSERT_TRUE(MakeFolders(deep + "/sub", reason)) << reason;
  ASSERT_TRUE(MakeFolders(deep + "/sub", reason)) << "a folder already there: " << reason;
  EXPECT_EQ(LookAt(deep + "/sub").kind, FileKind::kFolder);

  const std::string file = deep + "/sub/return.json";
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Create(file, reason)) << reason;
  ASSERT_TRUE(replacement.Write("{}\n", 3, reason)) << reason;
  ASSERT_TRUE(replacement.Finish(reason) && replacement.PutInPlace(reason)) << reason;
  const FileFacts facts = LookAt(file);
  EXPECT_EQ(facts.kind, FileKind::kRegular);
  EXPECT_EQ(facts.size, 3u);
  EXPECT_TRUE(MayRead(file));
  EXPECT_TRUE(MayWriteInto(deep + "/sub"));
  EXPECT_EQ(LookAtOutput(file).kind, EntryKind::kRegular);

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(deep + "/sub", entries, reason)) << reason;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "return.json");
  EXPECT_EQ(entries[0].kind, FileKind::kRegular);
  EXPECT_TRUE(entries[0].identity.known());

  const std::string moved = deep + "/moved.json";
  ASSERT_TRUE(MoveFileTo(file, moved, reason)) << reason;
  EXPECT_FALSE(EntryExists(file));
  OpenFile opened;
  ASSERT_TRUE(opened.Open(moved, OpenFile::Mode::kRead, reason)) << reason;
  char bytes[3] = {};
  EXPECT_TRUE(opened.ReadAt(bytes, sizeof bytes, 0, reason)) << reason;
  EXPECT_EQ(std::string(bytes, 3), "{}\n");
  opened.Close();
  EXPECT_TRUE(RemoveFile(moved));
  EXPECT_FALSE(EntryExists(moved));

  const std::string fresh = MakeFreshFolder(deep + "/.staging-", reason);
  ASSERT_FALSE(fresh.empty()) << reason;
  EXPECT_TRUE(fresh.starts_with(deep)) << "the tool's own spelling, not the system's form: " << fresh;
  EXPECT_EQ(LookAt(fresh).kind, FileKind::kFolder);
}

TEST(LongPathsWindows, ALookByAttributesTellsWhatAnOpeningTells) {
  // The look that leaves out which file it is reads the attributes by name,
  // and opens only what they cannot tell: it must tell the rest the same,
  // on a short path as on a long one.
  const test::TempFolder folder;
  const std::string base = NormalPathText(folder.PathOf("."));
  for (const std::string& at : {base, LongFolder(base, 300)}) {
    std::string reason;
    ASSERT_TRUE(MakeFolders(at + "/sub", reason)) << reason;
    for (const auto& [name, bytes] : {std::pair<const char*, const char*>{"return.ret", "abc"}, {"empty.ret", ""}}) {
      ReplacementFile file;
      ASSERT_TRUE(file.Create(at + "/" + name, reason) && file.Write(bytes, std::strlen(bytes), reason) &&
                  file.Finish(reason) && file.PutInPlace(reason))
          << reason;
    }
    for (const std::string& path : {at + "/return.ret", at + "/empty.ret", at + "/sub", at + "/missing.ret",
                                    at + "/gone/missing.ret", at + "/NUL", std::string("NUL")}) {
      SCOPED_TRACE(path);
      const FileFacts opened = LookAt(path);
      const FileFacts looked = LookAtWithoutIdentity(path);
      EXPECT_EQ(looked.kind, opened.kind);
      EXPECT_EQ(looked.missing, opened.missing);
      EXPECT_EQ(looked.size, opened.size);
      EXPECT_EQ(looked.modified, opened.modified);
      EXPECT_FALSE(looked.identity.known());
    }
    EXPECT_EQ(LookAtWithoutIdentity(at + "/return.ret").size, 3u);
    EXPECT_TRUE(LookAtWithoutIdentity(at + "/missing.ret").missing);
  }
}

}  // namespace
}  // namespace lx::cli
