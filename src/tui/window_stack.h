// The stack of popup windows, at most 25. Opening a window saves the cells
// it and its shadow cover and draws it; closing the top window writes them
// back, so the screen is exactly as before. Titles and tags sit on a
// window's frame; WriteWindowText is teletype output inside the top window,
// or on the background when none is open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/popup_window.h"
#include "tui/screen.h"

namespace qm {

enum class OpenResult : std::uint8_t {
  kOpened,
  kStackFull,        // 25 windows are open (the window-overflow hook ran)
  kPositionRefused,  // the window would not fit (the unable-to-set-up hook ran)
  kOutOfMemory,      // its saved cells could not be had (the out-of-memory hook ran)
};

// Script coordinates (1-based, as the cursor operations count) of a cell.
struct ScriptPosition {
  int column = 0;
  int row = 0;
  friend bool operator==(const ScriptPosition&, const ScriptPosition&) = default;
};

class WindowStack {
 public:
  explicit WindowStack(Screen& screen) : screen_(screen) {}
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  // Pushes and draws a window of the lines at row and column (1-based,
  // kCentred, or kAtCursorRow for the row) in the attribute. Marked lines
  // that are too long are shortened in the list itself. The pending title is
  // drawn on its frame and then forgotten.
  OpenResult OpenPopup(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute);
  // A window drawn like OpenPopup whose cells are not saved and which is not
  // kept on the stack: it stays painted until something draws over it.
  OpenResult DrawStaticPopup(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute);
  // Gives back the cells of the top window, pops it and puts the cursor back
  // where it was when that window opened; returns value. Nothing happens
  // when no window is open.
  int ClosePopup(int value = 0);

  // On the top frame of the top window (framed windows only); cut to fit with
  // "..."; a leading .C, .L or .R places it.
  void DrawWindowTitle(std::string_view text);
  // On the bottom frame of the top window, its last character in the fourth
  // cell from the right edge; nothing when the popup border is NONE or the
  // text is longer than the width less 4.
  void DrawWindowTag(std::string_view text);
  // Teletype output: "\n" starts the next row, long text continues on the
  // next row, and the rows scroll up at the bottom.
  void WriteWindowText(std::string_view text);
  // One row of the top window drawn by the line rule (row 0 is the first
  // inner row); menus redraw their items through this. In another attribute
  // than the window's, the frame's cells keep the window's.
  void DrawWindowLine(int innerRow, std::string_view line);
  void DrawWindowLine(int innerRow, std::string_view line, std::uint16_t attribute);

  void SetPendingTitle(std::string title) { pendingTitle_ = std::move(title); }
  const std::string& PendingTitle() const { return pendingTitle_; }
  // The first cell inside the brackets of the last line drawn whose third
  // character is "[" (".c[....]"): where an input box puts its field.
  std::optional<ScriptPosition> InputFieldPosition() const { return inputField_; }

  int Count() const { return static_cast<int>(windows_.size()); }
  // The index of the top window, -1 when none is open.
  int TopIndex() const { return Count() - 1; }
  const PopupWindow* Top() const { return windows_.empty() ? nullptr : &windows_.back(); }
  PopupWindow* Top() { return windows_.empty() ? nullptr : &windows_.back(); }
  Screen& GetScreen() { return screen_; }

 private:
  OpenResult Open(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute, bool keep);
  void DrawFrameRow(const PopupWindow& window, int windowRow, bool top);
  void DrawLineRow(const PopupWindow& window, int windowRow, std::string_view line, std::uint16_t attribute);
  void DrawShadow(const PopupWindow& window);
  void ScrollUp(int top, int left, int height, int width, std::uint8_t fill, std::uint8_t attribute);

  Screen& screen_;
  std::vector<PopupWindow> windows_;
  std::string pendingTitle_;
  std::optional<ScriptPosition> inputField_;
};

}  // namespace qm
