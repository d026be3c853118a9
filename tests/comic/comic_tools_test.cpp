// The comic tools as a person runs them: a page of a generated comic as PNG, and the contact sheet of
// a transition's steps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/png_read.h"
#include "support/temp_device_root.h"

namespace {

int RunTool(const std::string& command) {
  const int status = std::system((command + " > /dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ComicTools, RenderAPageAndATransitionSheet) {
  testsupport::TempDeviceRoot out;
  const std::string bin = std::string(LECTORIA_BINARY_DIR) + "/tools/comic/";
  ASSERT_EQ(RunTool(bin + "lectoria-comic-render --demo --page 1 --frame 1 --size 240x320 --out " + out / "page.png"), 0);
  testsupport::RgbImage page;
  ASSERT_TRUE(testsupport::ReadPng(out / "page.png", &page));
  EXPECT_EQ(page.width, 240);
  EXPECT_EQ(page.height, 320);
  EXPECT_EQ(page.At(239, 0) >> 16, 0xFFu);  // the paper at the page's top right corner (frame 1)
  // A page the comic does not have is refused.
  EXPECT_NE(RunTool(bin + "lectoria-comic-render --demo --page 9 --out " + out / "none.png"), 0);

  ASSERT_EQ(RunTool(bin + "lectoria-comic-transitions --code 13 --size 96x128 --duration 400 --out " + out / "t"), 0);
  testsupport::RgbImage sheet;
  ASSERT_TRUE(testsupport::ReadPng(out / "t/code013_sheet.png", &sheet));
  // The page before and 7 painted steps (400 ms in 80 ms steps, the final copy), six to a row.
  EXPECT_EQ(sheet.width, 6 * (48 + 4) + 4);
  EXPECT_EQ(sheet.height, 2 * (64 + 4) + 4);
  testsupport::RgbImage last;
  ASSERT_TRUE(testsupport::ReadPng(out / "t/code013_step07.png", &last));
  EXPECT_EQ(last.width, 96);
}
