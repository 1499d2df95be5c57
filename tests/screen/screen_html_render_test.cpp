// The HTML screen log as a browser shows it: rendered by headless Chromium to
// a PNG, the pixels inside large regions of cells have their colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_process.h"
#include "machine/screen_html.h"
#include "png_pixels.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test_support::Rgb;

std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
    if (fs::exists(path)) return path;
  }
  return {};
}

TEST(ScreenHtmlRender, ABrowserShowsTheCellsInTheirColours) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no Chromium here (scripts/install-deps.sh installs it)";
  // Rows 0-11 white on blue; rows 12-24 red in the left half, bright yellow
  // (a bright background: blinking off) in the right half.
  VideoMemory video;
  video.blink = false;
  video.cursorStartLine = 0x20;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::uint8_t attribute = row < 12 ? 0x1F : column < 40 ? 0x4F : 0xE0;
      video.At(row, column) = {' ', attribute};
    }
  }
  test_support::TempFolder folder("qm-render");
  ASSERT_TRUE(folder.Made());
  const fs::path page = folder.Path() / "screen.html";
  test_support::WriteFile(page, HtmlPageStart() + HtmlScreen(video, "--- screen 1 ---") + HtmlPageEnd());
  const fs::path png = folder.Path() / "screen.png";
  const test_support::Outcome run =
      test_support::RunIn(folder.Path(), chromium,
                          {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=900,600",
                           "--screenshot=" + png.string(), "file://" + page.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::optional<test_support::PngImage> image = test_support::ReadPng(png.string());
  ASSERT_TRUE(image) << "not a PNG Chromium would write";
  ASSERT_EQ(image->width, 900);
  // The screen starts below its caption, about 50 pixels from the top, and
  // is about 770 x 400 pixels; these points lie well inside the regions.
  EXPECT_EQ(image->At(200, 110), (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(image->At(150, 380), (Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(image->At(650, 380), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(image->At(880, 300), (Rgb{0x30, 0x30, 0x30}));  // the page around the screen
}

}  // namespace
}  // namespace qm
