/*
 * Checks the whole life of popup windows: sizing them from their lines, drawing frame, text,
 * title, tag and shadow, writing into them, and putting the screen back when they close. A test
 * opens windows through the stack and then reads the video memory as characters, attributes or log
 * rows. Opening positions and cursor calls count from 1, while the cells read back count from 0.
 * On the colour display the untouched background reads as attribute 17 and the shadow as 07, which
 * many of the expected strings are built from.
 */
#include "tui/window_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_end.h"
#include "tui/attributes.h"
#include "tui/display_setters.h"
#include "tui_test_support.h"

namespace qm {
namespace {

using testing::AttributeRows;
using testing::CellsDiffer;
using testing::CellText;
using testing::Glyphs;

// The glyph is a string because a box-drawing character takes several bytes in UTF-8; the count is
// in glyphs, not bytes.
std::string Repeat(const std::string& glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Builds text in the form AttributeRows returns, two digits a cell: Hex(0x3F, 2) is "3F3F".
std::string Hex(std::uint8_t attribute, int count) {
  char pair[3];
  std::snprintf(pair, sizeof pair, "%02X", attribute);
  return Repeat(pair, count);
}

// SetUp leaves a colour screen ready for windows. A test that needs other machine options calls
// Start again and must then call Init too, because Start makes a new screen and window stack.
class WindowTest : public testing::TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    Init();
  }

  // Opens a window of the lines and keeps the list it drew.
  OpenResult Open(int row, int column, std::vector<std::string> lines, std::uint16_t attribute = 0x3F00) {
    // OpenPopup works on the list itself and may shorten its lines, so the fixture keeps it for a
    // test to read afterwards. The window's attribute is the high byte: 0x3F00 gives cells of 3F.
    lines_ = std::move(lines);
    return W().OpenPopup(row, column, lines_, attribute);
  }

  // Three lines 10, 20 and ".cTitle": a 24 x 5 window.
  std::vector<std::string> ThreeLines() { return {"0123456789", "ABCDEFGHIJKLMNOPQRST", ".cTitle"}; }

  // Holds the list of the latest Open as OpenPopup left it; the next Open replaces it.
  std::vector<std::string> lines_;
};

// The width is the longest line, 20, plus a margin and a frame cell on each side; the height is 3
// lines plus 2 frame rows. Centring gives row (25 - 5) / 2 = 10 and column (80 - 24) / 2 = 28. The
// shadow is the window moved one row down and one column right, so it shows in column 52 from row
// 11 and in row 15 from column 29.
TEST_F(WindowTest, ThreeLinesMakeA24By5WindowCentredAtRow10Column28) {
  ASSERT_EQ(Open(kCentred, kCentred, ThreeLines()), OpenResult::kOpened);
  const PopupWindow* window = W().Top();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->width, 24);
  EXPECT_EQ(window->height, 5);
  EXPECT_EQ(window->row, 10);
  EXPECT_EQ(window->column, 28);
  const std::vector<std::string> rows = Rows();
  const std::string left(28, ' ');
  EXPECT_EQ(rows[9], "");
  EXPECT_EQ(rows[10], left + "┌" + Repeat("─", 22) + "┐");
  EXPECT_EQ(rows[11], left + "│ 0123456789           │");
  EXPECT_EQ(rows[12], left + "│ ABCDEFGHIJKLMNOPQRST │");
  EXPECT_EQ(rows[13], left + "│        Title         │");
  EXPECT_EQ(rows[14], left + "└" + Repeat("─", 22) + "┘");
  EXPECT_EQ(rows[15], "");
  // The window in its attribute, the shadow right of it and below it.
  EXPECT_EQ(AttributeRows(Video(), 10, 27, 6, 27),
            (std::vector<std::string>{"17" + Hex(0x3F, 24) + "1717", "17" + Hex(0x3F, 24) + "0717",
                                      "17" + Hex(0x3F, 24) + "0717", "17" + Hex(0x3F, 24) + "0717",
                                      "17" + Hex(0x3F, 24) + "0717", "1717" + Hex(0x07, 24) + "17"}));
}

TEST_F(WindowTest, APopupWithShadowAndTitleInTheScreenLog) {
  TestMachineOptions options;
  options.keys = "Esc";
  // The second Start is needed to script a key, and it drops the screen that SetUp prepared, so
  // Init follows again.
  Start(std::move(options));
  Init();
  ASSERT_EQ(SetBackgroundCharacter(S(), "B0"), 0);
  W().SetPendingTitle(" Notice ");
  ASSERT_EQ(Open(kCentred, kCentred, {".cThe files are copied.", "", ".cPress any key."}, 0x4F00),
            OpenResult::kOpened);
  // Waiting for a key is what puts the screen into the log, so the window has to be complete
  // before this call.
  M().ReadKey();
  // 25 x 5 from row 10, column 27; the title " Notice " starts in cell 8.
  std::string expected = "--- screen 1: waiting for a key ---\n";
  // The three pieces add up to a full row: 27 cells left, 25 of window and 28 right make 80.
  const std::string fill = Repeat("░", 80), left = Repeat("░", 27), right = Repeat("░", 28);
  for (int row = 0; row < 10; ++row) expected += fill + "\n";
  expected += left + "┌" + Repeat("─", 7) + " Notice " + Repeat("─", 8) + "┐" + right + "\n";
  expected += left + "│ The files are copied. │" + right + "\n";
  expected += left + "│" + std::string(23, ' ') + "│" + right + "\n";
  expected += left + "│    Press any key.     │" + right + "\n";
  expected += left + "└" + Repeat("─", 23) + "┘" + right + "\n";
  for (int row = 15; row < 25; ++row) expected += fill + "\n";
  EXPECT_EQ(machine_->ScreenLogText(), expected);
  // The shadow: attributes only, the fill stays visible under it.
  EXPECT_EQ(AttributeRows(Video(), 10, 52, 6, 1), (std::vector<std::string>{"17", "07", "07", "07", "07", "07"}));
  // The strip starts at the window's own left column, which the shadow leaves alone: one cell of
  // 17, 25 cells of shadow, then 17 again.
  EXPECT_EQ(AttributeRows(Video(), 15, 27, 1, 27)[0], "17" + Hex(0x07, 25) + "17");
  EXPECT_EQ(AttributeRows(Video(), 12, 27, 1, 25)[0], Hex(0x4F, 25));
}

