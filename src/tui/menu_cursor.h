// Where a menu stands: the highlighted item and the first visible item, and
// how the movement keys and the first-letter search change them. Items are
// numbered from 1; a page is as long as the visible rows.
#pragma once

#include <string>
#include <vector>

namespace qm {

class MenuCursor {
 public:
  // Starts on the page (counted from item 1) that holds the highlight, but
  // not beyond the last page. The highlight is limited to 1..count.
  MenuCursor(int count, int rows, int highlight);

  int Highlight() const { return highlight_; }
  int First() const { return first_; }
  int Count() const { return count_; }
  int Rows() const { return rows_; }
  // The first visible item of the last page.
  int LastFirst() const { return lastFirst_; }
  bool AllVisible() const { return count_ <= rows_; }

  // Each answers whether anything moved.
  bool Up();        // previous item; scrolls when it leaves the rows
  bool Down();      // next item; from the last visible row the list scrolls by one
  bool PageUp();    // a page up, not before item 1; the highlight keeps its row
  bool PageDown();  // a page down, not beyond the last page; the highlight keeps its row
  bool Home();      // first item, first page
  bool End();       // last page, highlight on its first item

  // First-letter search: from after the item the previous search found,
  // wrapping around, the first item whose character at the column of the
  // highlighted item's first non-blank character equals key in either case.
  // False when no item matches at all.
  bool Search(char key, const std::vector<std::string>& items);

 private:
  void ScrollToHighlight();

  int count_;
  int rows_;
  int highlight_;
  int first_;
  int lastFirst_;
  int lastFound_ = 0;  // the item the previous search found; 0 before any
};

}  // namespace qm
