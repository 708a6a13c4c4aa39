// The built library as the host uses it: loaded by path, its two exported
// functions looked up by their plain names and TTaxToLedgix called through a
// pointer of the public header's type. In the Windows build this is the
// Windows test host: the DLL is loaded with LoadLibraryA and every call goes
// through a __stdcall call made by hand, which checks that the callee removed
// its arguments, from stacks aligned in each of the four ways a 32-bit host
// may leave them.
#include "lximport/lximport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fakehost/fake_host_control.h"
#include "platform/dynamic_library.h"
#include "return_files.h"

#if defined(_WIN32)
#include "stdcall_call.h"
#endif

namespace lx::test {
namespace {

using ConvertFn = uint16_t(LXIMPORT_CALL*)(const char*, const char*, const char*, const char*);
using VersionFn = const char* (*)();

class ExportedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.Load(LX_LIBRARY_PATH)) << LX_LIBRARY_PATH; }

  uint16_t Convert(const char* returnPath, const char* password, const char* host,
                   uint32_t stackOffset) {
    const SymbolAddress convert = library_.Find("TTaxToLedgix");
    EXPECT_NE(convert, nullptr);
    if (convert == nullptr) return 0;
#if defined(_WIN32)
    const void* const arguments[4] = {returnPath, output_.c_str(), password, host};
    const StdcallResult result =
        CallStdcall4(reinterpret_cast<const void*>(convert), arguments, stackOffset);
    EXPECT_EQ(result.stackLeft, 0) << "TTaxToLedgix must remove its 16 bytes of arguments";
    return result.code;
#else
    (void)stackOffset;
    return reinterpret_cast<ConvertFn>(convert)(returnPath, output_.c_str(), password, host);
#endif
  }

  TempFolder folder_;
  std::string output_ = folder_.PathOf("out.json");
  DynamicLibrary library_;
};

TEST_F(ExportedLibraryTest, VersionText) {
  const SymbolAddress version = library_.Find("VavIDIzoVedezud");
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(reinterpret_cast<VersionFn>(version)(),
               "(vers: 04.00 - generated 2006/10/13-12:41:47)");
}

TEST_F(ExportedLibraryTest, ResultCodesThroughTheExport) {
  const std::string host = FakeHostPath();
  const std::string withoutWriteStr = FakeHostWithoutWriteStrPath();
  const std::string tooLong(1998, 'a');
  const std::string missingHost = folder_.PathOf("no-host.dll");
  const std::string missing = folder_.PathOf("missing.ret");
  const std::string plain = WriteEmptyReturn(folder_, "plain.ret");
  const std::string locked =
      WriteEmptyReturn(folder_, "locked.ret", {.swapped = true}, std::string("pw"));
  const std::string badHead =
      WriteReturn(folder_, "bad.ret", std::vector<uint8_t>(64, 0xAB), false);
  const std::vector<std::string> none;
  const std::vector<std::string> opened = {R"({"f":"lxOpen"})"};
  const std::vector<std::string> converted = EmptyReturnCalls();
  const struct {
    const char* name;
    const std::string* file;
    const char* password;
    const std::string* library;
    bool openFails;
    uint16_t code;
    const std::vector<std::string>* calls;
  } cases[] = {
      {"path too long", &plain, nullptr, &tooLong, false, LX_RESULT_FILE_ERROR, &none},
      {"host missing", &plain, nullptr, &missingHost, false, LX_RESULT_HOST_NOT_LOADED, &none},
      {"no lxWriteStr", &plain, nullptr, &withoutWriteStr, false, LX_RESULT_HOST_INCOMPLETE, &none},
      {"return missing", &missing, nullptr, &host, false, LX_RESULT_FILE_ERROR, &none},
      {"bad head", &badHead, nullptr, &host, false, LX_RESULT_BAD_RETURN, &none},
      {"password for plain", &plain, "pw", &host, false, LX_RESULT_BAD_PASSWORD, &none},
      {"wrong password", &locked, "pv", &host, false, LX_RESULT_BAD_PASSWORD, &none},
      {"output refused", &plain, nullptr, &host, true, LX_RESULT_OUTPUT_REFUSED, &opened},
      {"plain", &plain, nullptr, &host, false, LX_RESULT_OK, &converted},
      {"locked", &locked, "pw", &host, false, LX_RESULT_OK, &converted},
  };
  uint32_t stackOffset = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", stack offset " << stackOffset);
    FakeHostSession session(folder_.PathOf("calls.jsonl"), "", c.openFails);
    EXPECT_EQ(Convert(c.file->c_str(), c.password, c.library->c_str(), stackOffset), c.code);
    EXPECT_EQ(session.Log(), *c.calls);
    EXPECT_FALSE(IsLibraryLoaded(host));
    EXPECT_FALSE(IsLibraryLoaded(withoutWriteStr));
    stackOffset = (stackOffset + 4) % 16;
  }
}

}  // namespace
}  // namespace lx::test
