/*
 * Opens and closes the file list window and sets the values that steer copying: the replacement
 * inquiry, logging and the current volume. The statements do not call each other; they meet only
 * in the shared installer state. Each setter checks its argument before it stores anything, so a
 * refused statement leaves the former value in place.
 */
#include "statements/copy_statements.h"

#include "base/ascii_text.h"
#include "install/copy_window.h"
#include "install/product_library.h"
#include "run/installer.h"
#include "tui/attributes.h"

namespace qm {
namespace {

constexpr int kBadSwitch = 116;

// "on" or "off" (any case) as the whole argument; nothing otherwise.
std::optional<bool> Switch(const InterpreterState& state) {
  if (!state.HasArgument(1)) return std::nullopt;
  // The whole trimmed argument is compared, so "on off" is refused rather than read as "on".
  const std::string_view word = TrimBlanksAndTabs(state.Argument(1));
  if (EqualsNoCase(word, "on")) return true;
  if (EqualsNoCase(word, "off")) return false;
  return std::nullopt;
}

}  // namespace

void OpenCopyWindowStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  std::uint16_t attribute = 0x0700;  // light grey on black
  // A missing argument and "none" both keep the default; a colour that cannot be read is reported
  // before any window opens.
  if (state.HasArgument(1) && !EqualsNoCase(state.ArgumentWord(1), "none")) {
    const AttributeResult colour = AttributeFromText(state.ArgumentWord(1), installer.ui.screen.Settings().kind);
    if (!colour.Ok()) {
      installer.reporter.ReportError(colour.error, installer.ReportLine());
      return;
    }
    attribute = colour.attribute;
  }
  OpenFileListWindow(installer.ui.prompts, attribute);
  installer.machine.Present();
}

void CloseCopyWindowStatement(Installer& installer) {
  installer.ui.windows.ClosePopup();
  installer.machine.Present();
}

void SetReplacementInquiryStatement(Installer& installer) {
  // This tests whether a word was recognised, not its value: "off" gives a present false and is
  // stored.
  const std::optional<bool> on = Switch(installer.interpreterState);
  if (!on) {
    installer.reporter.ReportError(kBadSwitch, installer.ReportLine());
    return;
  }
  installer.install.copy.replacementInquiry = *on;
}

void LoggingStatement(Installer& installer) {
  const std::optional<bool> on = Switch(installer.interpreterState);
  if (!on) {
    installer.reporter.ReportError(kBadSwitch, installer.ReportLine());
    return;
  }
  installer.install.copy.logging = *on;
}

void SetCurrentMediaToStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const std::string_view word = state.HasArgument(1) ? state.ArgumentWord(1) : std::string_view();
  unsigned volume = 0;
  bool digits = !word.empty();
  for (char c : word) {
    // Digits stop being added once volume reaches 1000, so a long number cannot overflow: "12345"
    // ends as 1234. Later characters are still checked for being digits.
    if (c < '0' || c > '9') digits = false;
    else if (volume < 1000) volume = volume * 10 + static_cast<unsigned>(c - '0');
  }
  // Volumes count from 1, so "0" is refused like an empty word, while "007" gives 7.
  if (!digits || volume == 0) {
    installer.reporter.ReportError(library_error::kBadMediaNumber, installer.ReportLine());
    return;
  }
  installer.install.library.currentVolume = volume;
}

void RegisterCopyStatements(StatementTable& table) {
  table.Register(op::kOpenCopyWindow, OpenCopyWindowStatement);
  table.Register(op::kCloseCopyWindow, CloseCopyWindowStatement);
  table.Register(op::kSetReplacementInquiry, SetReplacementInquiryStatement);
  table.Register(op::kLogging, LoggingStatement);
  table.Register(op::kSetCurrentMediaTo, SetCurrentMediaToStatement);
}

}  // namespace qm