TEST_F(WindowTest, CentredHelloStartsAtColumn9OfA24ColumnWindow) {
  // The 20-character line only fixes the width at 24, so that the two centred lines have known
  // places.
  ASSERT_EQ(Open(2, 3, {"ABCDEFGHIJKLMNOPQRST", ".cHello", ".c Hello"}), OpenResult::kOpened);
  ASSERT_EQ(W().Top()->width, 24);
  const int left = 2;  // column 3, 1-based
  EXPECT_EQ(CellText(Video(), 3, left + 9, 5), "Hello");
  EXPECT_EQ(CellText(Video(), 3, left + 8, 1), " ");
  // A blank after the mark belongs to the text: six characters start at (24 - 6) / 2 = 9, which
  // moves the H to cell 10.
  EXPECT_EQ(CellText(Video(), 4, left + 9, 6), " Hello");
  EXPECT_EQ(CellText(Video(), 4, left + 10, 5), "Hello");
}

TEST_F(WindowTest, LineMarksPlaceTheText) {
  // Marks work in either case. Plain and left text starts in cell 2, indented text in cell 4, and
  // right text ends in cell 21, before the margin. An unknown mark such as ".x" is no mark and
  // stays in the text.
  ASSERT_EQ(Open(1, 1, {"ABCDEFGHIJKLMNOPQRST", ".lLeft", ".LLeft", ".iIndented", ".rRight", ".RRight", ".xOther"}),
            OpenResult::kOpened);
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[2], "│ Left                 │");
  EXPECT_EQ(rows[3], "│ Left                 │");
  EXPECT_EQ(rows[4], "│   Indented           │");
  EXPECT_EQ(rows[5], "│                Right │");
  EXPECT_EQ(rows[6], "│                Right │");
  EXPECT_EQ(rows[7], "│ .xOther              │");
}

TEST_F(WindowTest, AMarkedLineOf90CharactersIsCutTo76AndDots) {
  std::string line = ".c" + std::string(88, 'x');
  ASSERT_EQ(Open(kCentred, kCentred, {line}), OpenResult::kOpened);
  ASSERT_EQ(lines_.size(), 1u);
  // The mark counts towards the 76: two characters of mark and 74 of text are kept, then the dots
  // are added.
  EXPECT_EQ(lines_[0], ".c" + std::string(74, 'x') + "...");
  EXPECT_EQ(W().Top()->width, 80);
  EXPECT_EQ(W().Top()->column, 0);
  // The 77 characters left would need 81 columns, so the width stops at 80 and centring starts the
  // text at (80 - 77) / 2 = 1, right after the frame.
  EXPECT_EQ(CellText(Video(), W().Top()->row + 1, 0, 80), "\xB3" + std::string(74, 'x') + "... \xB3");
  // An unmarked line is not cut; its text stops at the frame.
  W().ClosePopup();
  ASSERT_EQ(Open(kCentred, kCentred, {std::string(90, 'y')}), OpenResult::kOpened);
  EXPECT_EQ(lines_[0], std::string(90, 'y'));
  // Plain text keeps its margin in cell 1 and so has cells 2 to 78, 77 characters, before the
  // frame in cell 79.
  EXPECT_EQ(CellText(Video(), W().Top()->row + 1, 0, 80), "\xB3 " + std::string(77, 'y') + "\xB3");
}

TEST_F(WindowTest, InsideAMainFrameMarkedLinesAreCutTo74AndDots) {
  ASSERT_EQ(SetMainBorder(S(), "single"), 0);
  ASSERT_EQ(Open(kCentred, kCentred, {".l" + std::string(88, 'x'), ".r" + std::string(76, 'z')}),
            OpenResult::kOpened);
  // The main frame takes two columns, so the cut comes two characters earlier than on a bare
  // screen: 72 of text instead of 74.
  EXPECT_EQ(lines_[0], ".l" + std::string(72, 'x') + "...");
  EXPECT_EQ(lines_[1], ".r" + std::string(76, 'z'));  // 78 characters: within the limit
}

