// Random sequences of window operations: whatever the sizes, positions,
// marks, titles, tags and text, nothing is written outside the screen (the
// sanitizers watch), the stack never holds more than 25 windows, and closing
// every window gives back the screen exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tui/display_setters.h"
#include "tui/progress_bar.h"
#include "tui_test_support.h"

namespace qm {
namespace {

std::string RandomText(std::mt19937& random, int maxLength) {
  static const char* const kStarts[] = {"", ".c", ".C", ".l", ".r", ".R", ".i", ".x", ".", ".c[", "\xFF"};
  std::uniform_int_distribution<int> length(0, maxLength);
  std::uniform_int_distribution<int> start(0, 10);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string text = kStarts[start(random)];
  const int n = length(random);
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(byte(random)));
  return text;
}

class RandomWindows : public testing::TuiTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomWindows, StayOnTheScreenAndCloseWithoutATrace) {
  std::mt19937 random(GetParam());
  Init();
  static const char* const kBorders[] = {"NONE", "SINGLE", "DOUBLE", "WIDE"};
  std::uniform_int_distribution<int> pick(0, 3);
  SetMainBorder(S(), kBorders[pick(random)]);
  SetPopupBorder(S(), kBorders[pick(random)]);
  SetShadows(S(), pick(random) == 0 ? "off" : "on");
  SetTopLine(S(), RandomText(random, 90));
  SetBottomLine(S(), RandomText(random, 90));
  M().PutText(12, 0, RandomText(random, 80), 0x1E);
  // A refused position or a full stack leaves the window unopened (the hooks return).
  int refusals = 0;
  WindowHooks hooks;
  hooks.unableToSetUpWindow = [&] { ++refusals; };
  hooks.windowOverflow = [&] { ++refusals; };
  S().SetHooks(hooks);

  std::uniform_int_distribution<int> action(0, 9);
  std::uniform_int_distribution<int> lineCount(0, 30);
  std::uniform_int_distribution<int> row(-3, 27);
  std::uniform_int_distribution<int> column(-3, 82);
  for (int step = 0; step < 300; ++step) {
    switch (action(random)) {
      case 0:
      case 1:
      case 2: {
        std::vector<std::string> lines(static_cast<std::size_t>(lineCount(random)));
        for (std::string& line : lines) line = RandomText(random, 100);
        if (pick(random) == 0) W().SetPendingTitle(RandomText(random, 90));
        const int r = pick(random) == 0 ? kCentred : pick(random) == 0 ? kAtCursorRow : row(random);
        const int c = pick(random) == 0 ? kCentred : column(random);
        const int open = W().Count();
        const int refusedBefore = refusals;
        const OpenResult result = W().OpenPopup(r, c, lines, static_cast<std::uint16_t>((random() & 0xFF) << 8));
        ASSERT_LE(W().Count(), kMaxOpenWindows);
        ASSERT_EQ(W().Count(), open + (result == OpenResult::kOpened ? 1 : 0));
        ASSERT_EQ(refusals, refusedBefore + (result == OpenResult::kOpened ? 0 : 1));
        break;
      }
      case 3: W().ClosePopup(); break;
      case 4: W().DrawWindowTitle(RandomText(random, 90)); break;
      case 5: W().DrawWindowTag(RandomText(random, 10)); break;
      case 6: W().WriteWindowText(RandomText(random, 200) + (pick(random) == 0 ? "\n" : "")); break;
      case 7: S().MoveCursor(column(random), row(random)); break;
      case 8: W().DrawWindowLine(row(random), RandomText(random, 90), 0x7000); break;
      case 9: {
        std::vector<std::string> lines{RandomText(random, 40)};
        W().DrawStaticPopup(kCentred, kCentred, lines, 0x3F00);
        break;
      }
    }
    ASSERT_GE(Video().cursorRow, 0);
    ASSERT_LT(Video().cursorRow, kScreenRows);
  }
  // What was drawn on the background without a window stays; start again on
  // a clean screen and check that a random stack closes without a trace.
  while (W().Count() > 0) W().ClosePopup();
  S().DrawBackground();
  const VideoMemory clean = Video();
  for (int i = 0; i < 40; ++i) {
    std::vector<std::string> lines(static_cast<std::size_t>(lineCount(random)));
    for (std::string& line : lines) line = RandomText(random, 100);
    W().OpenPopup(row(random), column(random), lines, 0x4F00);
    if (W().Count() > 0 && pick(random) == 0) W().WriteWindowText(RandomText(random, 300));
  }
  while (W().Count() > 0) W().ClosePopup();
  EXPECT_EQ(testing::CellsDiffer(Video(), clean), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWindows, ::testing::Range(1u, 21u));

}  // namespace
}  // namespace qm
