// What the last GetMenuChoice left behind for the rest of the run besides
// its choice flags (the interpreter's SelectorTable, which InCase lines test)
// and CHOICETEXT (kept with the run states the system values read).
#pragma once

namespace qm {

struct MenuResults {
  int lastChoice = 0;  // 1-based item; 255 after Esc; 0 when none was chosen
};

}  // namespace qm
