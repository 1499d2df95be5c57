/*
 * The statement tests run single script lines through the fixture's Run and then read back what
 * the test machine did: tone starts, elapsed ticks and screen cells. DelayMilliseconds and
 * PlaceTextLine are also called directly, so that the number reading and the column arithmetic are
 * checked without a screen. The text-line tests set the cursor, run a dot statement and compare
 * the row that RowText returns. GoogleTest builds a new fixture for each test, so settings changed
 * in one do not carry over.
 */
#include <gtest/gtest.h>

#include <string>

#include "statements/beep_delay.h"
#include "statements/text_line_statements.h"
#include "statements_test_support.h"
#include "tui/screen.h"

namespace qm {
namespace {

using SoundAndTime = test::StatementsTest;

TEST_F(SoundAndTime, BeepSoundsTheSpeakerUnlessSoundIsOff) {
  const std::uint32_t before = machine_.Get().Ticks();
  EXPECT_EQ(Run("Beep"), 0);
  EXPECT_EQ(machine_.ToneStarts(), 1u);
  // 160 ms are about three ticks.
  EXPECT_GE(machine_.Get().Ticks() - before, 2u);
  // The count still stands at 1 from the first Beep, so a tone sounded with sound off would show
  // as 2.
  In().sound = false;
  Run("Beep");
  EXPECT_EQ(machine_.ToneStarts(), 1u);
}

struct DelayCase {
  const char* statement;
  std::uint32_t ticks;
};

class Delays : public test::StatementsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(Delays, WaitWholeTicks) {
  const std::uint32_t before = machine_.Get().Ticks();
  EXPECT_EQ(Run(GetParam().statement), 0);
  EXPECT_EQ(machine_.Get().Ticks() - before, GetParam().ticks) << GetParam().statement;
}

// A timer tick lasts about 55 ms and only whole ticks count: 1000 ms are 18.2 ticks, so 18, and 50
// ms are less than one, so 0. Letters after the digits are passed over, and a word without digits
// waits 0 ticks.
INSTANTIATE_TEST_SUITE_P(Cases, Delays,
                         ::testing::Values(DelayCase{"Delay 1000", 18}, DelayCase{"Delay 50", 0}, DelayCase{"Delay 110", 2},
                                           DelayCase{"Delay 550ms", 10}, DelayCase{"Delay soon", 0}));

// A missing time is a reported script error, unlike the unreadable time in "Delay soon", which
// returns 0.
TEST_F(SoundAndTime, DelayWithoutATimeIs147) { EXPECT_EQ(Run("Delay"), 147); }

TEST(DelayMilliseconds, TakesDigitsWhileBelowADay) {
  EXPECT_EQ(DelayMilliseconds("1000"), 1000u);
  EXPECT_EQ(DelayMilliseconds("86399999"), 86399999u);
  // The first eight digits already make 86400000, a full day, so reading stops before 1234; the
  // whole number would not fit in 32 bits.
  EXPECT_EQ(DelayMilliseconds("864000001234"), 86400000u);
  EXPECT_EQ(DelayMilliseconds("12x5"), 12u);
  EXPECT_EQ(DelayMilliseconds(""), 0u);
}

struct PlacementCase {
  TextLineKind kind;
  std::size_t length;
  bool framed;
  int column;
  std::size_t shownLength;
};

class TextLinePlacements : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TextLinePlacements, Place) {
  const PlacementCase& c = GetParam();
  // The 5 is the cursor's column, which the kAtCursor case alone expects back.
  TextLinePlacement placed = PlaceTextLine(c.kind, std::string(c.length, 'x'), c.framed, 5);
  EXPECT_EQ(placed.column, c.column);
  EXPECT_EQ(placed.text.size(), c.shownLength);
  if (c.shownLength != c.length) {
    EXPECT_EQ(placed.text.substr(placed.text.size() - 3), "...");
  }
}

// On 80 columns a frame takes one at each side, so 10 characters at the right start at 80 - 10 =
// 70, or at 69 when framed. Centring rounds down: (80 - 11) / 2 is 34. Text that fits stays whole,
// as 78 do within a frame; longer text is cut to 75, or 73 when framed, dots included. So 79
// framed characters at the right become 73 and start at 79 - 73 = 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLinePlacements,
    ::testing::Values(PlacementCase{TextLineKind::kRight, 10, false, 70, 10}, PlacementCase{TextLineKind::kRight, 10, true, 69, 10},
                      PlacementCase{TextLineKind::kLeft, 10, false, 0, 10}, PlacementCase{TextLineKind::kLeft, 10, true, 1, 10},
                      PlacementCase{TextLineKind::kCentre, 10, false, 35, 10}, PlacementCase{TextLineKind::kCentre, 11, true, 34, 11},
                      PlacementCase{TextLineKind::kAtCursor, 10, false, 5, 10},
                      PlacementCase{TextLineKind::kCentre, 100, false, 2, 75}, PlacementCase{TextLineKind::kCentre, 100, true, 3, 73},
                      PlacementCase{TextLineKind::kRight, 80, false, 0, 80}, PlacementCase{TextLineKind::kRight, 79, true, 6, 73},
                      PlacementCase{TextLineKind::kRight, 78, true, 1, 78}, PlacementCase{TextLineKind::kLeft, 81, false, 0, 75}));