TEST_F(WindowTest, ClosingRestoresEveryCellShadowIncluded) {
  ASSERT_EQ(SetBackgroundCharacter(S(), "B1"), 0);
  // The first text lies under the window (rows 10 to 14, columns 28 to 51) and the second under
  // its bottom shadow, so the test covers both kinds of saved cell.
  M().PutText(11, 30, "text under the window", 0x1E);
  M().PutText(15, 29, "text under the shadow", 0x4E);
  S().MoveCursor(7, 3);
  // Video() returns a reference, so a copy is needed to hold the earlier state.
  const VideoMemory before = Video();
  ASSERT_EQ(Open(kCentred, kCentred, ThreeLines()), OpenResult::kOpened);
  // The shadow changes attributes only: the characters stay visible.
  EXPECT_EQ(CellText(Video(), 15, 29, 21), "text under the shadow");
  EXPECT_EQ(Video().At(15, 29).attribute, 0x07);
  // Proves that the window changed the screen; without this the equality after closing could hold
  // for a window that drew nothing.
  EXPECT_NE(CellsDiffer(Video(), before), "");
  std::vector<std::string> inner{"inner"};
  ASSERT_EQ(W().OpenPopup(12, 40, inner, 0x4F00), OpenResult::kOpened);
  // ClosePopup hands back its argument, 0 by default, whether or not a window was open.
  EXPECT_EQ(W().ClosePopup(7), 7);
  EXPECT_EQ(W().Count(), 1);
  EXPECT_EQ(W().ClosePopup(), 0);
  EXPECT_EQ(CellsDiffer(Video(), before), "");
  EXPECT_EQ(Video().cursorRow, 2);
  EXPECT_EQ(Video().cursorColumn, 6);
  EXPECT_EQ(W().TopIndex(), -1);
  EXPECT_EQ(W().ClosePopup(5), 5);  // nothing open: nothing happens
  EXPECT_EQ(CellsDiffer(Video(), before), "");
}

TEST_F(WindowTest, EachWindowPutsBackTheCursorOfItsOwnOpening) {
  // MoveCursor takes the column first and then the row. Each window remembers the cursor as it
  // stood at its own opening, so closing the inner one gives 5, 5 and closing the outer one gives
  // 10, 20.
  S().MoveCursor(10, 20);
  ASSERT_EQ(Open(2, 2, {"outer"}), OpenResult::kOpened);
  S().MoveCursor(5, 5);
  std::vector<std::string> inner{"inner"};
  ASSERT_EQ(W().OpenPopup(10, 10, inner, 0x4F00), OpenResult::kOpened);
  W().ClosePopup();
  EXPECT_EQ(S().CursorColumn(), 5);
  EXPECT_EQ(S().CursorRow(), 5);
  W().ClosePopup();
  EXPECT_EQ(S().CursorColumn(), 10);
  EXPECT_EQ(S().CursorRow(), 20);
}

TEST_F(WindowTest, AFullWidthWindowHasOnlyABottomShadowOf79Cells) {
  // 80 characters would need 84 columns, and the width stops at 80. No column is left for a right
  // shadow, and the bottom one starts one cell in, which leaves 79.
  ASSERT_EQ(Open(1, 1, {std::string(80, 'w')}), OpenResult::kOpened);
  ASSERT_EQ(W().Top()->width, 80);
  EXPECT_EQ(AttributeRows(Video(), 3, 0, 1, 80)[0], "17" + Hex(0x07, 79));
  EXPECT_EQ(AttributeRows(Video(), 1, 0, 1, 80)[0], Hex(0x3F, 80));
  W().ClosePopup();
  EXPECT_EQ(AttributeRows(Video(), 3, 0, 1, 80)[0], Hex(0x17, 80));
}

TEST_F(WindowTest, ShadowsOffChangeNothingOutsideTheWindow) {
  ASSERT_EQ(SetShadows(S(), "off"), 0);
  ASSERT_EQ(Open(kCentred, kCentred, ThreeLines()), OpenResult::kOpened);
  // Both places read here, row 15 and column 52, hold the shadow of this same window when shadows
  // are on.
  EXPECT_EQ(AttributeRows(Video(), 15, 0, 1, 80)[0], Hex(0x17, 80));
  EXPECT_EQ(AttributeRows(Video(), 11, 52, 1, 1)[0], "17");
}

TEST_F(WindowTest, AShadowOffTheScreenIsSkipped) {
  // This is the lowest and rightmost place for a 24 x 5 window. The cells read in column 79 are
  // its own frame and must stay 3F, as there is no room for a shadow beyond them.
  ASSERT_EQ(Open(21, 57, ThreeLines()), OpenResult::kOpened);  // bottom row 24, right column 79
  EXPECT_EQ(W().Top()->row, 20);
  EXPECT_EQ(W().Top()->column, 56);
  EXPECT_EQ(AttributeRows(Video(), 21, 79, 4, 1), (std::vector<std::string>{"3F", "3F", "3F", "3F"}));
  W().ClosePopup();
  EXPECT_EQ(AttributeRows(Video(), 20, 56, 5, 24)[4], Hex(0x17, 24));
}

