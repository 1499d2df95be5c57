#include "tui/reporter_windows.h"

namespace qm {

void ShowErrorPopup(Prompts& prompts, const std::vector<std::string>& lines) {
  WindowStack& windows = prompts.Windows();
  std::vector<std::string> shown = lines;
  const bool opened =
      windows.OpenPopup(kCentred, kCentred, shown, prompts.GetScreen().Settings().attentionAttribute) ==
      OpenResult::kOpened;
  prompts.Keys().ReadUnboundKey(true);
  if (opened) windows.ClosePopup();
}

ReporterWindows MakeReporterWindows(Prompts& prompts) {
  auto state = std::make_shared<ReporterWindowState>();
  ReporterWindows windows;
  windows.showErrorPopup = [&prompts, state](const std::vector<std::string>& lines) {
    ShowErrorPopup(prompts, lines);
    state->afterErrorPopup = true;
  };
  // QueryContinue sets the attention attribute first (useAttentionAttribute)
  // and asks in the popup attribute, so the quit key is offered.
  windows.askYesNo = [&prompts, state](const std::vector<std::string>& lines) {
    const bool yes = prompts.AskYesNo(kCentred, kCentred, "NONE", lines);
    if (yes && state->attributeSaved) prompts.GetScreen().Settings().popupAttribute = state->savedPopupAttribute;
    state->attributeSaved = false;
    return yes;
  };
  windows.showMessageBox = [&prompts](const std::vector<std::string>& lines) {
    std::string_view text = lines.empty() ? std::string_view() : std::string_view(lines.front());
    // The compile reports begin with the console's line break.
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
    prompts.ShowMessageBox(text);
  };
  // The support lines show in the attention attribute: after a report the
  // popup attribute is that already, and ForceError leaves it unchanged.
  windows.showPressKeyBox = [&prompts](const std::vector<std::string>& lines) {
    prompts.ShowPressKeyBox(kCentred, kCentred, "ATTN", lines);
  };
  windows.useAttentionAttribute = [&prompts, state] {
    DisplaySettings& settings = prompts.GetScreen().Settings();
    if (state->afterErrorPopup) {
      // After an error report the popup attribute stays the attention attribute.
      state->afterErrorPopup = false;
      state->attributeSaved = false;
    } else if (!state->attributeSaved) {
      state->savedPopupAttribute = settings.popupAttribute;
      state->attributeSaved = true;
    }
    settings.popupAttribute = settings.attentionAttribute;
  };
  return windows;
}

}  // namespace qm
