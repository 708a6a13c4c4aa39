// File names outside the ANSI code page. The tool converts through the
// internal entry with UTF-16 names: a return and a host library in folders
// with Greek and CJK names are found, the host's own DLL beside it included,
// and an output name reaches the host's 8-bit lxOpen only in a form that names
// the same file. The exported function keeps its 8-bit names in the ANSI code
// page and LoadLibraryA.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/conversion_entry.h"
#include "entry/result_codes.h"
#include "entry/return_files.h"
#include "fakehost/fake_host_control.h"
#include "platform/dynamic_library.h"
#include "stdcall_call.h"
#include "support/recording_trace.h"

namespace lx::test {
namespace {

namespace fs = std::filesystem;

// Windows-1252 is the code page of a new Wine prefix and of the desktops the
// tool is for; the cases below are chosen for it.
constexpr UINT kWestern = 1252;

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), units, out.data(), size, nullptr, nullptr);
  return out;
}

std::string Utf8(const fs::path& path) { return Narrow(path.wstring(), CP_UTF8); }

// The library beside which the split fake host's helper lies, and the helper:
// both are copied into the folder the test names.
fs::path CopySplitHost(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path built = fs::path(LX_SPLIT_HOST_DIR);
  fs::copy_file(built / "lxfakehost_split.dll", folder / "lxfakehost_split.dll");
  fs::copy_file(built / "lxfakehelper.dll", folder / "lxfakehelper.dll");
  return folder / "lxfakehost_split.dll";
}

class WideNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(folder_.PathOf(""));
    // Our writer names the file in ASCII; the test gives it its wide name.
    returnFile_ = root_ / L"Δοκιμή 申告" / L"επιστροφή 報告.ret";
    fs::create_directories(returnFile_.parent_path());
    fs::rename(fs::path(WriteEmptyReturn(folder_, "empty.ret")), returnFile_);
  }

  void TearDown() override {
    for (const fs::path& host : hosts_)
      EXPECT_EQ(GetModuleHandleW(host.c_str()), nullptr) << "the host library was left loaded";
  }

  uint16_t Convert(const fs::path& output, const fs::path& host) {
    hosts_.push_back(fs::absolute(host));
    return ConvertReturn(returnFile_.c_str(), output.c_str(), nullptr, host.c_str(), trace_);
  }

  bool Traced(const std::string& line) const {
    for (const std::string& traced : trace_.lines())
      if (traced == line) return true;
    return false;
  }

  TempFolder folder_;
  FakeHostSession log_{folder_.PathOf("calls.jsonl")};
  RecordingTrace trace_;
  fs::path root_;
  fs::path returnFile_;
  std::vector<fs::path> hosts_;
};

TEST_F(WideNamesTest, HostInAGreekAndCjkFolderIsLoadedWithTheDllBesideIt) {
  const fs::path host = CopySplitHost(root_ / L"Ξενιστής 宿主");
  // The fixture holds only if the plain loader cannot load this host.
  const HMODULE plain = LoadLibraryW(host.c_str());
  const DWORD plainError = GetLastError();
  if (plain != nullptr) FreeLibrary(plain);
  ASSERT_EQ(plain, nullptr) << "the helper DLL is found without the host's folder";
  EXPECT_EQ(plainError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  const struct {
    const char* name;
    fs::path host;  // as passed
    bool changeFolder;
  } cases[] = {
      {"absolute", host, false},
      // Made absolute before loading: the altered search order is defined
      // only for an absolute path.
      {"relative to the current folder", fs::path(L"Ξενιστής 宿主") / L"lxfakehost_split.dll", true},
  };
  const fs::path before = fs::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace_ = RecordingTrace();
    if (c.changeFolder) fs::current_path(root_);
    const fs::path output = root_ / "out.json";
    const uint16_t code = Convert(output, c.host);
    fs::current_path(before);
    EXPECT_EQ(code, kResultOk);
    EXPECT_EQ(log_.Log(), EmptyReturnCalls());
    ASSERT_GE(trace_.lines().size(), 3u);
    EXPECT_EQ(trace_.lines()[0], "Loading LX API library:" + Utf8(c.host));
    EXPECT_EQ(trace_.lines()[2], "Opening input file:" + Utf8(returnFile_));
    fs::remove(folder_.PathOf("calls.jsonl"));
  }
}

