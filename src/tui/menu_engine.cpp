/*
 * Runs one menu from opening its window to the final answer. The constructor cuts the item texts
 * and derives the layout from them; Run then opens a blank window of that size and lets KeyLoop
 * turn keys into cursor moves and marks, with a full redraw after each change. The description is
 * a second popup on top of the menu, so it has to be closed before the menu can be drawn or
 * closed. Marks live in the caller's flags, indexed by item number from 1, while the texts are
 * indexed from 0.
 */
#include "tui/menu_engine.h"

#include <algorithm>

#include "tui/attributes.h"
#include "tui/menu_cursor.h"

namespace qm {
namespace {

constexpr char kCheckMark = '\xFB';  // a marked row in text mode
constexpr char kBoxMark = '\xFE';    // inside the "[ ]" box in CUA mode
constexpr int kDescriptionMinimumWidth = 25;

// The tag on the bottom frame that tells which way there are more items.
std::string_view ScrollTag(int first, int lastFirst) {
  // Draw asks for a tag only when the list is longer than its rows, so a first item of 1 means
  // that there is more below and nothing above.
  if (first <= 1) return "  \x19";
  if (first >= lastFirst) return "  \x18 ";
  return " \x19\x18 ";
}

// Pads one line so that the window reaches the minimum width without moving
// the line's text: centred lines grow on both sides, right-aligned ones on
// the left, all others on the right.
void PadToWidth(std::string& line, int width) {
  const int missing = width - DisplayLength(line);
  if (missing <= 0) return;
  const auto pad = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  switch (MarkOf(line)) {
    // The two mark characters must stay in front, so the blanks go in after them. With 5 columns
    // missing, 2 go to the left and 3 to the right.
    case LineMark::kCentre: line = line.substr(0, 2) + pad(missing / 2) + line.substr(2) + pad(missing - missing / 2); break;
    case LineMark::kRight: line = line.substr(0, 2) + pad(missing) + line.substr(2); break;
    default: line += pad(missing); break;
  }
}

class MenuRun {
 public:
  MenuRun(Prompts& prompts, const MenuPresentation& presentation, const MenuRequest& request, ChoiceFlags& flags,
          const MenuHooks& hooks)
      : prompts_(prompts),
        windows_(prompts.Windows()),
        request_(request),
        flags_(flags),
        hooks_(hooks),
        count_(static_cast<int>(request.items.size())) {
    // The layout is measured on these cut texts, so they must be complete before LayoutMenu runs;
    // drawing and searching use them too.
    for (const std::string& item : request.items) shown_.push_back(CutMenuText(item));
    bool anyDescription = false;
    for (std::size_t i = 0; i < request.descriptions.size() && i < request.items.size(); ++i) {
      if (!request.descriptions[i].empty()) anyDescription = true;
    }
    MenuLayoutInput input;
    input.items = &shown_;
    input.anyDescription = anyDescription;
    input.popupFramed = prompts.GetScreen().Settings().PopupFramed();
    input.maximumLength = presentation.maximumLength;
    input.forStatement = request.forStatement;
    input.checkMarks = presentation.checkMarks;
    input.multiple = request.multiple;
    input.cua = presentation.cua;
    layout_ = LayoutMenu(input);
  }

  int Run() {
    // The limit of 255 keeps every item number a valid index into the 256 flags. If the cannotShow
    // hook is empty or returns, the answer is the same as for nothing chosen.
    if (count_ == 0 || count_ > kMenuItemLimit) {
      if (hooks_.cannotShow) hooks_.cannotShow(count_ == 0 ? menu_message::kNoItems : menu_message::kCannotDisplayMenu);
      return kMenuNoneChosen;
    }
    // Only a GetMenuChoice menu starts with fresh flags; any other menu works on the marks the
    // caller passes in.
    if (request_.forStatement) {
      flags_.fill(0);
      if (request_.preselectAll) std::fill(flags_.begin() + 1, flags_.begin() + 1 + count_, std::uint8_t{1});
    }
    if (!Open()) return kMenuNoneChosen;
    MenuCursor cursor(count_, layout_.visibleRows, request_.initialHighlight);
    // After a preselection every item is already marked, so the first F10 has to clear.
    setsAllNext_ = !request_.preselectAll;
    int result = kMenuNoneChosen;
    for (;;) {
      result = KeyLoop(cursor);
      if (result == kMenuEscaped || !request_.multiple) break;
      // Enter ends a multiple selection only with a mark set, or when having none is accepted.
      // Otherwise KeyLoop runs again with the same cursor, so the highlight stays where it was.
      if (AnyMarked()) break;
      if (request_.allowNone || AskSelectNone()) {
        result = kMenuNoneChosen;
        break;
      }
    }
    if (request_.forStatement && result == kMenuEscaped) {
      // Nothing was chosen: only the caller's escape flag stays set (the
      // flag of 255, RunMenu's own answer, would be the F10 selector's).
      flags_.fill(0);
      flags_[request_.escapedFlag] = 1;
    } else if (request_.forStatement && !request_.multiple && result >= 1 && result <= count_) {
      flags_[static_cast<std::size_t>(result)] = 1;
    }
    // The description lies above the menu, and ClosePopup names no window, so this order makes the
    // second call hit the menu.
    CloseDescription();
    windows_.ClosePopup();
    return result;
  }

