// The settings that steer the prompts and boxes, and the ESCAPED state that
// an Esc answer leaves behind. The settings statements change them; a bound
// procedure saves and restores them with the screen.
#pragma once

#include <cstdint>

namespace qm {

struct PromptSettings {
  bool allowExit = true;     // SetAllowExit: Ctrl-X leads to the exit confirmation
  bool allowEscape = false;  // SetAllowEscape: Esc answers questions and leaves boxes
  bool oneMoment = true;     // SetOneMoment: the "One moment" notice around long work
  bool sound = true;         // SetSound
  bool traceMode = false;    // SetTraceMode: the ScriptView before each statement
  bool escaped = false;      // the logical state ESCAPED: the last prompt was left with Esc
  // Visible rows of a scrolling box at most; 0: as many as fit.
  int maxScrollingLines = 0;
  // The interpreter has started: the one-moment notice shows only from then on.
  bool interpreterStarted = false;
};

}  // namespace qm