TEST_F(WindowTest, PendingTitleIsDrawnOnTheTopFrameAndForgotten) {
  W().SetPendingTitle(" Setup Options ");
  ASSERT_EQ(Open(kCentred, kCentred, {"short"}), OpenResult::kOpened);
  // The title's 15 characters set the width: 19 columns.
  const PopupWindow* window = W().Top();
  // The line alone would give 5 + 4 = 9 columns; the title's 15 + 4 wins.
  ASSERT_EQ(window->width, 19);
  EXPECT_EQ(CellText(Video(), window->row, window->column, 19), "\xDA\xC4 Setup Options \xC4\xBF");
  EXPECT_EQ(W().PendingTitle(), "");
  std::vector<std::string> next{"next window"};
  // A second window without a title of its own must show an unbroken top line, which proves the
  // first title was dropped.
  ASSERT_EQ(W().OpenPopup(1, 1, next, 0x3F00), OpenResult::kOpened);
  EXPECT_EQ(CellText(Video(), 0, 0, 15), "\xDA" + std::string(13, '\xC4') + "\xBF");
}

// One title as it is passed in, the cell of the top row where it must start, counted from 0, and
// the characters that must stand there.
struct TitleCase {
  const char* title;
  int start;
  const char* shown;
};

class TitlePlacement : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitlePlacement, MarksPlaceTheTitleOnA24ColumnWindow) {
  ASSERT_EQ(Open(1, 1, ThreeLines()), OpenResult::kOpened);
  // The title is drawn on a window that is already open, so it cannot affect the width, which
  // stays 24.
  W().DrawWindowTitle(GetParam().title);
  const std::string shown = GetParam().shown;
  EXPECT_EQ(CellText(Video(), 0, GetParam().start, static_cast<int>(shown.size())), shown);
  // A title starting in cell 1 has the corner before it, and one in cell 0 has nothing, so the
  // frame line is looked for only from cell 2 on.
  if (GetParam().start > 1) {
    EXPECT_EQ(Video().At(0, GetParam().start - 1).character, 0xC4);
  }
}

// A centred title starts at (24 - length) / 2: 9 for five characters, 11 for one. Up to 22
// characters fit between the corners; a longer title keeps 18 and gets dots, 21 in all, starting
// at 1. An unknown letter mark is kept as text and puts the title in cell 0, over the corner,
// while "..dots" is centred as plain text.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitlePlacement,
    ::testing::Values(TitleCase{"Title", 9, "Title"}, TitleCase{".cTitle", 9, "Title"},
                      TitleCase{".CTitle", 9, "Title"}, TitleCase{".lTitle", 1, "Title"},
                      TitleCase{".RTitle", 16, "Title"}, TitleCase{".xTitle", 0, ".xTitle"},
                      TitleCase{"..dots", 9, "..dots"}, TitleCase{".", 11, "."},
                      TitleCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, "ABCDEFGHIJKLMNOPQR..."},
                      TitleCase{"ABCDEFGHIJKLMNOPQRSTUV", 1, "ABCDEFGHIJKLMNOPQRSTUV"}));

TEST_F(WindowTest, ATitleLongerThanATinyWindowStaysInItsTopRow) {
  ASSERT_EQ(Open(5, 5, {"ab"}), OpenResult::kOpened);  // 6 columns wide
  ASSERT_EQ(W().Top()->width, 6);
  W().DrawWindowTitle("A very long title indeed");
  // The cut keeps the width less 6 characters, here none, so just the dots remain, from cell (6 -
  // 3) / 2 = 1. The two checks below read the cells on either side of the window.
  EXPECT_EQ(CellText(Video(), 4, 4, 6), "\xDA...\xC4\xBF");
  EXPECT_EQ(Video().At(4, 10).character, ' ');
  EXPECT_EQ(Video().At(4, 3).character, ' ');
}

TEST_F(WindowTest, NoTitleAndNoTagWithoutAPopupBorder) {
  ASSERT_EQ(SetPopupBorder(S(), "none"), 0);
  W().SetPendingTitle("Title");
  ASSERT_EQ(Open(1, 1, ThreeLines()), OpenResult::kOpened);
  // Opening uses up the pending title even when there is no frame to draw it on, so it cannot turn
  // up on a later window.
  EXPECT_EQ(W().PendingTitle(), "");
  W().DrawWindowTitle("Title");
  W().DrawWindowTag("\x19");
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[0], " 0123456789");
  EXPECT_EQ(rows[1], " ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(rows[2], "        Title");
  const PopupWindow* window = W().Top();
  // Without a frame only the margins are added: 20 + 2 columns and 3 + 0 rows. Text then starts in
  // cell 1.
  EXPECT_EQ(window->width, 22);
  EXPECT_EQ(window->height, 3);
  EXPECT_EQ(AttributeRows(Video(), 0, 0, 1, 23)[0], Hex(0x3F, 22) + "17");
  EXPECT_EQ(AttributeRows(Video(), 1, 0, 1, 23)[0], Hex(0x3F, 22) + "07");
}

TEST_F(WindowTest, RightMarkWithoutABorderEndsBeforeTheRightMargin) {
  ASSERT_EQ(SetPopupBorder(S(), "NONE"), 0);
  ASSERT_EQ(Open(1, 1, {"ABCDEFGHIJ", ".rRight"}), OpenResult::kOpened);
  // The window is 12 columns wide and the last one is the margin, so "Right" fills cells 6 to 10.
  EXPECT_EQ(CellText(Video(), 1, 0, 12), "      Right ");
}

