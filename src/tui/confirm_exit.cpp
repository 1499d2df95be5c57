// Ctrl-X: the question whether to quit, or the end at once when the script
// turned the confirmation off.
#include "tui/prompts.h"

namespace qm {

void Prompts::ConfirmExit() {
  if (!run_.exitConfirmation) {
    if (hooks_.abortInstallation) hooks_.abortInstallation();
    return;
  }
  std::vector<std::string> lines = MessageLines(prompt_message::kConfirmQuit);
  for (std::string& line : MessageLines(prompt_message::kYesOrNo)) lines.push_back(std::move(line));
  const std::string title = windows_.PendingTitle();
  windows_.SetPendingTitle({});
  const bool opened = Open(kCentred, kCentred, lines, screen_.Settings().attentionAttribute);
  windows_.SetPendingTitle(title);
  bool yes = false;
  for (;;) {
    const std::uint16_t key = keys_.ReadKey(false);
    if (IsYes(key)) {
      yes = true;
      break;
    }
    if (IsNo(key)) break;
    if (key == key::kEsc && settings_.allowEscape) break;
  }
  if (opened) windows_.ClosePopup();
  if (yes && hooks_.abortInstallation) hooks_.abortInstallation();
}

}  // namespace qm
