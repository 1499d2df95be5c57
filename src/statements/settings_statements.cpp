/*
 * Carries out the statements that change settings, driven by one table that gives each opcode its
 * argument form and error codes. SettingsStatement is the common handler: it finds the current
 * statement's row, checks the argument and passes it to SetSwitch, SetChoice or SetValue, which
 * write into the installer's run, screen and interface state. The support information block takes
 * its own path, since it reads following lines instead of an argument. A second group of functions
 * saves part of this state for a nested run and restores it afterwards.
 */
#include "statements/settings_statements.h"

#include <array>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "tui/display_setters.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

using namespace settings_error;

// The table serves both registration and dispatch. A new row also needs a case in the setter for
// its form, because the setters' default branches accept an unknown opcode silently and change
// nothing. The array size must match the number of rows: a larger size would add zero-filled rows,
// which would be registered under opcode 0.
constexpr std::array<SettingsStatementInfo, 32> kStatements{{
    {op::kSetAllowEscape, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetAllowExit, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetAttentionAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetBackgroundCharTo, SettingsForm::kValue, kMissingArgument, display_error::kBadBackgroundCharacter},
    {op::kSetBackupModeTo, SettingsForm::kChoice, kMissingArgument, kBadSwitch},
    {op::kSetBetaTestMode, SettingsForm::kSwitch, kMissingBetaTestMode, kBadBetaTestMode},
    {op::kSetBottomLineTo, SettingsForm::kValue, kMissingArgument, 0},
    {op::kSetBottomLineAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetCheckMarks, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetClearScreenOnExit, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetCompletionStatusTo, SettingsForm::kChoice, kMissingArgument, kBadSwitch},
    {op::kSetDirectVideo, SettingsForm::kSwitch, kDirectVideo, kDirectVideo},
    {op::kSetDisplayModeTo, SettingsForm::kChoice, kDirectVideo, kDirectVideo},
    {op::kSetExitConfirmationPrompt, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetExitMessageTo, SettingsForm::kValue, kMissingArgument, kExitMessageTooLong},
    {op::kSetExpansionOverride, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetLogFileTo, SettingsForm::kValue, kMissingArgument, kBadSwitch},
    {op::kSetMainBorderTo, SettingsForm::kValue, kMissingArgument, display_error::kBadMainBorder},
    {op::kSetMaximumMenuLengthTo, SettingsForm::kValue, kMissingArgument, 0},
    {op::kSetMonoMenuAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetOneMoment, SettingsForm::kSwitch, kBadSwitch, kBadSwitch},
    {op::kSetPopupAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetPopupBorderTo, SettingsForm::kValue, kMissingArgument, display_error::kBadPopupBorder},
    {op::kSetReadOnlyInquiry, SettingsForm::kSwitch, kMissingArgument, kBadSwitch},
    {op::kSetScreenAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetShadowAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetShadows, SettingsForm::kValue, kMissingArgument, display_error::kBadShadowSwitch},
    {op::kSetSound, SettingsForm::kSwitch, kMissingSound, kBadSound},
    {op::kSetSupportInformation, SettingsForm::kBlock, 0, kTooManySupportLines},
    {op::kSetTopLineAttrTo, SettingsForm::kValue, kMissingArgument, display_error::kBadColour},
    {op::kSetTopLineTo, SettingsForm::kValue, kMissingArgument, 0},
    {op::kSetTraceMode, SettingsForm::kSwitch, kTraceMode, kTraceMode},
}};

// The result points into the constant table, so it stays valid for the whole run; callers must
// handle nullptr for an opcode that is not listed.
const SettingsStatementInfo* InfoOf(int opcode) {
  for (const SettingsStatementInfo& info : kStatements) {
    if (info.opcode == opcode) return &info;
  }
  return nullptr;
}

// A setter's answer: 0, a code of its own, or kBadValue for the statement's
// second code.
constexpr int kBadValue = -1;