 private:
  bool Open() {
    const int row = request_.row == kCentred ? CentredMenuRow(layout_) : request_.row;
    // Blank lines of full width fix the window's size once; Draw later writes the items into it,
    // so scrolling never changes the shape.
    std::vector<std::string> blank(static_cast<std::size_t>(layout_.visibleRows),
                                   std::string(static_cast<std::size_t>(layout_.itemWidth), ' '));
    attribute_ = prompts_.StyleAttribute(request_.style);
    if (windows_.OpenPopup(row, request_.column, blank, attribute_) != OpenResult::kOpened) return false;
    menuWindow_ = windows_.TopIndex();
    return true;
  }

  int KeyLoop(MenuCursor& cursor) {
    // Drawing comes before the first key so that the menu also reappears with its description when
    // Run enters the loop a second time.
    Draw(cursor);
    PromptSettings& settings = prompts_.Settings();
    for (;;) {
      const std::uint16_t key = prompts_.Keys().ReadKey(false);
      bool changed = false;
      switch (key) {
        case 0: continue;  // a bound procedure ran; its screen is already back
        case key::kEnter: return cursor.Highlight();
        case key::kUp:
        case key::kLeft: changed = cursor.Up(); break;
        case key::kDown:
        case key::kRight: changed = cursor.Down(); break;
        case key::kPgUp: changed = cursor.PageUp(); break;
        case key::kPgDn: changed = cursor.PageDown(); break;
        case key::kHome: changed = cursor.Home(); break;
        case key::kEnd: changed = cursor.End(); break;
        case key::kSpace:
          if (request_.multiple) {
            std::uint8_t& mark = flags_[static_cast<std::size_t>(cursor.Highlight())];
            mark = mark != 0 ? 0 : 1;
            changed = true;
          }
          break;
        case key::kF10:
          if (request_.multiple) {
            // F10 goes by setsAllNext_, not by the marks themselves: after it has set all and
            // Space has cleared one, the next F10 clears the rest. Index 0 belongs to no item and
            // is left alone.
            std::fill(flags_.begin() + 1, flags_.begin() + 1 + count_, static_cast<std::uint8_t>(setsAllNext_ ? 1 : 0));
            setsAllNext_ = !setsAllNext_;
            changed = true;
          }
          break;
        case key::kEsc:
          if (settings.allowEscape) {
            settings.escaped = true;
            return kMenuEscaped;
          }
          break;
        case key::kCtrlX: prompts_.HandleQuitKey(key); break;
        default:
          if (key > 0x20 && key < 0x7F) {
            // The search sees the item texts without their mark columns, so its column counts from
            // the start of the text. Landing on the same item again counts as a match and does not
            // beep.
            changed = cursor.Search(static_cast<char>(key), shown_);
            if (!changed && hooks_.beep) hooks_.beep();
          }
          break;
      }
      if (changed) Draw(cursor);
    }
  }

