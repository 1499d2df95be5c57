// The pure rules of a menu's shape: rows, widths, description room, cuts.
#include <gtest/gtest.h>

#include "tui/menu_layout.h"

namespace qm {
namespace {

// Numbering starts at 1, so Items(3) gives "Item 1", "Item 2" and "Item 3"; a count of 0 gives an
// empty list.
std::vector<std::string> Items(int count, const std::string& stem = "Item ") {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) items.push_back(stem + std::to_string(i));
  return items;
}

TEST(MenuLayoutTest, MenuLengthSetting) {
  // Zero and negative settings fall back to 8 rows, while a setting above 22 is held at 22 instead
  // of being refused.
  EXPECT_EQ(EffectiveMenuLength(0), 8);
  EXPECT_EQ(EffectiveMenuLength(-3), 8);
  EXPECT_EQ(EffectiveMenuLength(5), 5);
  EXPECT_EQ(EffectiveMenuLength(22), 22);
  EXPECT_EQ(EffectiveMenuLength(40), 22);
}

struct RowsCase {
  int count;
  bool description;
  bool framed;
  int maximum;
  int rows;
  int descriptionRows;
};

class MenuRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(MenuRowsTest, VisibleRows) {
  const RowsCase& c = GetParam();
  const std::vector<std::string> items = Items(c.count);
  MenuLayoutInput input;
  // The input holds a pointer to the list, not a copy, so the vector has to stay alive until
  // LayoutMenu has returned.
  input.items = &items;
  input.anyDescription = c.description;
  input.popupFramed = c.framed;
  input.maximumLength = c.maximum;
  const MenuLayout layout = LayoutMenu(input);
  EXPECT_EQ(layout.visibleRows, c.rows);
  EXPECT_EQ(layout.descriptionRows, c.descriptionRows);
}

// Forty items keep the item count from being the limit, so the screen height decides. With
// descriptions and a border, 25 - 8 - 6 leaves 11 rows, although the setting would allow 22. A
// maximum of 0 goes through the default and gives 8.
INSTANTIATE_TEST_SUITE_P(Table, MenuRowsTest,
                         ::testing::Values(RowsCase{10, false, true, 8, 8, 0},   // the default length
                                           RowsCase{3, false, true, 8, 3, 0},    // fewer items than rows
                                           RowsCase{40, false, true, 22, 19, 0}, // 25 - 6 with a border
                                           RowsCase{40, false, false, 22, 21, 0},// 25 - 4 without
                                           RowsCase{40, true, true, 22, 11, 8},  // 25 - 8 - 6
                                           RowsCase{40, true, false, 22, 15, 6}, // 25 - 6 - 4
                                           RowsCase{40, false, true, 0, 8, 0}));

TEST(MenuLayoutTest, WidthsAndMarkColumns) {
  const std::vector<std::string> items = {"Short", "A longer item"};
  MenuLayoutInput input;
  input.items = &items;
  // The installer's own menus: no marks.
  MenuLayout plain = LayoutMenu(input);
  EXPECT_FALSE(plain.markColumn);
  EXPECT_EQ(plain.itemWidth, 13);
  // GetMenuChoice with check marks: one column more.
  input.forStatement = true;
  MenuLayout marked = LayoutMenu(input);
  EXPECT_TRUE(marked.markColumn);
  EXPECT_EQ(marked.itemWidth, 14);
  EXPECT_EQ(MenuRowText(marked, "Short"), " Short");
  // Check marks off: no mark column in single choice, but multiple selection keeps it.
  input.checkMarks = false;
  EXPECT_EQ(LayoutMenu(input).itemWidth, 13);
  input.multiple = true;
  EXPECT_EQ(LayoutMenu(input).itemWidth, 14);
  // CUA multiple selection: the box adds four columns.
  input.cua = true;
  MenuLayout cua = LayoutMenu(input);
  EXPECT_TRUE(cua.boxes);
  // The longest item has 13 characters; the mark column adds 1 and the box with its blank adds 4,
  // which gives 18. The text therefore starts behind 1 + 4 = 5 columns.
  EXPECT_EQ(cua.itemWidth, 18);
  EXPECT_EQ(cua.textColumn, 5);
  EXPECT_EQ(MenuRowText(cua, "Short"), " [ ] Short");
}

TEST(MenuLayoutTest, CentredRowKeepsRoomForTheDescription) {
  const std::vector<std::string> items = Items(10);
  MenuLayoutInput input;
  input.items = &items;
  EXPECT_EQ(CentredMenuRow(LayoutMenu(input)), 8);  // (25 - 8) / 2
  input.anyDescription = true;
  // The division drops the remainder: 17 / 2 gives 8 and 9 / 2 gives 4.
  EXPECT_EQ(CentredMenuRow(LayoutMenu(input)), 4);  // (25 - 8 - 8) / 2
}

TEST(MenuLayoutTest, LongTextsAreCut) {
  const std::string exact(78, 'x');
  EXPECT_EQ(CutMenuText(exact), exact);
  // The limit and the cut length differ: 78 characters pass unchanged, but these 87 are cut to 67
  // plus three dots, so a cut text is 70 long.
  const std::string longer = std::string(67, 'a') + std::string(20, 'b');
  EXPECT_EQ(CutMenuText(longer), std::string(67, 'a') + "...");
  EXPECT_EQ(CutMenuText(longer).size(), 70u);
}

TEST(MenuLayoutTest, ChoiceTextDropsBoxDrawing) {
  EXPECT_EQ(ChoiceTextOf("\xB3 Full install \xBA"), " Full install ");
  EXPECT_EQ(ChoiceTextOf("\xAF\xB0\xDF\xE0"), "\xAF\xE0");  // only B0h to DFh go
  EXPECT_EQ(ChoiceTextOf("Plain"), "Plain");
}

}  // namespace
}  // namespace qm
