// The one place that decides whether an output may be written, on Windows:
// the names Windows keeps for devices, the read-only attribute, and the
// rights of a protected return's outputs, made by the tool itself, made its
// user's alone afterwards, or moved out of a private staging folder.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "files.h"
#include "path_checks.h"
#include "returnfile/temp_files.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool OthersMay(const std::string& path) {
  std::string reason;
  const std::optional<FilePermissions> permissions = PermissionsOf(path, reason);
  EXPECT_TRUE(permissions) << reason;
  return !permissions || permissions->othersMay;
}

TEST(OutputTargetWindows, ADevicesNameIsRefusedWhereverItStands) {
  const test::TempFolder folder;
  for (const std::string name : {"NUL", "CON", "con.json", "Aux.report.html", "COM1.json", "LPT9", "nul "}) {
    SCOPED_TRACE(name);
    const OutputDecision decision = DecideOutput(folder.PathOf(name));
    EXPECT_EQ(decision.verdict, OutputVerdict::kNotAFile);
    EXPECT_TRUE(decision.reservedName);
    EXPECT_NE(decision.words.find("is a name Windows keeps for a device"), std::string::npos) << decision.words;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder.PathOf(name), std::string_view("x"), error));
  }
  // A folder so named on the way, as a batch's output under it would be.
  EXPECT_TRUE(DecideOutput(folder.PathOf("AUX") + "\\client.json").reservedName);
  for (const std::string name : {"CONSOLE.json", "NULL", "COM10.json", "lpt.json", "client.con"}) {
    EXPECT_TRUE(DecideOutput(folder.PathOf(name)).writable()) << name;
  }
}

TEST(OutputTargetWindows, TheReadOnlyAttributeRefusesUntilForced) {
  const test::TempFolder folder;
  const std::string path = folder.Write("kept.json", {'m', 'i', 'n', 'e'});
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const OutputDecision decision = DecideOutput(path);
  EXPECT_EQ(decision.verdict, OutputVerdict::kReadOnly);
  EXPECT_EQ(decision.words, path + " is read-only; remove it or make it writable first");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, std::string_view("new"), error));
  EXPECT_EQ(error, decision.words);
  EXPECT_EQ(ReadBytes(path), "mine");
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  ASSERT_TRUE(WriteFileAtomically(path, std::string_view("new"), error, {true})) << error;
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST(OutputTargetWindows, AProtectedReturnsOutputsAreTheirUsersAlone) {
  const test::TempFolder folder;
  std::string error;
  // What any new file gets in the folder, for comparison.
  ASSERT_TRUE(WriteFileAtomically(folder.PathOf("plain.json"), std::string_view("x"), error)) << error;
  {
    const NewFileAccess access(NewFileAccess::Rule::kOwnerOnly, folder.PathOf("plain.json"));
    EXPECT_TRUE(NewFileAccess::OwnerOnly());
    ASSERT_TRUE(WriteFileAtomically(folder.PathOf("private.json"), std::string_view("x"), error)) << error;
  }
  EXPECT_FALSE(NewFileAccess::OwnerOnly());
  EXPECT_FALSE(OthersMay(folder.PathOf("private.json")));

  // A file another writer made (the form-writing library's output), made
  // private afterwards.
  const std::string made = folder.Write("library.json", {'x'});
  std::string reason;
  ASSERT_TRUE(MakeOwnerOnly(made, reason)) << reason;
  EXPECT_FALSE(OthersMay(made));

  // A batch's output is made in its private staging folder and moved out.
  // A file made there does not take the folder's rights everywhere (Wine
  // gives it the mode any new file gets), so a protected return's is made
  // its user's alone in the staging folder, and the move keeps that.
  const std::string staging = MakeFreshFolder(folder.PathOf("staging-"), reason);
  ASSERT_FALSE(staging.empty()) << reason;
  const std::string staged = staging + "\\staged.json";
  std::ofstream(staged) << "x";
  ASSERT_TRUE(MakeOwnerOnly(staged, reason)) << reason;
  ASSERT_TRUE(PutFileInPlace(staged, folder.PathOf("moved.json"), {}, error)) << error;
  EXPECT_FALSE(OthersMay(folder.PathOf("moved.json")));
  // Over an earlier output, the copy that replaces it is as private.
  std::ofstream(staged) << "y";
  ASSERT_TRUE(MakeOwnerOnly(staged, reason)) << reason;
  ASSERT_TRUE(PutFileInPlace(staged, folder.PathOf("plain.json"), {}, error)) << error;
  EXPECT_EQ(ReadBytes(folder.PathOf("plain.json")), "y");
  EXPECT_FALSE(OthersMay(folder.PathOf("plain.json")));
}

}  // namespace
}  // namespace lx::cli