TEST_F(WindowTest, DoubleAndWideBordersAndBackToSingle) {
  ASSERT_EQ(SetPopupBorder(S(), "double"), 0);
  ASSERT_EQ(Open(1, 1, {"ab"}), OpenResult::kOpened);
  EXPECT_EQ(Rows()[0], "╔════╗");
  EXPECT_EQ(Rows()[1], "║ ab ║");
  EXPECT_EQ(Rows()[2], "╚════╝");
  W().ClosePopup();
  ASSERT_EQ(SetPopupBorder(S(), "WIDE"), 0);
  ASSERT_EQ(Open(1, 1, {"ab"}), OpenResult::kOpened);
  EXPECT_EQ(Rows()[0], "██████");
  W().ClosePopup();
  // Passing through "none" checks that "single" brings the frame back and does not merely change
  // its characters.
  ASSERT_EQ(SetPopupBorder(S(), "none"), 0);
  ASSERT_EQ(SetPopupBorder(S(), "single"), 0);
  ASSERT_EQ(Open(1, 1, {"ab"}), OpenResult::kOpened);
  EXPECT_EQ(Rows()[0], "┌────┐");
}

TEST_F(WindowTest, TagEndsInTheFourthCellFromTheRight) {
  ASSERT_EQ(Open(1, 1, ThreeLines()), OpenResult::kOpened);
  W().DrawWindowTag("  \x19");
  // A tag starts at 24 - 3 - length, so three characters start in cell 18 and four in cell 17; two
  // line cells and the corner always stay to its right.
  EXPECT_EQ(CellText(Video(), 4, 18, 6), "  \x19\xC4\xC4\xD9");
  W().DrawWindowTag(" \x19\x18 ");
  EXPECT_EQ(CellText(Video(), 4, 17, 7), " \x19\x18 \xC4\xC4\xD9");
  // Longer than the width less 4: nothing.
  W().DrawWindowTag(std::string(21, '*'));
  EXPECT_EQ(CellText(Video(), 4, 0, 3), "\xC0\xC4\xC4");
  // The longest tag allowed, 24 - 4 = 20 characters, starts in cell 1 and just spares the left
  // corner.
  W().DrawWindowTag(std::string(20, '*'));
  EXPECT_EQ(CellText(Video(), 4, 0, 24), "\xC0" + std::string(20, '*') + "\xC4\xC4\xD9");
}

TEST_F(WindowTest, GreyLinesAreDimmedExceptTheirFrame) {
  ASSERT_EQ(Open(1, 1, {"Available item", "\xFFGrey item"}), OpenResult::kOpened);
  EXPECT_EQ(AttributeRows(Video(), 1, 0, 1, 18)[0], Hex(0x3F, 18));
  // The 0xFF byte makes the line grey and still takes a cell of its own. The margins are dimmed
  // with the text, so 16 cells change and only the two frame cells keep 3F.
  EXPECT_EQ(AttributeRows(Video(), 2, 0, 1, 18)[0], "3F" + Hex(0x37, 16) + "3F");
  EXPECT_EQ(CellText(Video(), 2, 0, 18), "\xB3 \xFFGrey item     \xB3");
}

TEST_F(WindowTest, GreyTextKeepsBoxDrawingCharactersInTheirAttribute) {
  // A 0xFF at the end is enough to make the whole string grey. Grey keeps the background and sets
  // the foreground to 7, so 1E becomes 17; bytes B0 to DF are left out, which is why B0, C4 and DF
  // keep 1E.
  S().Cells().WriteString(0, 0, "a\xB0\xC4\xDF\xE0\xFF", 0x1E);
  EXPECT_EQ(AttributeRows(Video(), 0, 0, 1, 6)[0], "171E1E1E1717");
  S().Cells().WriteString(1, 0, "plain", 0x1E);
  EXPECT_EQ(AttributeRows(Video(), 1, 0, 1, 5)[0], Hex(0x1E, 5));
}

TEST_F(WindowTest, TeletypeTextWrapsAndScrollsInsideTheWindow) {
  ASSERT_EQ(Open(1, 1, {"          ", "          ", "          "}), OpenResult::kOpened);
  // 14 columns wide: 12 inside the frame, 3 rows.
  W().WriteWindowText("one\ntwo\n");
  EXPECT_EQ(CellText(Video(), 1, 1, 12), "one         ");
  EXPECT_EQ(CellText(Video(), 2, 1, 12), "two         ");
  EXPECT_EQ(W().Top()->textRow, 3);
  // The newline after the last row scrolls at once.
  W().WriteWindowText("three\n");
  EXPECT_EQ(CellText(Video(), 1, 0, 14), "\xB3two         \xB3");
  EXPECT_EQ(CellText(Video(), 2, 0, 14), "\xB3three       \xB3");
  EXPECT_EQ(CellText(Video(), 3, 0, 14), "\xB3            \xB3");
  // Text longer than the row goes on in the next one.
  W().WriteWindowText("four and more text");
  EXPECT_EQ(CellText(Video(), 1, 0, 14), "\xB3three       \xB3");
  // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
  // "f" of "four" would become part of it.
  EXPECT_EQ(CellText(Video(), 2, 0, 14), "\xB3" "four and mor\xB3");
  EXPECT_EQ(CellText(Video(), 3, 0, 14), "\xB3" "e text      \xB3");
  W().WriteWindowText("X");
  EXPECT_EQ(CellText(Video(), 3, 0, 14), "\xB3" "e textX     \xB3");
  EXPECT_EQ(CellText(Video(), 4, 0, 14), "\xC0" + std::string(12, '\xC4') + "\xD9");
  EXPECT_EQ(W().Top()->textRow, 3);
  // The text position counts from 1 inside the frame: seven characters stand in the row, so the
  // next goes in column 8.
  EXPECT_EQ(W().Top()->textColumn, 8);
  EXPECT_EQ(AttributeRows(Video(), 3, 1, 1, 12)[0], Hex(0x3F, 12));
}