void SetSwitch(Installer& installer, int opcode, bool on) {
  switch (opcode) {
    case op::kSetAllowEscape: installer.ui.settings.allowEscape = on; break;
    case op::kSetAllowExit: installer.ui.settings.allowExit = on; break;
    case op::kSetBetaTestMode: installer.runSettings.betaTestMode = on; break;
    case op::kSetCheckMarks: installer.runSettings.checkMarks = on; break;
    case op::kSetClearScreenOnExit: installer.runSettings.clearScreenOnExit = on; break;
    case op::kSetDirectVideo:
      // The switch is kept in two places, the screen and the installer, and both must change
      // together.
      installer.ui.screen.SetDirectVideo(on);
      installer.directVideo = on;
      break;
    case op::kSetExitConfirmationPrompt: installer.run.exitConfirmation = on; break;
    case op::kSetExpansionOverride: installer.variables.SetExpansionOverride(on); break;
    case op::kSetOneMoment: installer.ui.settings.oneMoment = on; break;
    case op::kSetReadOnlyInquiry: installer.runSettings.readOnlyInquiry = on; break;
    case op::kSetSound:
      // Beep reads the installer's switch, the prompts their own copy.
      installer.sound = on;
      installer.ui.settings.sound = on;
      break;
    case op::kSetTraceMode: installer.ui.settings.traceMode = on; break;
    default: break;
  }
}

// Returns 0 or kBadValue. Nothing is assigned until a word has matched, so a bad word leaves the
// earlier setting in force.
int SetChoice(Installer& installer, int opcode, std::string_view word) {
  switch (opcode) {
    case op::kSetBackupModeTo:
      if (EqualsNoCase(word, "sequential")) {
        installer.runSettings.backupMode = BackupMode::kSequential;
      } else if (EqualsNoCase(word, "bak")) {
        installer.runSettings.backupMode = BackupMode::kBak;
      } else {
        return kBadValue;
      }
      return 0;
    case op::kSetCompletionStatusTo:
      if (EqualsNoCase(word, "dontcare")) {
        installer.run.completionStatus = CompletionStatus::kDontCare;
      } else if (EqualsNoCase(word, "unfinished")) {
        installer.run.completionStatus = CompletionStatus::kUnfinished;
      } else if (EqualsNoCase(word, "finished")) {
        installer.run.completionStatus = CompletionStatus::kFinished;
      } else {
        return kBadValue;
      }
      return 0;
    case op::kSetDisplayModeTo:
      if (EqualsNoCase(word, "Text")) {
        installer.runSettings.displayMode = DisplayMode::kText;
      } else if (EqualsNoCase(word, "CUA")) {
        installer.runSettings.displayMode = DisplayMode::kCua;
      } else {
        return kBadValue;
      }
      return 0;
    default: return 0;
  }
}

// Takes the text already expanded. The screen setters return their own error codes, which pass
// through unchanged; kBadValue asks the caller to use the code from the statement's table row
// instead.
int SetValue(Installer& installer, int opcode, std::string_view text) {
  Screen& screen = installer.ui.screen;
  switch (opcode) {
    case op::kSetAttentionAttrTo: return SetAttributeFromText(screen, AttributeSetting::kAttention, text);
    case op::kSetBottomLineAttrTo: return SetAttributeFromText(screen, AttributeSetting::kBottomLine, text);
    case op::kSetMonoMenuAttrTo: return SetAttributeFromText(screen, AttributeSetting::kMonoMenu, text);
    case op::kSetPopupAttrTo: return SetAttributeFromText(screen, AttributeSetting::kPopup, text);
    case op::kSetScreenAttrTo: return SetAttributeFromText(screen, AttributeSetting::kScreen, text);
    case op::kSetShadowAttrTo: return SetAttributeFromText(screen, AttributeSetting::kShadow, text);
    case op::kSetTopLineAttrTo: return SetAttributeFromText(screen, AttributeSetting::kTopLine, text);
    case op::kSetBackgroundCharTo: return SetBackgroundCharacter(screen, text);
    case op::kSetMainBorderTo: return SetMainBorder(screen, text);
    case op::kSetPopupBorderTo: return SetPopupBorder(screen, text);
    case op::kSetShadows: return SetShadows(screen, text);
    case op::kSetTopLineTo: SetTopLine(screen, text); return 0;
    case op::kSetBottomLineTo: SetBottomLine(screen, text); return 0;
    // This cannot fail: MenuLengthFromText turns any text into a usable length.
    case op::kSetMaximumMenuLengthTo: installer.runSettings.maximumMenuLength = MenuLengthFromText(text); return 0;
    case op::kSetExitMessageTo: {
      std::optional<std::string> message = ExitMessageFromText(text);
      // A message that is too long leaves the earlier exit message in place.
      if (!message) return kBadValue;
      installer.exitState.exitMessage = std::move(*message);
      return 0;
    }
    case op::kSetLogFileTo:
      // The name has room for 95 characters; a longer one is refused rather
      // than cut to a different file's name.
      if (text.size() > kLogFileNameLimit) return kBadValue;
      installer.runSettings.logFileName = std::string(text);
      return 0;
    default: return 0;
  }
}

