/*
 * Builds the lines of the trace view from the installer's current state and shows them in a
 * scrolling box. ShowScriptView collects the lines, borrows the shared popup and window settings
 * for this one box, and then puts them back. The lines keep a fixed order: the statement, free
 * memory, the installer's own values, then the variables by level and kind.
 */
#include "statements/trace_view.h"

#include <cstdio>

#include "run/installer.h"
#include "run/user_interface.h"

namespace qm {
namespace {

constexpr std::size_t kViewLineLimit = 78;

// One formatted line, never longer than the view's width.
template <typename... Args>
std::string Line(const char* format, Args... args) {
  char text[160];
  // The arguments reach snprintf without conversion, so callers must pass the type the format
  // names, such as a long for %li. Text beyond the buffer is cut here, and the rest is cut to the
  // view's width below.
  std::snprintf(text, sizeof text, format, args...);
  std::string line(text);
  if (line.size() > kViewLineLimit) line.resize(kViewLineLimit);
  return line;
}

// Adds one line marked with a letter for the kind; a kind without a case adds none. Names are
// padded and cut to 12 characters so that the equals signs line up, and a string line comes to 2 +
// 12 + 3 + 60 = 77 characters, within the limit of 78.
void AddVariableLine(std::vector<std::string>& lines, const Variable& variable, const VariableStore& store) {
  const char* name = variable.name.c_str();
  switch (variable.kind) {
    case VariableKind::kNumber:
      lines.push_back(Line("N %-12.12s = %-12li", name, static_cast<long>(variable.number)));
      break;
    case VariableKind::kDirectory:
      lines.push_back(Line("D %-12.12s = %-60.60s", name, variable.text.empty() ? " " : variable.text.c_str()));
      break;
    case VariableKind::kString:
      lines.push_back(Line("S %-12.12s = %-60.60s", name, variable.text.empty() ? " " : variable.text.c_str()));
      break;
    case VariableKind::kYesOrNo:
      lines.push_back(Line("L %-12.12s = %c", name, variable.flag != 0 ? store.YesLetter() : store.NoLetter()));
      break;
    default:
      break;
  }
}

// The order here is the order of the list within each level.
constexpr VariableKind kListedKinds[] = {VariableKind::kNumber, VariableKind::kDirectory, VariableKind::kString,
                                         VariableKind::kYesOrNo};

}  // namespace

std::string ScriptViewTitle() {
  // In the DOS character set \xC4 is a horizontal line, and \x18 and \x19 are the arrows up and
  // down.
  return " ScriptView " + std::string(30, '\xC4') + " \x18 \x19 PgUp PgDn Home End Esc CtrlX ";
}

std::vector<std::string> ScriptViewLines(Installer& installer, const ScriptLine& statement) {
  std::vector<std::string> lines;
  const std::string text = statement.text.value_or(std::string());
  lines.push_back(Line("%5i %-70.70s", statement.line + 1, text.c_str()));
  const long freeBytes = static_cast<long>(installer.machine.LargestFreeParagraphs()) * 16;
  lines.push_back(Line("FreeRunMemory = %6ld", freeBytes));
  lines.push_back(Line("P %-23.23s = %-12li", "[AdditionalSpaceRequired]",
                       static_cast<long>(installer.builtIns.additionalSpaceRequired)));
  // A drive of 0 is shown as a blank, since a zero byte put in by %c would end the line early.
  const char bootDrive = installer.survey.profile.bootDrive != 0 ? installer.survey.profile.bootDrive : ' ';
  lines.push_back(Line("P %-23.23s = %c", "[BootDrive]", bootDrive));
  // The name field is 23 characters wide, which this name fills exactly; with 49 for the value the
  // line comes to 77.
  lines.push_back(Line("P %-23.23s = %-49.49s", "[InstallationDirectory]", installer.builtIns.installationDirectory.c_str()));
  lines.push_back(Line("P %-23.23s = %-49.49s", "[InstallFromDirectory]", installer.sources.installFromDirectory.c_str()));
  const char fromDrive = installer.sources.installFromDrive != 0 ? installer.sources.installFromDrive : ' ';
  lines.push_back(Line("P %-23.23s = %c", "[InstallFromDrive]", fromDrive));
  lines.push_back(Line("P %-23.23s = %-49.49s", "[WindowsDirectory]", installer.survey.profile.windowsDirectory.c_str()));

  const VariableStore& store = installer.variables;
  // The variables of the main script and of each running nested level. The
  // main script's tables begin with the numbered variables the script only
  // mentions, so each of them is listed once, before the declared ones.
  for (int level = 0; level <= store.CallLevel() && level < kCallLevels; ++level) {
    // An undefined level is skipped and does not end the loop, so deeper levels are still listed.
    if (!store.LevelDefined(level)) continue;
    for (VariableKind kind : kListedKinds) {
      for (std::size_t i = 0; i < store.VariableCount(level, kind); ++i) {
        AddVariableLine(lines, store.VariableAt(level, kind, i), store);
      }
    }
  }
  return lines;
}

void ShowScriptView(Installer& installer, const ScriptLine& statement) {
  TextUserInterface& ui = installer.ui;
  if (!ui.settings.traceMode || !statement.text) return;
  const std::vector<std::string> lines = ScriptViewLines(installer, statement);

  DisplaySettings& display = ui.screen.Settings();
  // display refers to the live settings, so the old values are copied before the first one is
  // overwritten. A further setting changed for the view needs its own copy here and its own line
  // after the box.
  const BorderStyle border = display.popupBorder;
  const BorderCharacters borderCharacters = display.popupBorderCharacters;
  const bool shadows = display.shadows;
  const int maxLines = ui.settings.maxScrollingLines;
  // A title may already be waiting for the script's next window; the view's title would replace
  // it, so it is kept and set again afterwards.
  const std::string pendingTitle = ui.windows.PendingTitle();
  display.popupBorder = BorderStyle::kDouble;
  display.popupBorderCharacters = BorderCharactersFor(BorderStyle::kDouble);
  display.shadows = false;
  ui.settings.maxScrollingLines = kScriptViewRows;
  ui.windows.SetPendingTitle(ScriptViewTitle());

  ui.prompts.ShowScrollingBox(1, 1, "NONE", lines, 80);

  display.popupBorder = border;
  display.popupBorderCharacters = borderCharacters;
  display.shadows = shadows;
  ui.settings.maxScrollingLines = maxLines;
  ui.windows.SetPendingTitle(pendingTitle);
}

}  // namespace qm
