/*
 * Moves the cursor and draws boxes of text for script statements. TextBoxStatement parses the
 * options on its own line, turns the statements up to EndTextBox into lines and hands them to a
 * static box; GoToXYStatement uses the same position parser and moves the cursor at once. The body
 * of a box is data, not statements to run, so once there is a current statement, each path through
 * TextBoxStatement moves state.current to the end of the block.
 */
#include "statements/text_box.h"

#include "base/ascii_text.h"
#include "run/installer.h"
#include "run/user_interface.h"
#include "script/argument_forms.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// Blanks and tabs removed from both ends, and line ends from the end too.
std::string_view TrimmedLine(std::string_view text) {
  text = SkipBlanksAndTabs(text);
  while (!text.empty() && (IsBlankOrTab(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

void Report(Installer& installer, int code) { installer.reporter.ReportError(code, installer.ReportLine()); }

// A position word of a script coordinate: -1 centres (in the 80 x 25 screen,
// or the 78 x 23 inside a main frame), -2 keeps the cursor's.
int PlacedColumn(Installer& installer, int x) {
  // Half of the 78 columns inside the frame is 39, half of the full 80 is 40.
  if (x == kPositionCentre) return installer.ui.screen.Settings().MainFramed() ? 39 : 40;
  if (x == kPositionWhereNow) return installer.ui.screen.CursorColumn();
  return x;
}

int PlacedRow(Installer& installer, int y) {
  // The middle of 25 rows counted from 1 is 13, and that of the 23 rows inside the frame is 12.
  if (y == kPositionCentre) return installer.ui.screen.Settings().MainFramed() ? 12 : 13;
  if (y == kPositionWhereNow) return installer.ui.screen.CursorRow();
  return y;
}

}  // namespace

// Options may come in any order, and a repeated one replaces the earlier one. The first word not
// recognised ends the parsing with an error code, so callers must check error before they use the
// rest.
TextBoxOptions ParseTextBoxOptions(std::string_view text) {
  TextBoxOptions options;
  std::size_t at = 0;
  while (true) {
    at = SkipBlanksAndTabs(text, at);
    if (at >= text.size()) break;
    const std::string_view rest = text.substr(at);
    if (StartsWithNoCase(rest, "@xy(")) {
      const PositionResult position = ParsePosition(rest, true);
      if (position.errorCode != 0) {
        options.error = position.errorCode;
        return options;
      }
      options.column = position.x;
      options.row = position.y;
      at += position.length;
      continue;
    }
    if (StartsWithNoCase(rest, "UseHeader")) {
      // Offsets here count from the start of rest. For UseHeader "Hi" the quotes stand at 10 and
      // 13, the title is the 2 characters from 11, and at moves on by 14.
      const std::size_t quote = SkipBlanksAndTabs(rest, std::string_view("UseHeader").size());
      const std::size_t close = quote < rest.size() && rest[quote] == '"' ? rest.find('"', quote + 1)
                                                                          : std::string_view::npos;
      // Covers a missing opening quote as well as a missing closing one.
      if (close == std::string_view::npos) {
        options.error = prompt_error::kNoQuotedText;
        return options;
      }
      options.title = std::string(rest.substr(quote + 1, close - quote - 1));
      at += close + 1;
      continue;
    }
    const std::size_t colours = ColourPairLength(rest);
    if (colours > 0) {
      options.style = std::string(rest.substr(0, colours));
      at += colours;
      continue;
    }
    options.error = prompt_error::kBadWord;
    return options;
  }
  return options;
}

void GoToXYStatement(Installer& installer) {
  const std::string_view argument = installer.interpreterState.Argument(1);
  if (argument.empty()) {
    Report(installer, prompt_error::kBadWord);
    return;
  }
  const PositionResult position = ParsePosition(argument, true);
  if (position.errorCode != 0) {
    Report(installer, position.errorCode);
    return;
  }
  installer.ui.screen.MoveCursor(PlacedColumn(installer, position.x), PlacedRow(installer, position.y));
}

void TextBoxStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr || state.current >= state.list->size()) return;
  const StatementList& list = *state.list;
  // Without an EndTextBox, end stays at the size of the list: the body then runs to the last
  // statement, and the run goes on from there.
  std::size_t end = state.current + 1;
  while (end < list.size() && list[end].opcode != op::kEndTextBox) ++end;

  const TextBoxOptions options = ParseTextBoxOptions(state.Argument(1));
  // Whatever happens, the run goes on after EndTextBox.
  const std::size_t last = end < list.size() ? end : list.size() - 1;
  if (options.error != 0) {
    state.current = last;
    Report(installer, options.error);
    return;
  }

  std::vector<std::string> lines;
  // Lines beyond the limit are dropped without an error.
  for (std::size_t i = state.current + 1; i < end && lines.size() < kTextBoxLineLimit; ++i) {
    const std::string_view raw = list[i].text ? TrimmedLine(*list[i].text) : std::string_view();
    // A body line that names a text array stands for its elements, one box line each and taken
    // without expansion; an unset element gives an empty line.
    const int slot = raw.empty() ? -1 : installer.variables.FindTextArray(raw);
    if (slot >= 0) {
      const TextArray& array = installer.variables.ArrayAt(slot);
      const std::size_t length = array.Length();
      for (std::size_t e = 0; e < length && lines.size() < kTextBoxLineLimit; ++e) {
        lines.push_back(array.elements[e].value_or(std::string()));
      }
      continue;
    }
    std::string text(raw);
    // Set anew for each body line, counted from 1, so that the expansion works with this line's
    // number and not that of the TextBox line.
    installer.values.line = list[i].line + 1;
    if (ExpandText(installer.values, text) != ExpandStatus::kOk) {
      // A failed expansion gives up the whole box, including the lines already collected.
      state.current = last;
      return;
    }
    // Trimming comes first so that the quotes stand at the ends when they are removed; trimming
    // afterwards would also take the blanks inside them.
    lines.push_back(std::string(WithoutEnclosingQuotes(TrimmedLine(text))));
  }
  state.current = last;

  TextUserInterface& ui = installer.ui;
  if (options.title) ui.windows.SetPendingTitle(*options.title);
  // The script's -1 and -2 are translated into the box's own values: the row at the cursor is
  // passed on as a marker, the column at the cursor is looked up now.
  const int row = options.row == kPositionWhereNow ? kAtCursorRow : (options.row == kPositionCentre ? kCentred : options.row);
  const int column = options.column == kPositionWhereNow ? ui.screen.CursorColumn()
                                                         : (options.column == kPositionCentre ? kCentred : options.column);
  ui.prompts.ShowStaticBox(row, column, options.style, std::move(lines));
  // Cleared so that the title is not left waiting for a later window.
  ui.windows.SetPendingTitle({});
}

}  // namespace qm