void Report(Installer& installer, int code) { installer.reporter.ReportError(code, installer.ReportLine()); }

}  // namespace

std::span<const SettingsStatementInfo> SettingsStatements() { return kStatements; }

std::optional<bool> SwitchFromText(std::string_view text) {
  if (EqualsNoCase(text, "on")) return true;
  if (EqualsNoCase(text, "off")) return false;
  return std::nullopt;
}

// Stops at the first character that is not a digit, so "15x" gives 15, while "abc" and "0" both
// end with 0 and get the default.
int MenuLengthFromText(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Checked after every digit, so a long row of digits cannot overflow: "300" already returns
    // the limit at its second digit, when value is 30.
    if (value > kMenuLengthLimit) return kMenuLengthLimit;
  }
  return value == 0 ? kDefaultMenuLength : static_cast<int>(value);
}

std::optional<std::string> ExitMessageFromText(std::string_view text) {
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    // Without a second quote find gives npos and substr keeps the whole rest. Text behind the
    // second quote is dropped, so "Bye" followed by more words gives Bye.
    text = text.substr(0, text.find('"'));
  }
  // The length is measured after the quotes are removed, so they do not count towards the limit.
  if (text.size() > kExitMessageLimit) return std::nullopt;
  return std::string(text);
}

// Takes copies, so later changes to the installer do not reach the saved values. A setting added
// here also needs its line in RestoreNestedRunSettings, and the other way round.
NestedRunSettings SaveNestedRunSettings(const Installer& installer) {
  NestedRunSettings saved;
  saved.display = installer.ui.screen.Settings();
  saved.cursorShown = installer.ui.screen.CursorShown();
  saved.checkMarks = installer.runSettings.checkMarks;
  saved.escaped = installer.ui.settings.escaped;
  saved.oneMoment = installer.ui.settings.oneMoment;
  // One saved value is enough for both sound switches, since SetSwitch sets them alike.
  saved.sound = installer.sound;
  saved.maximumMenuLength = installer.runSettings.maximumMenuLength;
  saved.directoryInquiry = installer.runSettings.directoryInquiry;
  return saved;
}

void RestoreNestedRunSettings(Installer& installer, const NestedRunSettings& saved) {
  DisplaySettings& display = installer.ui.screen.Settings();
  // The line texts and the display kind stay as they are now.
  std::string topLine = std::move(display.topLine);
  std::string bottomLine = std::move(display.bottomLine);
  const DisplayKind kind = display.kind;
  // The whole structure is overwritten, so the texts and the kind had to be set aside first. A
  // field added to DisplaySettings is therefore restored by default, and one that should outlive a
  // nested run needs the same treatment as the line texts.
  display = saved.display;
  display.topLine = std::move(topLine);
  display.bottomLine = std::move(bottomLine);
  display.kind = kind;
  // ShowCursor is called only on a real difference, which spares the screen a needless call.
  if (installer.ui.screen.CursorShown() != saved.cursorShown) installer.ui.screen.ShowCursor(saved.cursorShown);
  installer.runSettings.checkMarks = saved.checkMarks;
  installer.ui.settings.escaped = saved.escaped;
  installer.ui.settings.oneMoment = saved.oneMoment;
  installer.sound = saved.sound;
  // Both copies of the sound switch are put back, or Beep and the prompts would disagree after a
  // nested run.
  installer.ui.settings.sound = saved.sound;
  installer.runSettings.maximumMenuLength = saved.maximumMenuLength;
  installer.runSettings.directoryInquiry = saved.directoryInquiry;
}

