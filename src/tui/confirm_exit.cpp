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
  // Ctrl-X does not ask again while the question is open.
  const bool yes = ReadYesNoKey(false) == YesNoKey::kYes;
  if (opened) windows_.ClosePopup();
  if (yes && hooks_.abortInstallation) hooks_.abortInstallation();
}

}  // namespace qm
