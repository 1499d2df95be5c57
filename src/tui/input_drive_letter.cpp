/*
 * Repeats a one-character input box until the letter is acceptable, or returns the current one
 * when the box fails or is escaped.
 */
#include "tui/input_box.h"
#include "values/drive_map.h"

namespace qm {

char InputDriveLetter(Prompts& prompts, InputBoxRequest request, char current, const DriveMap& drives) {
  request.length = 1;
  request.upperCase = true;
  char letter = current;
  for (;;) {
    std::string text(1, letter == 0 ? ' ' : letter);
    if (!InputBox(prompts, request, text)) return current;
    if (text.size() == 1 && text[0] == kEscapedInput) return current;
    const char typed = text.empty() ? ' ' : text[0];
    if (typed >= 'A' && typed <= 'Z' && drives.IsPresent(typed)) return typed;
    prompts.ShowMessageBox(prompts.Catalog().GetMessage(kDriveNotPresentMessage, {std::string(1, typed)}));
    // A refused letter is offered again at the next question; a blank keeps the earlier offer.
    if (typed != ' ') letter = typed;
  }
}

}  // namespace qm
