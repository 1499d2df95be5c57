// The "One moment, please..." notice that stands over long operations. The
// caller owns the window between opening and closing.
#include "tui/prompts.h"

namespace qm {

void Prompts::ShowOneMoment(bool open) {
  const bool started = hooks_.interpreterStarted ? hooks_.interpreterStarted() : settings_.interpreterStarted;
  if (!started || !settings_.oneMoment) return;
  if (!open) {
    windows_.ClosePopup();
    return;
  }
  std::vector<std::string> lines = {catalog_.GetMessage(prompt_message::kOneMoment)};
  Open(kCentred, kCentred, lines, screen_.Settings().popupAttribute);
  screen_.GetMachine().Present();
  screen_.GetMachine().WaitMilliseconds(kOneMomentPauseMs);
}

}  // namespace qm