TEST_F(WindowTest, TeletypeTextTakesTheAttributeOfTheCellItReplaces) {
  ASSERT_EQ(Open(1, 1, {"ABCDEFGHIJ"}), OpenResult::kOpened);
  // A cell with an attribute of its own is planted where the "y" will land; the character must
  // change and the 4E must stay.
  M().PutCell(1, 2, Cell{'Q', 0x4E});
  W().WriteWindowText("xyz");
  EXPECT_EQ(CellText(Video(), 1, 1, 3), "xyz");
  EXPECT_EQ(AttributeRows(Video(), 1, 1, 1, 3)[0], "3F4E3F");
}

TEST_F(WindowTest, TeletypeTextOnTheBackgroundScrollsTheScreen) {
  ASSERT_EQ(SetBackgroundCharacter(S(), "B0"), 0);
  M().PutText(0, 0, "first row", 0x17);
  // The cursor is put in the last row so that the newline has to scroll. The top row is lost, and
  // the new bottom row is filled with the background character, not with blanks.
  S().MoveCursor(1, 25);
  W().WriteWindowText("last row\n");
  EXPECT_EQ(CellText(Video(), 23, 0, 8), "last row");
  EXPECT_EQ(CellText(Video(), 24, 0, 80), std::string(80, '\xB0'));
  EXPECT_EQ(CellText(Video(), 0, 0, 9), std::string(9, '\xB0'));
  EXPECT_EQ(S().CursorRow(), 25);
  EXPECT_EQ(S().CursorColumn(), 1);
  W().WriteWindowText("abc");
  EXPECT_EQ(CellText(Video(), 24, 0, 3), "abc");
  EXPECT_EQ(S().CursorColumn(), 4);
  EXPECT_EQ(AttributeRows(Video(), 24, 0, 1, 4)[0], Hex(0x17, 4));
}

TEST_F(WindowTest, TeletypeTextOnAFramedBackgroundStaysInsideTheFrame) {
  ASSERT_EQ(SetMainBorder(S(), "double"), 0);
  // Inside a main frame the cursor counts from the frame, so row 23 is the last one and column 78
  // the last cell. "1234" fills columns 75 to 78, the wrap scrolls it to the row above, and
  // "56789" starts at column 1, leaving the cursor in column 6.
  S().MoveCursor(75, 23);
  W().WriteWindowText("123456789");
  EXPECT_EQ(CellText(Video(), 23, 75, 5), "    \xBA");
  EXPECT_EQ(CellText(Video(), 22, 74, 6), " 1234\xBA");  // scrolled up by one
  EXPECT_EQ(CellText(Video(), 23, 0, 7), "\xBA" "56789 ");
  EXPECT_EQ(CellText(Video(), 24, 0, 3), "\xC8\xCD\xCD");
  EXPECT_EQ(S().CursorRow(), 23);
  EXPECT_EQ(S().CursorColumn(), 6);
}

TEST_F(WindowTest, PositionsMustKeepTheWindowOnTheScreen) {
  int refused = 0;
  WindowHooks hooks;
  // This hook returns instead of ending the run, so OpenPopup goes on to report the refusal as its
  // result.
  hooks.unableToSetUpWindow = [&] { ++refused; };
  S().SetHooks(hooks);
  const VideoMemory before = Video();
  struct Case {
    int row, column;
    OpenResult result;
  };
  // A 24 x 5 window fits up to row 21 (21 + 5 - 1 = 25) and column 57 (57 + 24 - 1 = 80). The
  // first six cases lie just outside these limits or below 1; the last four are the limits
  // themselves, with centring mixed in.
  for (const Case& c : {Case{0, 1, OpenResult::kPositionRefused}, Case{22, 1, OpenResult::kPositionRefused},
                        Case{1, 0, OpenResult::kPositionRefused}, Case{1, 58, OpenResult::kPositionRefused},
                        Case{-3, 1, OpenResult::kPositionRefused}, Case{1, -2, OpenResult::kPositionRefused},
                        Case{21, 57, OpenResult::kOpened}, Case{1, 1, OpenResult::kOpened},
                        Case{21, kCentred, OpenResult::kOpened}, Case{kCentred, 57, OpenResult::kOpened}}) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(Open(c.row, c.column, ThreeLines()), c.result);
    if (c.result == OpenResult::kOpened) W().ClosePopup();
    // Holds in both cases: a refused window must draw nothing, and an opened one has just been
    // closed.
    EXPECT_EQ(CellsDiffer(Video(), before), "");
  }
  EXPECT_EQ(refused, 6);
  EXPECT_EQ(W().Count(), 0);
}

