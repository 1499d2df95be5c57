#include "statements/dialog_statement.h"

#include "base/ascii_text.h"
#include "run/installer.h"
#include "statements/beep_delay.h"
#include "statements/dialog_statement_internal.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// The first word of the argument, without expansion: the mode of the dialog.
std::string_view FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsBlankOrTab(text[end])) ++end;
  return text.substr(0, end);
}

// Puts the dialog's passing settings back however the statement ends.
class DialogScope {
 public:
  explicit DialogScope(Installer& installer)
      : installer_(installer), maxLines_(installer.ui.settings.maxScrollingLines) {}
  ~DialogScope() {
    installer_.ui.windows.SetPendingTitle({});
    installer_.ui.settings.maxScrollingLines = maxLines_;
  }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  Installer& installer_;
  int maxLines_;
};

}  // namespace

bool ExpandDialogText(Installer& installer, std::string& text, int line) {
  installer.values.line = line;
  return ExpandText(installer.values, text) == ExpandStatus::kOk;
}

void ReportDialogError(Installer& installer, int code, int line) { installer.reporter.ReportError(code, line); }

void DialogBeep(Installer& installer) { BeepStatement(installer); }

HeaderResult TakeHeader(std::string& text) {
  HeaderResult result;
  constexpr std::string_view kWord = "UseHeader";
  for (std::size_t at = 0; at + kWord.size() <= text.size(); ++at) {
    if ((at > 0 && !IsBlankOrTab(text[at - 1])) || !EqualsNoCase(std::string_view(text).substr(at, kWord.size()), kWord)) {
      continue;
    }
    std::size_t after = at + kWord.size();
    if (after < text.size() && !IsBlankOrTab(text[after])) continue;
    while (after < text.size() && IsBlankOrTab(text[after])) ++after;
    if (after >= text.size() || text[after] != '"') {
      result.errorCode = 220;
      return result;
    }
    const std::size_t close = text.find('"', after + 1);
    if (close == std::string::npos) {
      result.errorCode = 220;
      return result;
    }
    std::string title = text.substr(after + 1, close - after - 1);
    if (EqualsNoCase(TrimBlanksAndTabs(title), "BlankString")) title.clear();
    result.title = std::move(title);
    text.erase(at, close + 1 - at);
    return result;
  }
  return result;
}

int WindowColumn(Installer& installer, int x) {
  if (x == kPositionWhereNow) return installer.ui.screen.CursorColumn();
  return x == kPositionCentre ? kCentred : x;
}

int WindowRow(int y) {
  if (y == kPositionWhereNow) return kAtCursorRow;
  return y == kPositionCentre ? kCentred : y;
}

void DialogStatement(Installer& installer) {
  InterpreterState& state = installer.interpreterState;
  if (state.list == nullptr || state.current >= state.list->size()) return;
  // The dialog reads its positions with CENTER and WHERENOW.
  state.positionWordsEnabled = true;
  const StatementList& list = *state.list;
  DialogBlock block;
  block.first = state.current + 1;
  block.end = block.first;
  while (block.end < list.size() && list[block.end].opcode != op::kEndDialog) ++block.end;
  // The loop goes on after EndDialog (or ends with the list when it is
  // missing). Set first, so that an error report that abandons a nested run
  // moves the current statement for good.
  state.current = block.end < list.size() ? block.end : list.size() - 1;
  DialogScope scope(installer);

  const std::string_view argument = state.Argument(1);
  bool multiple = EqualsNoCase(FirstWord(argument), "Multiple");
  if (!multiple) {
    // "Multiple" may follow other options (but is not a word of the title).
    std::string options(argument);
    TakeHeader(options);
    for (const std::string& word : ParseOptionList(options, true, true).words) multiple |= EqualsNoCase(word, "Multiple");
  }
  if (multiple) {
    RunFormDialog(installer, argument, block);
  } else {
    RunSimpleDialog(installer, argument, block);
  }
}

void RegisterDialogStatements(StatementTable& table) { table.Register(op::kDialog, DialogStatement); }

}  // namespace qm
