// The scrolling text box: its size, its tags and its keys.
#include "prompts_test_support.h"

namespace qm::testing {
namespace {

// Opens the scrolling box over numbered lines and checks from the screen log which lines are
// visible and what the bottom border shows. Each scripted key yields one dump taken before the key
// acts, so dump n shows the effect of the first n keys. The box height depends on the main border,
// the popup border and maxScrollingLines, which a test sets before it opens the box. Rows() reads
// the live screen instead and tells what remains after the box has closed.
class ScrollingBoxTest : public PromptTest {
 protected:
  // Numbering starts at 1, so the text of the top row tells directly how far the box has scrolled.
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
    return lines;
  }
  // The glyphs of a dump joined, one row a line.
  static std::string Text(const Dump& dump) {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }
  static bool Shows(const Dump& dump, const std::string& line) {
    return Text(dump).find("│ " + line + " ") != std::string::npos;
  }
};

TEST_F(ScrollingBoxTest, FortyLinesFillTheScreenAndShowTheDownArrow) {
  // No main border: 21 + 2 rows, framed, from the top row of the screen.
  Start("Esc");
  EXPECT_EQ(prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(40), 0), key::kEsc);
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(dump.rows[0], "                                  ┌─────────┐");
  EXPECT_EQ(dump.rows[1], "                                  │ Line 1  │");
  EXPECT_EQ(dump.rows[23], "                                  │ Line 23 │");
  EXPECT_EQ(dump.rows[24], "                                  └────  ↓──┘");
  EXPECT_FALSE(Shows(dump, "Line 24"));
  EXPECT_EQ(windows_->Count(), 0);
  EXPECT_EQ(Rows()[1], "");
}

TEST_F(ScrollingBoxTest, WithAMainBorderTwentyOneRowsAreVisible) {
  Start("Esc");
  // A main border takes the top and bottom rows of the screen, which leaves 21 text rows where the
  // test above had 23.
  screen_->Settings().mainBorder = BorderStyle::kDouble;
  prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(40), 0);
  const Dump dump = LogDumps().at(0);
  EXPECT_TRUE(Shows(dump, "Line 21"));
  EXPECT_FALSE(Shows(dump, "Line 22"));
  EXPECT_NE(Text(dump).find("└────  ↓──┘"), std::string::npos);
}

TEST_F(ScrollingBoxTest, ThreeLinesShowNoTag) {
  Start("Esc");
  prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(3), 0);
  const Dump dump = LogDumps().at(0);
  // Three lines and two borders are 5 rows, so the box starts at row (25 - 5) / 2 = 10. All lines
  // fit, and the bottom border stays free of arrows.
  EXPECT_EQ(dump.rows[10], "                                   ┌────────┐");
  EXPECT_EQ(dump.rows[11], "                                   │ Line 1 │");
  EXPECT_EQ(dump.rows[13], "                                   │ Line 3 │");
  EXPECT_EQ(dump.rows[14], "                                   └────────┘");
}

TEST_F(ScrollingBoxTest, KeysPageThroughTheLines) {
  // 40 lines, 23 rows: the last page starts at line 18.
  Start("Down PgDn Up End PgUp Down Home Up Left x Esc");
  prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(40), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 11u);
  // The box fills all 25 rows, so row 1 holds its first visible line and row 24 the border with
  // the arrows.
  auto first = [&](std::size_t n) { return dumps[n].rows[1]; };
  auto tag = [&](std::size_t n) { return dumps[n].rows[24]; };
  EXPECT_EQ(first(0), "                                  │ Line 1  │");
  EXPECT_EQ(first(1), "                                  │ Line 2  │");  // Down
  EXPECT_EQ(tag(1), "                                  └─── ↓↑ ──┘");    // between
  EXPECT_EQ(first(2), "                                  │ Line 18 │");  // PgDn lands on the last page
  EXPECT_EQ(tag(2), "                                  └───  ↑ ──┘");    // the last page
  EXPECT_EQ(first(3), "                                  │ Line 17 │");  // Up
  EXPECT_EQ(first(4), "                                  │ Line 18 │");  // End
  EXPECT_EQ(first(5), "                                  │ Line 1  │");  // PgUp: not before line 1
  EXPECT_EQ(first(6), "                                  │ Line 2  │");  // Down
  EXPECT_EQ(first(7), "                                  │ Line 1  │");  // Home
  // Dump 7 is the screen after Home and dump 10 the one after Up, Left and x, so one comparison
  // covers the three keys.
  EXPECT_EQ(dumps[10].rows, dumps[7].rows);  // Up, Left and x at the top change nothing
}

TEST_F(ScrollingBoxTest, MaximumLinesAndWidth) {
  settings_.maxScrollingLines = 5;
  Start("PgDn Esc");
  // Position 1, 1 is the top left corner. The width of 20 counts text columns only; blanks and
  // borders make the box 24 wide.
  prompts_->ShowScrollingBox(1, 1, "NONE", Numbered(12), 20);
  const std::vector<Dump> dumps = LogDumps();
  EXPECT_EQ(dumps[0].rows[0], "┌──────────────────────┐");
  EXPECT_EQ(dumps[0].rows[5], "│ Line 5               │");
  EXPECT_EQ(dumps[0].rows[6], "└─────────────────  ↓──┘");
  EXPECT_EQ(dumps[1].rows[1], "│ Line 6               │");
}

TEST_F(ScrollingBoxTest, WithoutBordersMoreRowsFit) {
  Start("Esc");
  // Without a frame the two border rows go to the text as well, which makes 25 visible lines.
  screen_->Settings().popupBorder = BorderStyle::kNone;
  prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(40), 0);
  const std::string text = Text(LogDumps().at(0));
  // 21 + 2 + 2 rows, unframed: the whole screen.
  EXPECT_NE(text.find("Line 25"), std::string::npos);
  EXPECT_EQ(text.find("Line 26"), std::string::npos);
}

TEST_F(ScrollingBoxTest, CtrlXAsksToQuitAndTheBoxGoesOn) {
  // CtrlX opens the confirmation and N declines it. Down then has to move the box, which shows
  // that it took the keys back at the same position.
  Start("CtrlX N Down Esc");
  prompts_->ShowScrollingBox(kCentred, kCentred, "NONE", Numbered(40), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_NE(Text(dumps[1]).find("Please confirm that you wish to quit installing."), std::string::npos);
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);
  EXPECT_EQ(dumps[3].rows[1], "                                  │ Line 2  │");
}

}  // namespace
}  // namespace qm::testing