TEST_F(WindowTest, RowMinusTwoOpensAtTheCursorRow) {
  S().MoveCursor(1, 8);
  ASSERT_EQ(Open(kAtCursorRow, 5, {"at the cursor"}), OpenResult::kOpened);
  EXPECT_EQ(W().Top()->row, 7);
  W().ClosePopup();
  ASSERT_EQ(SetMainBorder(S(), "single"), 0);
  S().MoveCursor(1, 8);
  ASSERT_EQ(Open(kAtCursorRow, 5, {"at the cursor"}), OpenResult::kOpened);
  EXPECT_EQ(W().Top()->row, 7);  // the script row less one, counted on the screen
  W().ClosePopup();
  // Near the bottom the window is clipped, not refused.
  S().MoveCursor(1, 23);
  ASSERT_EQ(Open(kAtCursorRow, 5, ThreeLines()), OpenResult::kOpened);
  // The window starts in row 22 and would need rows 22 to 26, so only its top frame and two lines
  // show. Its second line covers the main frame's bottom row, which closing has to bring back.
  EXPECT_EQ(W().Top()->row, 22);
  EXPECT_EQ(CellText(Video(), 24, 4, 3), "\xB3 A");
  const VideoMemory during = Video();
  W().ClosePopup();
  EXPECT_NE(CellsDiffer(Video(), during), "");
  EXPECT_EQ(CellText(Video(), 24, 4, 3), "\xC4\xC4\xC4");
}

TEST_F(WindowTest, HeightIsLimitedTo23LinesWithAFrameAnd25Without) {
  std::vector<std::string> many(30, "line");
  // Numbering the lines shows which one comes last: 25 rows less 2 of frame leave 23, so "line22"
  // stands in row 23. Without a frame all 25 rows hold text and "line24" is last.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] += std::to_string(i);
  many[29] = std::string(40, 'L');  // not shown: it does not count for the width either
  ASSERT_EQ(Open(kCentred, kCentred, many), OpenResult::kOpened);
  EXPECT_EQ(W().Top()->height, 25);
  EXPECT_EQ(W().Top()->row, 0);
  EXPECT_EQ(W().Top()->width, 10);
  EXPECT_EQ(CellText(Video(), 23, W().Top()->column + 2, 6), "line22");
  W().ClosePopup();
  ASSERT_EQ(SetPopupBorder(S(), "none"), 0);
  ASSERT_EQ(Open(kCentred, kCentred, many), OpenResult::kOpened);
  EXPECT_EQ(W().Top()->height, 25);
  EXPECT_EQ(CellText(Video(), 24, W().Top()->column + 1, 6), "line24");
}

TEST_F(WindowTest, InputFieldPositionIsTheFirstCellInsideTheBrackets) {
  ASSERT_EQ(Open(3, 10, {"Enter the name:", ".c[________]"}), OpenResult::kOpened);
  // 19 columns from column 9 (0-based); the field line is screen row 4 with "[" at cell 4.
  ASSERT_EQ(W().Top()->width, 19);
  ASSERT_EQ(CellText(Video(), 4, 13, 10), "[________]");
  ASSERT_TRUE(W().InputFieldPosition().has_value());
  // The field's "[" is in column 9 + 4 = 13, so the first cell inside is 14, which is 15 counted
  // from 1; the column comes first.
  EXPECT_EQ(*W().InputFieldPosition(), (ScriptPosition{15, 5}));
  W().ClosePopup();
  ASSERT_EQ(SetMainBorder(S(), "double"), 0);
  ASSERT_EQ(Open(3, 10, {"Enter the name:", ".c[________]"}), OpenResult::kOpened);
  // The window stands in the same place on the screen, but script positions now count from inside
  // the main frame, so both numbers are one less.
  EXPECT_EQ(*W().InputFieldPosition(), (ScriptPosition{14, 4}));
  W().ClosePopup();
  ASSERT_EQ(Open(3, 10, {"no field here"}), OpenResult::kOpened);
  EXPECT_FALSE(W().InputFieldPosition().has_value());
}

TEST_F(WindowTest, TheTwentySixthWindowOverflowsTheStack) {
  const VideoMemory before = Video();
  int overflows = 0;
  WindowHooks hooks;
  hooks.windowOverflow = [&] { ++overflows; };
  S().SetHooks(hooks);
  for (int i = 0; i < kMaxOpenWindows; ++i) {
    // The rows and columns are spread so that the windows overlap yet all fit: the last stands in
    // column 49 and is 13 wide.
    ASSERT_EQ(Open(i % 20 + 1, i * 2 + 1, {"window " + std::to_string(i + 1)}), OpenResult::kOpened) << i;
  }
  EXPECT_EQ(W().Count(), 25);
  EXPECT_EQ(W().TopIndex(), 24);
  const VideoMemory full = Video();
  EXPECT_EQ(Open(1, 1, {"one too many"}), OpenResult::kStackFull);
  EXPECT_EQ(overflows, 1);
  EXPECT_EQ(W().Count(), 25);
  EXPECT_EQ(CellsDiffer(Video(), full), "");
  // The saved cells of a window include parts of those below it, so the screen comes back whole
  // only because closing runs from the newest to the oldest.
  for (int i = 0; i < kMaxOpenWindows; ++i) W().ClosePopup();
  EXPECT_EQ(CellsDiffer(Video(), before), "");
}

