// The menu's highlight and first visible item under every movement key and
// the first-letter search.
#include <gtest/gtest.h>

#include "tui/menu_cursor.h"

namespace qm {
namespace {

TEST(MenuCursorTest, StartsOnThePageOfTheHighlight) {
  EXPECT_EQ(MenuCursor(10, 8, 1).First(), 1);
  EXPECT_EQ(MenuCursor(10, 8, 8).First(), 1);
  // Item 10 is on the second page, which is cut back to the last page.
  MenuCursor tenth(10, 8, 10);
  EXPECT_EQ(tenth.Highlight(), 10);
  EXPECT_EQ(tenth.First(), 3);
  EXPECT_EQ(MenuCursor(30, 8, 12).First(), 9);
  // Limited to the items.
  EXPECT_EQ(MenuCursor(5, 8, 0).Highlight(), 1);
  EXPECT_EQ(MenuCursor(5, 8, 99).Highlight(), 5);
}

TEST(MenuCursorTest, DownScrollsByOneFromTheLastRow) {
  MenuCursor cursor(10, 8, 1);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(cursor.Down());
  EXPECT_EQ(cursor.Highlight(), 8);
  EXPECT_EQ(cursor.First(), 1);
  EXPECT_TRUE(cursor.Down());
  EXPECT_EQ(cursor.Highlight(), 9);
  EXPECT_EQ(cursor.First(), 2);
  EXPECT_TRUE(cursor.Down());
  EXPECT_FALSE(cursor.Down());  // at the last item
  EXPECT_EQ(cursor.Highlight(), 10);
  EXPECT_EQ(cursor.First(), 3);
}

TEST(MenuCursorTest, UpScrollsWhenLeavingTheRows) {
  MenuCursor cursor(10, 8, 10);
  for (int i = 0; i < 7; ++i) cursor.Up();
  EXPECT_EQ(cursor.Highlight(), 3);
  EXPECT_EQ(cursor.First(), 3);
  EXPECT_TRUE(cursor.Up());
  EXPECT_EQ(cursor.First(), 2);
  cursor.Up();
  EXPECT_FALSE(cursor.Up());
  EXPECT_EQ(cursor.Highlight(), 1);
  EXPECT_EQ(cursor.First(), 1);
}

TEST(MenuCursorTest, PagesKeepTheHighlightRow) {
  MenuCursor cursor(20, 8, 1);
  EXPECT_FALSE(cursor.PageUp());  // on the first page
  cursor.Down();
  cursor.Down();  // row 3
  EXPECT_TRUE(cursor.PageDown());
  EXPECT_EQ(cursor.First(), 9);
  EXPECT_EQ(cursor.Highlight(), 11);
  EXPECT_TRUE(cursor.PageDown());  // not beyond the last page, which starts at 13
  EXPECT_EQ(cursor.First(), 13);
  EXPECT_EQ(cursor.Highlight(), 15);
  EXPECT_FALSE(cursor.PageDown());
  EXPECT_TRUE(cursor.PageUp());
  EXPECT_EQ(cursor.First(), 5);
  EXPECT_EQ(cursor.Highlight(), 7);
  EXPECT_TRUE(cursor.PageUp());  // not before item 1
  EXPECT_EQ(cursor.First(), 1);
  EXPECT_EQ(cursor.Highlight(), 3);
}

TEST(MenuCursorTest, HomeAndEnd) {
  MenuCursor cursor(20, 8, 5);
  EXPECT_TRUE(cursor.End());
  EXPECT_EQ(cursor.First(), 13);
  EXPECT_EQ(cursor.Highlight(), 13);  // the first item of the last page
  EXPECT_FALSE(cursor.End());
  EXPECT_TRUE(cursor.Home());
  EXPECT_EQ(cursor.First(), 1);
  EXPECT_EQ(cursor.Highlight(), 1);
  EXPECT_FALSE(cursor.Home());
}

TEST(MenuCursorTest, AllItemsVisible) {
  MenuCursor cursor(3, 8, 2);
  EXPECT_TRUE(cursor.AllVisible());
  EXPECT_EQ(cursor.LastFirst(), 1);
  EXPECT_FALSE(cursor.PageDown());
  EXPECT_TRUE(cursor.End());
  EXPECT_EQ(cursor.Highlight(), 1);
}

TEST(MenuCursorTest, FirstLetterSearchCycles) {
  const std::vector<std::string> items = {"Basic", "Advanced", "Backup"};
  MenuCursor cursor(3, 8, 1);
  EXPECT_TRUE(cursor.Search('B', items));
  EXPECT_EQ(cursor.Highlight(), 1);
  EXPECT_TRUE(cursor.Search('b', items));  // lower case matches as well
  EXPECT_EQ(cursor.Highlight(), 3);
  EXPECT_TRUE(cursor.Search('B', items));  // wraps around
  EXPECT_EQ(cursor.Highlight(), 1);
  EXPECT_TRUE(cursor.Search('a', items));
  EXPECT_EQ(cursor.Highlight(), 2);
  EXPECT_FALSE(cursor.Search('z', items));
  EXPECT_EQ(cursor.Highlight(), 2);
}

TEST(MenuCursorTest, SearchComparesAtTheHighlightedItemsFirstCharacter) {
  // The highlighted item starts after two blanks: the third character of
  // every item is compared.
  const std::vector<std::string> items = {"  Alpha", "  Beta", "xxB", "  Gamma"};
  MenuCursor cursor(4, 8, 1);
  EXPECT_TRUE(cursor.Search('B', items));
  EXPECT_EQ(cursor.Highlight(), 2);
  EXPECT_TRUE(cursor.Search('B', items));
  EXPECT_EQ(cursor.Highlight(), 3);
  // Now "xxB" is highlighted: its first character is compared.
  EXPECT_TRUE(cursor.Search('x', items));
  EXPECT_EQ(cursor.Highlight(), 3);
}

TEST(MenuCursorTest, SearchScrollsTheFoundItemIntoView) {
  std::vector<std::string> items;
  for (int i = 1; i <= 12; ++i) items.push_back(i == 11 ? "Zebra" : "Item");
  MenuCursor cursor(12, 8, 1);
  EXPECT_TRUE(cursor.Search('z', items));
  EXPECT_EQ(cursor.Highlight(), 11);
  EXPECT_EQ(cursor.First(), 4);
}

}  // namespace
}  // namespace qm
