// The path a review page names its return by, on Windows: a return on a
// share keeps its server and share, which the toolchain's std::filesystem
// would replace with the current drive, so that the page (and the tool that
// converts the return for it) would look for C:\fileserver\... instead.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paths.h"
#include "review_place.h"
#include "wide_text_windows.h"

namespace lx::cli {
namespace {

TEST(ReviewPlaceWindows, AShareKeepsItsServerAndAPathLosesOnlyDotParts) {
  struct Case {
    std::string returnPath;
    std::string reviewed;
    std::string pageName;
  };
  const std::vector<Case> cases = {
      {"\\\\fileserver\\office\\Smith\\2005.ret", "\\\\fileserver\\office\\Smith\\2005.ret", "Smith - 2005"},
      {"//fileserver/office/Smith/2005.ret", "\\\\fileserver\\office\\Smith\\2005.ret", "Smith - 2005"},
      {"\\\\fileserver\\office\\Smith\\..\\Jones\\.\\2005.ret", "\\\\fileserver\\office\\Jones\\2005.ret",
       "Jones - 2005"},
      {"C:/clients/./Smith/2005.ret", "C:\\clients\\Smith\\2005.ret", "Smith - 2005"},
      {"D:\\2005.ret", "D:\\2005.ret", "2005"},
  };
  for (const Case& c : cases) {
    const std::string reviewed = FullPathText(c.returnPath);
    EXPECT_EQ(reviewed, c.reviewed) << c.returnPath;
    EXPECT_EQ(ReviewPageName(reviewed), c.pageName) << c.returnPath;
  }
}

TEST(ReviewPlaceWindows, ARelativeReturnIsTakenFromTheCurrentFolder) {
  wchar_t here[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, here);
  ASSERT_GT(length, 0u);
  std::string folder = ShownPath(NormalPathText(Utf8FromWide(std::wstring(here, length))));
  if (folder.back() != '\\') folder += '\\';
  EXPECT_EQ(FullPathText("Smith\\2005.ret"), folder + "Smith\\2005.ret");
  EXPECT_EQ(FullPathText(".\\Smith\\..\\2005.ret"), folder + "2005.ret");
}

}  // namespace
}  // namespace lx::cli