TEST_F(WindowTest, OverflowHookEndsTheRun) {
  bool flagged = false;
  WindowHooks hooks;
  hooks.windowOverflow = [&] {
    flagged = true;
    // The exception passes out through OpenPopup, so the line after the call is reached only if
    // the window did open.
    throw RunEnd{31};
  };
  S().SetHooks(hooks);
  for (int i = 0; i < kMaxOpenWindows; ++i) ASSERT_EQ(Open(1, 1, {"w"}), OpenResult::kOpened);
  try {
    Open(1, 1, {"w"});
    ADD_FAILURE() << "the 26th window opened";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 31);
  }
  EXPECT_TRUE(flagged);
}

TEST_F(WindowTest, NoMemoryForTheSavedCellsIsOutOfMemory) {
  TestMachineOptions options;
  // The saved area includes the shadow, one more row and column than the window, at two bytes a
  // cell: 6 x 25 x 2 = 300 bytes is just over the limit, while 4 x 13 x 2 = 104 is under it.
  options.config.facts.memory.largestFreeParagraphs = 18;  // 288 bytes
  Start(std::move(options));
  Init();
  int outOfMemory = 0;
  WindowHooks hooks;
  hooks.outOfMemory = [&] { ++outOfMemory; };
  S().SetHooks(hooks);
  const VideoMemory before = Video();
  // 6 x 25 saved cells need 300 bytes.
  EXPECT_EQ(Open(kCentred, kCentred, ThreeLines()), OpenResult::kOutOfMemory);
  EXPECT_EQ(outOfMemory, 1);
  EXPECT_EQ(W().Count(), 0);
  // Memory is checked before anything is drawn, so a refusal leaves the screen as it was.
  EXPECT_EQ(CellsDiffer(Video(), before), "");
  // 4 x 13 cells fit.
  EXPECT_EQ(Open(1, 1, {"12345678"}), OpenResult::kOpened);
  EXPECT_EQ(outOfMemory, 1);
}

TEST_F(WindowTest, AStaticWindowStaysPaintedButIsNotKept) {
  const VideoMemory before = Video();
  W().SetPendingTitle("Static");
  std::vector<std::string> lines{"painted"};
  ASSERT_EQ(W().DrawStaticPopup(2, 2, lines, 0x3F00), OpenResult::kOpened);
  EXPECT_EQ(W().Count(), 0);
  EXPECT_EQ(W().PendingTitle(), "");
  EXPECT_EQ(Rows()[1], " ┌─Static──┐");
  EXPECT_EQ(Rows()[2], " │ painted │");
  // The stack holds no entry for a static window, so this call finds nothing to close and the
  // painted cells stay.
  W().ClosePopup();
  EXPECT_NE(CellsDiffer(Video(), before), "");
}

TEST_F(WindowTest, MenusRedrawARowInAnotherAttribute) {
  ASSERT_EQ(Open(1, 1, {"First", "Second"}), OpenResult::kOpened);
  // Lines count from 0 here. Only the 8 cells between the frame lines take the new attribute, from
  // its high byte.
  W().DrawWindowLine(1, "Second", 0xF300);
  EXPECT_EQ(AttributeRows(Video(), 2, 0, 1, 10)[0], "3F" + Hex(0xF3, 8) + "3F");
  EXPECT_EQ(CellText(Video(), 2, 0, 10), "\xB3 Second \xB3");
  // Line marks work in a redraw as they do at opening, and the row's old text is overwritten by
  // blanks.
  W().DrawWindowLine(0, ".rFirst");
  EXPECT_EQ(CellText(Video(), 1, 0, 10), "\xB3  First \xB3");
  W().DrawWindowLine(2, "outside");  // beyond the inner rows: nothing
  EXPECT_EQ(CellText(Video(), 3, 0, 10), "\xC0" + std::string(8, '\xC4') + "\xD9");
}

TEST_F(WindowTest, MonochromeWindowsUseTheMonochromeAttributes) {
  // SetUp has already prepared a colour screen, so a new one is made for the monochrome start.
  Start(TestMachineOptions{});
  Init(DisplayKind{true, false});
  const AttributeResult style = AttributeForName("YellowOnBlue", S().Settings());
  ASSERT_TRUE(style.Ok());
  ASSERT_EQ(Open(kCentred, kCentred, ThreeLines(), style.attribute), OpenResult::kOpened);
  // Window and shadow share 07 here, so the row shows 25 equal cells, 24 of window and one of
  // shadow, between background cells of 0F.
  EXPECT_EQ(AttributeRows(Video(), 11, 27, 1, 27)[0], "0F" + Hex(0x07, 24) + "070F");
  EXPECT_EQ(AttributeRows(Video(), 15, 28, 1, 25)[0], "0F" + Hex(0x07, 24));
  W().DrawWindowLine(0, "0123456789", InverseAttribute(style.attribute, S().Settings().kind));
  EXPECT_EQ(AttributeRows(Video(), 11, 28, 1, 24)[0], "07" + Hex(0x70, 22) + "07");
}

}  // namespace
}  // namespace qm
