// The shape of a menu: how many rows it shows, how wide its items are, the
// room kept for the description window and where the window goes. Pure
// rules, no screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr int kMenuItemLimit = 255;        // items a menu can hold
inline constexpr std::size_t kMenuTextLimit = 78;  // longer texts are cut
inline constexpr std::size_t kMenuCutLength = 67;  // ... to this many, then "..."
inline constexpr int kMenuDescriptionLines = 4;    // description lines kept per item
// Menu items shown at once: 0 asks for the default, larger values are cut.
inline constexpr int kDefaultMenuLength = 8;
inline constexpr int kMenuLengthLimit = 22;

// SetMaximumMenuLengthTo as the menu reads it: 0 means 8, above 22 is 22.
int EffectiveMenuLength(int setting);

// A text longer than 78 characters: its first 67 followed by "...".
std::string CutMenuText(std::string_view text);

// The text a chosen item leaves in CHOICETEXT: without the box-drawing
// characters B0h to DFh.
std::string ChoiceTextOf(std::string_view item);

struct MenuLayoutInput {
  const std::vector<std::string>* items = nullptr;
  bool anyDescription = false;  // some item has a description line
  bool popupFramed = true;      // the popup border is not NONE
  int maximumLength = 8;        // the setting, before EffectiveMenuLength
  bool forStatement = false;    // GetMenuChoice (marks and choice flags)
  bool checkMarks = true;
  bool multiple = false;
  bool cua = false;             // SetDisplayModeTo CUA
};

struct MenuLayout {
  int visibleRows = 0;
  int descriptionRows = 0;  // rows kept below the menu for the description window
  bool markColumn = false;  // each row starts with the column of its mark
  bool boxes = false;       // each item shows "[ ] " before its text
  int textColumn = 0;       // where an item's text starts in its row
  int itemWidth = 0;        // columns of one row of items
};

MenuLayout LayoutMenu(const MenuLayoutInput& input);

// The 1-based top row of a centred menu: the description area is centred
// with it.
int CentredMenuRow(const MenuLayout& layout);

// The row of item text as the window draws it (marks not yet placed).
std::string MenuRowText(const MenuLayout& layout, std::string_view item);

}  // namespace qm
