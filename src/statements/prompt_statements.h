// The screen and prompt statements: ClearScreen, PressAnyKey, PopUp, and
// their registration together with GoToXY and TextBox (text_box.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/statement_table.h"

namespace qm {

class Installer;

// The lines of a PopUp text: broken as message lines are for the width the
// borders leave, each marked ".c".
std::vector<std::string> PopUpLines(std::string_view text, int bordersShown);

// The press-a-key line at the text position, then a key (Ctrl-X asks to quit).
void PressAnyKeyStatement(Installer& installer);
// The text broken into centred lines in a press-a-key box of the attention attribute.
void PopUpStatement(Installer& installer);

// ClearScreen: the background, the main frame, the top and bottom lines; the
// screen counts as taken over from then on.
void ClearScreenStatement(Installer& installer);

void RegisterPromptStatements(StatementTable& table);

}  // namespace qm
