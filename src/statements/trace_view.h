// The trace view (SetTraceMode on): before each statement, a scrolling box
// at the top of the screen with the statement, the free memory, the
// installer's own values and every variable of the running levels.
#pragma once

#include <string>
#include <vector>

#include "script/script_line.h"

namespace qm {

class Installer;

inline constexpr int kScriptViewRows = 5;

// The lines of the view for a statement, each at most 78 characters.
std::vector<std::string> ScriptViewLines(Installer& installer, const ScriptLine& statement);
// " ScriptView ", a rule, and the keys the view answers.
std::string ScriptViewTitle();
// Shows the view until Esc when the trace view is on and the statement has
// a text; the popup border, shadows and the box's row limit come back after.
void ShowScriptView(Installer& installer, const ScriptLine& statement);

}  // namespace qm
