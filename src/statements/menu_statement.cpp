/*
 * Turns a GetMenuChoice block of the script into one run of the menu engine. The statement gathers
 * the block's lines, reads the option words of its own argument, and takes the items either from a
 * text array or from the lines themselves. It moves the interpreter to the end of the block before
 * it looks for errors, so a rejected menu does not leave its item lines to be run as statements.
 * The results go to the selector table, the last choice and the choice text.
 */
#include "statements/menu_statement.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "run/installer.h"
#include "script/argument_forms.h"
#include "script/compiler.h"
#include "statements/beep_delay.h"
#include "tui/menu_engine.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// Gives text.size() when no blank follows, and returns at itself when it already stands on a blank
// or at the end, so a missing word comes out empty.
std::size_t WordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsBlankOrTab(text[at])) ++at;
  return at;
}

// The items and descriptions of a menu block.
struct MenuBlock {
  std::vector<std::string> items;
  // When the items come from the block's lines, descriptions[i] belongs to items[i]; when they
  // come from a text array it stays empty.
  std::vector<std::vector<std::string>> descriptions;
};

// The statement texts of the block; false after an expansion reported an
// error (the statement then stops).
bool CollectItems(Installer& installer, const std::vector<const ScriptLine*>& lines, MenuBlock& block) {
  for (const ScriptLine* line : lines) {
    std::string text(WithoutQuotes(*line->text));
    // Set before the expansion so that the value store carries the line being expanded; the
    // statement sets its own line again afterwards.
    installer.values.line = line->line + 1;
    if (ExpandText(installer.values, text) != ExpandStatus::kOk) return false;
    // Tested after the expansion, so a line whose expanded text begins with ";" is a description
    // too.
    if (!text.empty() && text.front() == ';') {
      // A description ahead of the first item belongs to nothing, and back() below needs a
      // non-empty vector.
      if (block.items.empty()) continue;
      std::vector<std::string>& descriptions = block.descriptions.back();
      if (descriptions.size() < static_cast<std::size_t>(kMenuDescriptionLines)) {
        descriptions.push_back(CutMenuText(WithoutQuotes(std::string_view(text).substr(1))));
      }
      continue;
    }
    // "!" lines are accepted for the scripts that carry them; nothing shows them.
    if (!text.empty() && text.front() == '!') continue;
    // Items past the limit are dropped without an error.
    if (static_cast<int>(block.items.size()) >= kMenuItemLimit) continue;
    block.items.push_back(CutMenuText(text));
    // Adds an empty list with each item, so that back() above is the list of the newest item.
    block.descriptions.emplace_back();
  }
  return true;
}

}  // namespace

// Reads from left to right, each branch moving at past what it used. A later word overrides an
// earlier one: "AllowIfNone ConfirmIfNone" leaves allowNone false. The first error stops the
// reading.
MenuOptionsResult ParseMenuOptions(std::string_view text) {
  MenuOptionsResult result;
  MenuOptions& options = result.options;
  std::size_t at = 0;
  for (;;) {
    at = SkipBlanksAndTabs(text, at);
    if (at >= text.size()) break;
    const std::string_view rest = text.substr(at);
    if (StartsWithNoCase(rest, "@xy(")) {
      // Gets the whole rest instead of a word cut at a blank; position.length then tells how far
      // to move on.
      const PositionResult position = ParsePosition(rest, true);
      if (position.errorCode != 0) {
        result.errorCode = menu_error::kBadPosition;
        return result;
      }
      options.column = position.x == kPositionCentre ? kCentred : position.x;
      options.row = position.y == kPositionCentre ? kCentred : position.y == kPositionWhereNow ? kAtCursorRow : position.y;
      at += position.length;
      continue;
    }
    const std::size_t end = WordEnd(text, at);
    const std::string_view word = text.substr(at, end - at);
    at = end;
    if (EqualsNoCase(word, "highlight")) {
      const std::size_t start = SkipBlanksAndTabs(text, at);
      const std::size_t stop = WordEnd(text, start);
      const int number = ParseSmallNumber(text.substr(start, stop - start));
      // Zero and negative numbers become 1; the upper bound waits until the number of items is
      // known.
      options.highlight = number > 0 ? number : 1;
      // The word after highlight is used up whatever it holds.
      at = stop;
    } else if (EqualsNoCase(word, "UseHeader")) {
      const std::size_t open = SkipBlanksAndTabs(text, at);
      // A missing opening quote and a missing closing quote both give npos. For UseHeader "Pick
      // one" at the start of the text, open is 10 and close is 19, so the title is the 8
      // characters from 11 and reading goes on at 20.
      const std::size_t close = open < text.size() && text[open] == '"' ? text.find('"', open + 1) : std::string_view::npos;
      if (close == std::string_view::npos) {
        result.errorCode = menu_error::kBadHeader;
        return result;
      }
      const std::string_view title = text.substr(open + 1, close - open - 1);
      if (EqualsNoCase(TrimBlanksAndTabs(title), "BlankString")) {
        options.title.reset();
      } else {
        // Blanks are trimmed for the BlankString test alone; the title keeps its own, cut to
        // kMenuTitleLimit characters.
        options.title = std::string(title.substr(0, kMenuTitleLimit));
      }
      at = close + 1;
    } else if (EqualsNoCase(word, "AllowMultiple")) {
      options.multiple = true;
    } else if (EqualsNoCase(word, "PreselectAll")) {
      // Preselecting all items implies a menu with several choices, so AllowMultiple need not be
      // named as well.
      options.multiple = true;
      options.preselectAll = true;
    } else if (EqualsNoCase(word, "ConfirmIfNone") || EqualsNoCase(word, "DisallowIfNone")) {
      options.allowNone = false;
    } else if (EqualsNoCase(word, "AllowIfNone")) {
      options.allowNone = true;
    } else if (EqualsNoCase(word, "SpecialKeys")) {
      // Accepted for the scripts that name it; it changes nothing.
    } else if (ColourPairLength(word) == word.size()) {
      // Taken when the colour pair fills the whole word; one with further characters behind it is
      // a bad option.
      options.style = std::string(word);
    } else {
      result.errorCode = menu_error::kBadOption;
      return result;
    }
  }
  return result;
}

