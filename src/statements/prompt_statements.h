// The statements that show a prompt (PressAnyKey, PopUp) and their
// registration together with GoToXY and TextBox (prompts_text_box.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/statement_table.h"

namespace qm {

class Installer;

namespace prompt_op {
inline constexpr int kPopUp = 112;
inline constexpr int kPressAnyKey = 113;
}  // namespace prompt_op

// The lines of a PopUp text: broken as message lines are for the width the
// borders leave, each marked ".c".
std::vector<std::string> PopUpLines(std::string_view text, int bordersShown);

// The press-a-key line at the text position, then a key (Ctrl-X asks to quit).
void PressAnyKeyStatement(Installer& installer);
// The text broken into centred lines in a press-a-key box of the attention attribute.
void PopUpStatement(Installer& installer);

void RegisterPromptStatements(StatementTable& table);

}  // namespace qm
