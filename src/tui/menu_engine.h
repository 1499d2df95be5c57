// The menu engine: a list of items in a popup window, one highlighted, moved
// by the cursor keys and the first-letter search, with the highlighted
// item's description lines in a window below. GetMenuChoice uses it with its
// marks and choice flags; the installer's own menus use it plainly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tui/menu_layout.h"
#include "tui/prompts.h"

namespace qm {

namespace menu_message {
inline constexpr int kCannotDisplayMenu = 65;  // "Can't display menu properly."
inline constexpr int kSelectNone = 67;         // "Did you wish to select none of the listed items?"
inline constexpr int kNoItems = 152;           // "Unable to set up window."
inline constexpr int kDescription = 216;       // "Description"
}  // namespace menu_message

inline constexpr int kMenuEscaped = 255;  // RunMenu's answer after Esc
inline constexpr int kMenuNoneChosen = 0;  // multiple selection left with nothing marked

using ChoiceFlags = std::array<std::uint8_t, 256>;

// How menus look: the run's settings.
struct MenuPresentation {
  int maximumLength = 8;  // SetMaximumMenuLengthTo
  bool checkMarks = true;  // SetCheckMarks
  bool cua = false;        // SetDisplayModeTo CUA
};

struct MenuRequest {
  int column = kCentred;  // 1-based, or kCentred
  int row = kCentred;     // 1-based, kCentred or kAtCursorRow
  std::string style = "NONE";
  std::vector<std::string> items;
  // Per item (index 0 is item 1); may be shorter than items.
  std::vector<std::vector<std::string>> descriptions;
  int initialHighlight = 1;
  bool forStatement = false;  // GetMenuChoice: marks shown, choice flags kept
  bool multiple = false;      // AllowMultiple or PreselectAll
  bool allowNone = false;     // AllowIfNone: nothing marked is accepted without asking
  bool preselectAll = false;
  // The flag Esc leaves set in a GetMenuChoice menu (the caller's Escape
  // selector), so that only the "=ESC:" lines of an InCase run.
  std::uint8_t escapedFlag = 0;
};

// What the engine asks of the installer.
struct MenuHooks {
  // The Beep tone (no match in the first-letter search).
  std::function<void()> beep;
  // A menu that cannot be shown (no items, or too many): the message through
  // QueryContinue, then the end of the run. Expected not to return.
  std::function<void(int message)> cannotShow;
};

// Runs the menu until an item is chosen. Answers the chosen item (1-based),
// kMenuEscaped after Esc while escape is allowed (ESCAPED is then set), or
// kMenuNoneChosen when an empty multiple selection was accepted. flags are
// the marks of the items (cleared, or all set for PreselectAll, when a
// GetMenuChoice menu starts); a single choice of a GetMenuChoice menu sets
// the chosen item's flag, and Esc leaves only the Escape selector's flag.
int RunMenu(Prompts& prompts, const MenuPresentation& presentation, const MenuRequest& request, ChoiceFlags& flags,
            const MenuHooks& hooks);

}  // namespace qm
