// The text line statements .C, .L, .R and .T: one line of text written on
// the cursor's row, centred, at the left or right edge, or at the cursor.
#pragma once

#include <string>
#include <string_view>

#include "script/statement_table.h"

namespace qm {

class Installer;

enum class TextLineKind { kCentre, kLeft, kRight, kAtCursor };

struct TextLinePlacement {
  std::string text;  // cut to fit the screen line
  int column = 0;    // 0-based screen column of its first character
};

// Where a text line goes, with the main frame shown or not and the cursor's
// screen column (for .T).
TextLinePlacement PlaceTextLine(TextLineKind kind, std::string_view text, bool framed, int cursorColumn);

// The statements; argument 1 (the rest of the line, expanded) is the text.
void CentreLineStatement(Installer& installer);
void LeftLineStatement(Installer& installer);
void RightLineStatement(Installer& installer);
void CursorLineStatement(Installer& installer);

void RegisterTextLineStatements(StatementTable& table);

}  // namespace qm
