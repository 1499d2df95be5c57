// The error reporter's windowed path: the error popup, the Yes/No question
// of QueryContinue, the message and press-a-key boxes, through the prompts.
#pragma once

#include <memory>

#include "messages/error_reporter.h"
#include "tui/prompts.h"

namespace qm {

// The popup attribute as QueryContinue found it; a Yes answer puts it back.
struct ReporterWindowState {
  bool attributeSaved = false;
  std::uint16_t savedPopupAttribute = 0;
  // An error popup was shown: the attention attribute that follows it stays.
  bool afterErrorPopup = false;
};

// The windows the reporter shows once UiReady is set. The prompts must
// outlive the reporter's use of them.
ReporterWindows MakeReporterWindows(Prompts& prompts);

// The centred error report in the attention attribute; closes after a key
// that did not run a bound procedure (pending keys are discarded first).
void ShowErrorPopup(Prompts& prompts, const std::vector<std::string>& lines);

}  // namespace qm