// The host's lxOpen takes 8-bit names: the output's is given in the ANSI code
// page when every character has its own form there, and is refused otherwise,
// before lxOpen, as a host refuses a name it cannot open. A best-fit
// look-alike would have the host write another file.
TEST_F(WideNamesTest, OutputNameReachesTheHostOnlyAsItself) {
  if (GetACP() != kWestern) {
    GTEST_SKIP() << "the cases are for Windows-1252, not " << GetACP();
  }
  const fs::path reference = CopySplitHost(root_ / L"Ξενιστής 宿主").parent_path() / "lxform.dll";
  fs::copy_file(fs::path(LX_LXFORM_PATH), reference);
  const struct {
    const wchar_t* name;
    bool written;
  } cases[] = {
      {L"Müller Ærø.json", true},
      {L"Ωμέγα.json", false},
      {L"申告.json", false},
      {L"Łódź.json", false},  // best fit would make it Lodz
  };
  for (const auto& c : cases) {
    const fs::path output = root_ / c.name;
    SCOPED_TRACE(Utf8(output));
    trace_ = RecordingTrace();
    EXPECT_EQ(Convert(output, reference), c.written ? kResultOk : kResultOutputRefused);
    EXPECT_TRUE(Traced("Checking validity: OK. Trying to open output file:" + Utf8(output)));
    EXPECT_EQ(Traced("Error opening output file"), !c.written);
    EXPECT_EQ(fs::exists(output), c.written);
  }
  // Nothing else was written in the folder: no look-alike and no stray name.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_))
    if (entry.is_regular_file()) names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Müller Ærø.json"}));
}

TEST_F(WideNamesTest, RefusedOutputNameCallsNoHostFunction) {
  if (GetACP() == CP_UTF8) {
    GTEST_SKIP() << "a UTF-8 code page has a form for every name";
  }
  const fs::path host = CopySplitHost(root_ / L"Ξενιστής 宿主");
  EXPECT_EQ(Convert(root_ / L"申告.json", host), kResultOutputRefused);
  EXPECT_TRUE(log_.Log().empty());
}

// The exported function as a host calls it: 8-bit names in the ANSI code
// page, the host library loaded with LoadLibraryA, which does not search the
// host's folder for the host's own DLLs.
class ExportedAnsiNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != kWestern) {
      GTEST_SKIP() << "the names are for Windows-1252, not " << GetACP();
    }
    ASSERT_TRUE(library_.Load(LX_LIBRARY_PATH)) << LX_LIBRARY_PATH;
    root_ = fs::path(folder_.PathOf(""));
  }

  uint16_t Convert(const std::string& returnPath, const std::string& outputPath,
                   const std::string& host) {
    const SymbolAddress convert = library_.Find("TTaxToLedgix");
    EXPECT_NE(convert, nullptr);
    if (convert == nullptr) return 0;
    const void* const arguments[4] = {returnPath.c_str(), outputPath.c_str(), nullptr,
                                      host.c_str()};
    return CallStdcall4(reinterpret_cast<const void*>(convert), arguments, 0).code;
  }

  TempFolder folder_;
  FakeHostSession log_{folder_.PathOf("calls.jsonl")};
  DynamicLibrary library_;
  fs::path root_;
};

TEST_F(ExportedAnsiNamesTest, ConvertsWithWindows1252Names) {
  const fs::path returnFile = root_ / L"Hôte Müller" / L"déclaration.ret";
  fs::create_directories(returnFile.parent_path());
  fs::rename(fs::path(WriteEmptyReturn(folder_, "empty.ret")), returnFile);
  const fs::path host = root_ / L"Bibliothèque" / L"hôte.dll";
  fs::create_directories(host.parent_path());
  fs::copy_file(fs::path(FakeHostPath()), host);
  const fs::path output = root_ / L"Résultat.json";

  EXPECT_EQ(Convert(Narrow(returnFile.wstring(), CP_ACP), Narrow(output.wstring(), CP_ACP),
                    Narrow(host.wstring(), CP_ACP)),
            kResultOk);
  EXPECT_EQ(log_.Log(), EmptyReturnCalls());
  EXPECT_EQ(GetModuleHandleW(host.c_str()), nullptr);
}

TEST_F(ExportedAnsiNamesTest, LoadsTheHostWithLoadLibraryA) {
  const std::string returnFile = WriteEmptyReturn(folder_, "empty.ret");
  const fs::path host = CopySplitHost(root_ / L"Bibliothèque");
  EXPECT_EQ(Convert(returnFile, folder_.PathOf("out.json"), Narrow(host.wstring(), CP_ACP)),
            kResultHostNotLoaded);
  EXPECT_TRUE(log_.Log().empty());
}

}  // namespace
}  // namespace lx::test
