/*
 * Checks the two text-mode progress bars: BarCells scales the done count to a number of cells, and
 * the 60 and 40 column bars write that many cells into video memory at a zero-based row and
 * column. The 60 column bar leaves its unfilled part alone, while the 40 column bar also paints a
 * track.
 */
#include "tui/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "tui_test_support.h"

namespace qm {
namespace {

using testing::AttributeRows;
using testing::CellText;

TEST(BarCells, DoneTimesColumnsOverTotalCappedAtTotal) {
  EXPECT_EQ(BarCells(0, 100, 60), 0);
  EXPECT_EQ(BarCells(50, 100, 60), 30);
  EXPECT_EQ(BarCells(99, 100, 60), 59);
  EXPECT_EQ(BarCells(100, 100, 60), 60);
  EXPECT_EQ(BarCells(250, 100, 60), 60);
  EXPECT_EQ(BarCells(7, 0, 60), 0);
  EXPECT_EQ(BarCells(1, 3, 40), 13);
  // Sizes of large members do not overflow.
  EXPECT_EQ(BarCells(0xFFFFFFFFu, 0xFFFFFFFFu, 60), 60);
  // The product 0x80000000 * 40 is a multiple of 2 to the 32nd, so 32-bit arithmetic would wrap it
  // to 0 instead of giving 20.
  EXPECT_EQ(BarCells(0x80000000u, 0xFFFFFFFFu, 40), 20);
}

class ProgressBarTest : public testing::TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    Init();
  }
};

TEST_F(ProgressBarTest, SixtyColumnBarGrowsInThePopupAttribute) {
  ProgressBar60(S(), 1, 4, 19, 11);
  // 1 of 4 gives 15 cells, columns 11 to 25; reading from column 10 also covers the neighbour on
  // each side.
  EXPECT_EQ(CellText(Video(), 19, 10, 17), " " + std::string(15, '\xDC') + " ");
  EXPECT_EQ(AttributeRows(Video(), 19, 11, 1, 1)[0], "3F");
  EXPECT_EQ(AttributeRows(Video(), 19, 26, 1, 1)[0], "17");
  ProgressBar60(S(), 5, 4, 19, 11);
  EXPECT_EQ(CellText(Video(), 19, 11, 61), std::string(60, '\xDC') + " ");
  ClearBar60(S(), 19, 11);
  EXPECT_EQ(CellText(Video(), 19, 11, 60), std::string(60, ' '));
  EXPECT_EQ(AttributeRows(Video(), 19, 70, 1, 1)[0], "3F");
}

TEST_F(ProgressBarTest, NothingIsDrawnForAnEmptyTotal) {
  ProgressBar60(S(), 3, 0, 19, 11);
  EXPECT_EQ(CellText(Video(), 19, 11, 60), std::string(60, ' '));
  EXPECT_EQ(AttributeRows(Video(), 19, 11, 1, 1)[0], "17");
}

TEST_F(ProgressBarTest, FortyColumnBarFillsItsTrack) {
  ProgressBar40(S(), 1, 4, 20, 20);
  EXPECT_EQ(CellText(Video(), 20, 20, 41), std::string(10, '\xDB') + std::string(30, '\xB0') + " ");
  // A total of 0 gives no filled cells yet still repaints the track, which wipes the earlier ten.
  ProgressBar40(S(), 0, 0, 20, 20);
  EXPECT_EQ(CellText(Video(), 20, 20, 40), std::string(40, '\xB0'));
  S().Settings().popupAttribute = 0x1E00;
  ProgressBar40(S(), 4, 4, 20, 20);
  EXPECT_EQ(CellText(Video(), 20, 20, 40), std::string(40, '\xDB'));
  EXPECT_EQ(AttributeRows(Video(), 20, 20, 1, 1)[0], "1E");
}

}  // namespace
}  // namespace qm