// The early returns below leave the last choice and the choice text of the previous menu as they
// were.
void GetMenuChoiceStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr || state.current == kNoStatement) return;
  const StatementList& list = *state.list;
  const int line = installer.ReportLine();

  // The block: every record up to EndGetMenuChoice.
  std::size_t end = state.current + 1;
  std::vector<const ScriptLine*> lines;
  // Without an end record the scan stops at list.size(), and the current statement becomes the
  // last record of the list.
  for (; end < list.size(); ++end) {
    const ScriptLine& record = list[end];
    if (record.opcode == op::kEndGetMenuChoice) break;
    if (record.text && !TrimBlanksAndTabs(*record.text).empty()) lines.push_back(&record);
  }
  // The loop goes on after EndGetMenuChoice whatever happens below.
  state.current = std::min(end, list.size() - 1);

  state.positionWordsEnabled = true;
  const MenuOptionsResult parsed = ParseMenuOptions(state.Argument(1));
  if (parsed.errorCode != 0) {
    installer.reporter.ReportError(parsed.errorCode, line);
    return;
  }
  if (lines.empty()) {
    installer.reporter.ReportError(menu_error::kNoItems, line);
    return;
  }
  const MenuOptions& options = parsed.options;

  MenuBlock block;
  MenuRequest request;
  // The first line is looked up as it stands, before expansion. If it names a text array, the
  // array supplies the items, and the block's other lines and the highlight option are ignored.
  const int slot = installer.variables.FindTextArray(TrimBlanksAndTabs(*lines.front()->text));
  if (slot >= 0) {
    const TextArray& array = installer.variables.ArrayAt(slot);
    for (std::size_t i = 0; i < array.Length(); ++i) block.items.push_back(*array.elements[i]);
    request.initialHighlight = 1;
  } else {
    if (!CollectItems(installer, lines, block)) return;
    request.initialHighlight = options.highlight;
  }
  // CollectItems left the line of the last text it expanded.
  installer.values.line = line;

  TextUserInterface& ui = installer.ui;
  request.column = options.column == kAtCursorColumn ? ui.screen.CursorColumn() : options.column;
  request.row = options.row;
  request.style = options.style;
  // Copied, because the choice text is taken from block.items after the menu; the descriptions are
  // not needed again and can be moved.
  request.items = block.items;
  request.descriptions = std::move(block.descriptions);
  // With 4 items a highlight of 9 becomes 4. The inner max keeps the upper bound at 1 or more for
  // an empty array, as std::clamp needs bounds in order.
  request.initialHighlight = std::clamp(request.initialHighlight, 1, std::max<int>(1, static_cast<int>(block.items.size())));
  request.forStatement = true;
  request.escapedFlag = kEscapeSelector;
  request.multiple = options.multiple;
  request.allowNone = options.allowNone;
  request.preselectAll = options.preselectAll;

  MenuPresentation presentation;
  presentation.maximumLength = installer.runSettings.maximumMenuLength;
  presentation.checkMarks = installer.runSettings.checkMarks;
  presentation.cua = installer.runSettings.displayMode == DisplayMode::kCua;

  MenuHooks hooks;
  hooks.beep = [&installer] { BeepStatement(installer); };
  // Does not return to the menu engine: once the question is answered, the exception ends the run.
  hooks.cannotShow = [&installer, line](int message) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(message), line);
    throw RunEnd{installer.run.exitCode};
  };

  if (options.title) ui.windows.SetPendingTitle(*options.title);
  const int result = RunMenu(ui.prompts, presentation, request, state.selectorTable, hooks);
  // Clears the title so that it cannot carry over to a later window.
  ui.windows.SetPendingTitle({});

  installer.menuResults.lastChoice = result;
  std::string& choiceText = installer.systemValues.runState.dialog.choiceText;
  // The result counts from 1, so 1 means items[0]; a result outside the items clears the text,
  // while lastChoice keeps the number.
  if (result >= 1 && result <= static_cast<int>(block.items.size())) {
    choiceText = ChoiceTextOf(block.items[static_cast<std::size_t>(result - 1)]);
  } else {
    choiceText.clear();
  }
}

void RegisterMenuStatements(StatementTable& table) { table.Register(op::kGetMenuChoice, GetMenuChoiceStatement); }

}  // namespace qm