using TextLines = test::StatementsTest;

// Blanks are kept, so an offset into the returned string is a screen column.
std::string RowText(Machine& machine, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) text.push_back(static_cast<char>(machine.GetCell(row, column).character));
  return text;
}

TEST_F(TextLines, WriteOnTheCursorsRowInTheScreenAttribute) {
  Machine& machine = machine_.Get();
  AddString("[String1]", "World");
  machine.SetCursorPosition(3, 20);
  EXPECT_EQ(Run(".C Hello [String1]"), 0);
  // The variable is expanded before centring: 11 characters start at 34, where the 15 of the
  // unexpanded text would start at 32.
  EXPECT_EQ(RowText(machine, 3).substr(34, 11), "Hello World");
  EXPECT_EQ(machine.GetCell(3, 34).attribute, 0x17);
  Run(".R right");
  EXPECT_EQ(RowText(machine, 3).substr(75), "right");
  Run(".L left");
  EXPECT_EQ(RowText(machine, 3).substr(0, 4), "left");
  // The text still lands at column 20, so the three lines before it must have left the cursor
  // where it was.
  Run(".T here");
  EXPECT_EQ(RowText(machine, 3).substr(20, 4), "here");
}

TEST_F(TextLines, FollowTheMainBorderAndTheScreenAttribute) {
  Machine& machine = machine_.Get();
  DisplaySettings& settings = In().ui.screen.Settings();
  settings.mainBorder = BorderStyle::kDouble;
  // The attribute sits in the high byte of the setting; the cell holds 0x4E.
  settings.screenAttribute = 0x4E00;
  machine.SetCursorPosition(7, 0);
  Run(".R 0123456789");
  EXPECT_EQ(RowText(machine, 7).substr(69, 11), "0123456789 ");
  EXPECT_EQ(machine.GetCell(7, 69).attribute, 0x4E);
  Run(".L x");
  EXPECT_EQ(RowText(machine, 7).substr(0, 2), " x");
  Run(".C " + std::string(100, 'c'));
  EXPECT_EQ(RowText(machine, 7).substr(3, 73), std::string(70, 'c') + "...");
}

TEST_F(TextLines, ALineAtTheCursorStopsAtTheRowsEnd) {
  Machine& machine = machine_.Get();
  const std::string nextRow = RowText(machine, 5);
  machine.SetCursorPosition(4, 75);
  Run(".T abcdefghij");
  // Five columns are left from column 75, and the rest is dropped without dots or wrapping.
  EXPECT_EQ(RowText(machine, 4).substr(75), "abcde");
  EXPECT_EQ(RowText(machine, 5), nextRow);
}

TEST_F(TextLines, WithoutATextNothingIsWritten) {
  Machine& machine = machine_.Get();
  machine.SetCursorPosition(2, 0);
  const std::string before = RowText(machine, 2);
  EXPECT_EQ(Run(".C"), 0);
  EXPECT_EQ(RowText(machine, 2), before);
}

}  // namespace
}  // namespace qm
