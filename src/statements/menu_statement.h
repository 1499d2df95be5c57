// GetMenuChoice ... EndGetMenuChoice: the options of the statement, the
// items and descriptions of its block, and the menu's results (the choice
// flags InCase lines test, the last choice and CHOICETEXT).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/statement_table.h"
#include "tui/popup_window.h"

namespace qm {

class Installer;

namespace menu_error {
inline constexpr int kBadPosition = 13;   // a malformed "@xy("
inline constexpr int kBadOption = 116;    // a word the statement does not know
inline constexpr int kNoItems = 156;      // nothing before EndGetMenuChoice
inline constexpr int kBadHeader = 220;    // UseHeader without its quoted text
}  // namespace menu_error

inline constexpr std::size_t kMenuTitleLimit = 80;

// Position values of "@xy(" that ask for the cursor's column or row.
inline constexpr int kAtCursorColumn = -2;

struct MenuOptions {
  std::string style = "NONE";  // the window attribute: a colour pair, or the popup attribute
  int column = kCentred;       // 1-based, kCentred or kAtCursorColumn
  int row = kCentred;          // 1-based, kCentred or kAtCursorRow
  int highlight = 1;
  std::optional<std::string> title;  // UseHeader; BlankString gives none
  bool multiple = false;
  bool preselectAll = false;
  bool allowNone = false;
};

struct MenuOptionsResult {
  MenuOptions options;
  int errorCode = 0;
};

// Reads the option words of a GetMenuChoice statement (its argument text).
MenuOptionsResult ParseMenuOptions(std::string_view text);

void GetMenuChoiceStatement(Installer& installer);

void RegisterMenuStatements(StatementTable& table);

}  // namespace qm
