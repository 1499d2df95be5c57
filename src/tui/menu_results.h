// What the last GetMenuChoice left behind for the rest of the script: the
// number of the chosen item and CHOICETEXT. The choice flags themselves are
// the interpreter's SelectorTable, which InCase lines test.
#pragma once

#include <string>

namespace qm {

struct MenuResults {
  int lastChoice = 0;      // 1-based item; 255 after Esc; 0 when none was chosen
  std::string choiceText;  // CHOICETEXT: the item without box-drawing characters
};

}  // namespace qm