  void Draw(const MenuCursor& cursor) {
    // The description must go first: only then is the menu the top window again, which the next
    // check requires. If some other window is on top, nothing is drawn.
    CloseDescription();
    if (windows_.TopIndex() != menuWindow_) return;
    const std::uint16_t inverse = InverseAttribute(attribute_, prompts_.GetScreen().Settings().kind);
    for (int r = 0; r < layout_.visibleRows; ++r) {
      const int item = cursor.First() + r;
      if (item > count_) {
        windows_.DrawWindowLine(r, "");
        continue;
      }
      std::string line = MenuRowText(layout_, shown_[static_cast<std::size_t>(item - 1)]);
      const bool highlighted = item == cursor.Highlight();
      if (request_.multiple) {
        if (flags_[static_cast<std::size_t>(item)] != 0) {
          if (layout_.boxes) {
            // In a row that begins " [ ] " the text starts at column 5, so 5 - 3 = 2 is the blank
            // between the brackets.
            line[static_cast<std::size_t>(layout_.textColumn - 3)] = kBoxMark;
          } else {
            line[0] = kCheckMark;
          }
        }
      } else if (layout_.markColumn && highlighted) {
        // In a single choice the check mark simply follows the highlight; no flag is set until Run
        // has the answer.
        line[0] = kCheckMark;
      }
      windows_.DrawWindowLine(r, line, highlighted ? inverse : attribute_);
    }
    if (!cursor.AllVisible()) windows_.DrawWindowTag(ScrollTag(cursor.First(), cursor.LastFirst()));
    OpenDescription(cursor.Highlight());
  }

  void OpenDescription(int item) {
    const auto index = static_cast<std::size_t>(item - 1);
    if (index >= request_.descriptions.size() || request_.descriptions[index].empty()) return;
    const PopupWindow* menu = windows_.Top();
    if (menu == nullptr) return;
    const bool framed = prompts_.GetScreen().Settings().PopupFramed();
    std::vector<std::string> lines = request_.descriptions[index];
    if (lines.size() > static_cast<std::size_t>(kMenuDescriptionLines)) lines.resize(kMenuDescriptionLines);
    // ShapeFor adds 4 columns with a frame and 2 without, so padding the first line to 21 or 23
    // gives a window at least 25 wide.
    PadToWidth(lines.front(), kDescriptionMinimumWidth - (framed ? 4 : 2));
    const std::string title = prompts_.Catalog().GetMessage(menu_message::kDescription);
    const PopupShape shape = ShapeFor(lines, framed ? title.size() : 0, framed);
    // The menu's row counts from 0 and OpenPopup's from 1. A framed menu at row 4 with 8 items
    // fills screen rows 5 to 14 and the description starts at 17, two rows below its edge.
    int row = menu->row + 1 + layout_.visibleRows + (framed ? 4 : 2);
    row = std::clamp(row, 1, kScreenRows - shape.height + 1);
    int column = menu->column + (menu->width - shape.width) / 2;
    // The limits apply to the column counted from 0, and the 1 is added last. A 25-wide
    // description under a 12-wide menu at column 0 gives -6, is held at 0 and opens at column 1.
    column = std::clamp(column, 0, kScreenColumns - shape.width) + 1;
    // The script's pending title belongs to the next window it opens, not to this one.
    const std::string pending = windows_.PendingTitle();
    windows_.SetPendingTitle(framed ? title : std::string());
    // The flag is set only on success; otherwise CloseDescription would close the menu itself.
    if (windows_.OpenPopup(row, column, lines, attribute_) == OpenResult::kOpened) descriptionOpen_ = true;
    windows_.SetPendingTitle(pending);
  }

  void CloseDescription() {
    if (!descriptionOpen_) return;
    windows_.ClosePopup();
    descriptionOpen_ = false;
  }

  bool AnyMarked() const {
    return std::any_of(flags_.begin() + 1, flags_.begin() + 1 + count_, [](std::uint8_t f) { return f != 0; });
  }

  bool AskSelectNone() {
    const int width = MessageWidth(prompts_.GetScreen().Settings().BordersShown());
    return prompts_.AskYesNo(kCentred, kCentred, "ATTN",
                             prompts_.Catalog().GetMessageLines(menu_message::kSelectNone, width));
  }

  Prompts& prompts_;
  WindowStack& windows_;
  const MenuRequest& request_;
  ChoiceFlags& flags_;
  const MenuHooks& hooks_;
  int count_;
  std::vector<std::string> shown_;
  MenuLayout layout_;
  std::uint16_t attribute_ = 0;
  // Index of the menu's own window in the stack, by which Draw knows that the menu is on top; -1
  // until Open succeeds.
  int menuWindow_ = -1;
  bool descriptionOpen_ = false;
  bool setsAllNext_ = true;  // F10 sets every mark next time, else clears them
};

}  // namespace

int RunMenu(Prompts& prompts, const MenuPresentation& presentation, const MenuRequest& request, ChoiceFlags& flags,
            const MenuHooks& hooks) {
  return MenuRun(prompts, presentation, request, flags, hooks).Run();
}

}  // namespace qm