// Works in two steps: calling the returned function takes the snapshot, and calling what that
// returns puts it back. Each call holds its own snapshot, so runs inside runs restore correctly
// when they end in reverse order. Both functions keep a reference to the installer, which must
// outlive them.
std::function<std::function<void()>()> NestedRunSettingsSaver(Installer& installer) {
  return [&installer]() -> std::function<void()> {
    NestedRunSettings saved = SaveNestedRunSettings(installer);
    return [&installer, saved = std::move(saved)]() { RestoreNestedRunSettings(installer, saved); };
  };
}

void SettingsStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const ScriptLine* statement = state.Current();
  if (statement == nullptr) return;
  const SettingsStatementInfo* info = InfoOf(statement->opcode);
  if (info == nullptr) return;
  // Handled before the argument check, because the block's opening line needs no argument and its
  // missing code is 0.
  if (info->form == SettingsForm::kBlock) {
    SetSupportInformationStatement(installer);
    return;
  }
  // After -C the statement is ignored entirely.
  if (info->opcode == op::kSetDirectVideo && installer.commandLine.compatibleVideo) return;
  if (!state.HasArgument(1)) {
    Report(installer, info->missingCode);
    return;
  }
  const std::string_view argument = state.Argument(1);

  switch (info->form) {
    case SettingsForm::kSwitch: {
      // Switches and choices compare the argument as it stands; only value statements expand it
      // again.
      const std::optional<bool> on = SwitchFromText(argument);
      if (!on) {
        Report(installer, info->badCode);
        return;
      }
      SetSwitch(installer, info->opcode, *on);
      return;
    }
    case SettingsForm::kChoice:
      if (SetChoice(installer, info->opcode, argument) != 0) Report(installer, info->badCode);
      return;
    case SettingsForm::kValue: {
      // ExpandText changes the text in place, so it works on a copy and the script's own line
      // stays as it was.
      std::string text(argument);
      installer.values.line = installer.ReportLine();
      // A failed expansion leaves the setting unchanged, and no code of this statement is reported
      // for it.
      if (ExpandText(installer.values, text) != ExpandStatus::kOk) return;
      int code = SetValue(installer, info->opcode, text);
      // The placeholder is replaced before the test for 0. Rows whose second code is 0 belong to
      // setters that always succeed here, so that code is never needed.
      if (code == kBadValue) code = info->badCode;
      if (code != 0) Report(installer, code);
      return;
    }
    // Already dealt with above; the case only keeps the switch complete.
    case SettingsForm::kBlock: return;
  }
}

void SetSupportInformationStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  // The code below indexes from the current statement, so it needs a list and a position inside
  // it; this also makes size() - 1 at the end valid.
  if (state.list == nullptr || state.current >= state.list->size()) return;
  const StatementList& list = *state.list;
  std::vector<std::string> lines;
  std::size_t index = state.current + 1;
  for (; index < list.size() && list[index].opcode != op::kEndSetSupportInformation; ++index) {
    // Tested before adding, so ten lines are accepted and an eleventh is an error. The lines are
    // gathered apart from the installer, so a block that is too long leaves earlier support
    // information untouched.
    if (lines.size() == kSupportLineCount) {
      Report(installer, kTooManySupportLines);
      return;
    }
    const ScriptLine& line = list[index];
    // An empty line is kept as a single blank, so it holds its place among the others and counts
    // towards the limit.
    lines.push_back(line.text && !line.text->empty() ? *line.text : std::string(" "));
  }
  // An empty block changes nothing, so support information defined earlier survives it.
  if (!lines.empty()) {
    installer.run.supportInformation = std::move(lines);
    installer.run.supportInformationDefined = true;
  }
  // The loop goes on after the closing statement (after the last line when
  // the block has none).
  state.current = index < list.size() ? index : list.size() - 1;
}

void RegisterSettingsStatements(StatementTable& table) {
  // All rows share one handler, which tells them apart by the opcode of the current statement.
  for (const SettingsStatementInfo& info : kStatements) table.Register(info.opcode, SettingsStatement);
}

}  // namespace qm
