// The form of Dialog with Multiple: its options, its text lines and
// controls read from the block, the values from the variables, the form run
// and the values stored back.
#include <algorithm>
#include <cstdlib>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "script/argument_forms.h"
#include "statements/dialog_statement.h"
#include "statements/dialog_statement_internal.h"
#include "tui/attributes.h"
#include "tui/dialog_form.h"
#include "values/assignment.h"
#include "values/full_path.h"

namespace qm {
namespace {

// Reads the options of the Dialog line, then turns each line of the block into either a row of
// text or a control, and runs the result as one form. The options come first because the controls
// take their upper-case default from them. Variables supply the starting values and settle the
// final kind of an input field, and the check on synchronised fields relies on those kinds. The
// first error is reported and ends the statement before a form is shown. While the form runs, its
// store hook writes the values back.
constexpr std::string_view kInstallationDirectoryName = "[InstallationDirectory]";
constexpr std::size_t kPathLimit = 79;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The colour pair must cover the whole word, so a word that merely begins like one is left for the
// other tests. The empty word is ruled out first, because a matched length of zero would equal its
// size.
bool IsAttributeWord(std::string_view word) { return !word.empty() && ColourPairLength(word) == word.size(); }

// When the text does not convert, ReadFormOptions keeps the attribute it had, while ReadControl
// leaves the control with no attribute of its own.
std::optional<std::uint16_t> AttributeOfWord(Installer& installer, std::string_view word) {
  const AttributeResult result = AttributeFromText(word, installer.ui.screen.Settings().kind);
  if (!result.Ok()) return std::nullopt;
  return result.attribute;
}

// "@xy(" column "," row ")" of a control: the column may also be LEFT or
// RIGHT; 0 or the error code.
int ReadControlPosition(std::string_view word, DialogControl& control) {
  // Works on a copy because LEFT or RIGHT is replaced by a number before ParsePosition sees the
  // text. "@xy(LEFT,5)" sets the placement to kLeft and is parsed as "@xy(1,5)", which gives row
  // 5; the 1 is a filler and does not reach control.column.
  std::string text(word);
  const std::size_t open = text.find('(');
  const std::size_t comma = text.find(',');
  if (open != std::string::npos && comma != std::string::npos && comma > open) {
    const std::string_view x = TrimBlanksAndTabs(std::string_view(text).substr(open + 1, comma - open - 1));
    if (EqualsNoCase(x, "LEFT") || EqualsNoCase(x, "RIGHT")) {
      control.placement = EqualsNoCase(x, "LEFT") ? ControlPlacement::kLeft : ControlPlacement::kRight;
      text.replace(open + 1, comma - open - 1, "1");
    }
  }
  const PositionResult position = ParsePosition(text, true);
  if (position.errorCode != 0) return position.errorCode;
  // A control cannot be placed relative to the cursor, so WHERENOW in either coordinate is an
  // error here, although the window position of the form accepts it.
  if (position.x == kPositionWhereNow || position.y == kPositionWhereNow) return dialog_error::kBadSize;
  if (position.x == kPositionCentre) control.placement = ControlPlacement::kCentre;
  if (control.placement == ControlPlacement::kAt) control.column = position.x;
  control.row = position.y;
  return 0;
}

// Row and column hold window coordinates as WindowRow and WindowColumn return them, not the raw
// numbers of ParsePosition. A missing title and an empty one have the same effect in
// RunFormDialog.
struct FormOptions {
  std::uint16_t attribute = 0;
  int row = kCentred;
  int column = kCentred;
  std::optional<std::string> title;
  bool upperCase = false;
  bool synchronize = false;
  bool insertMode = true;
};

// 0 or the error code.
int ReadFormOptions(Installer& installer, const OptionList& words, FormOptions& options) {
  // Set before the loop so that a colour word can replace it; with several colour words the last
  // one that converts wins.
  options.attribute = installer.ui.screen.Settings().popupAttribute;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Skipped at any place, since DialogStatement also chooses this form when the word follows
    // other options.
    if (EqualsNoCase(word, "Multiple")) continue;
    if (IsAttributeWord(word)) {
      if (std::optional<std::uint16_t> attribute = AttributeOfWord(installer, word)) options.attribute = *attribute;
    } else if (StartsWithNoCase(word, "@xy(")) {
      const PositionResult position = ParsePosition(word, installer.interpreterState.positionWordsEnabled);
      if (position.errorCode != 0) return position.errorCode;
      options.column = WindowColumn(installer, position.x);
      options.row = WindowRow(position.y);
    } else if (EqualsNoCase(word, "UseHeader")) {
      // The title is the word after UseHeader. Advancing i consumes it here, so a title such as
      // "Insert" is not taken for an option in the next round. BlankString stands for an empty
      // title.
      if (i + 1 >= words.size()) return dialog_error::kHeaderWithoutQuote;
      std::string title = words[++i];
      if (EqualsNoCase(TrimBlanksAndTabs(title), "BlankString")) title.clear();
      options.title = std::move(title);
    } else if (EqualsNoCase(word, "UpperCase")) {
      options.upperCase = true;
    } else if (EqualsNoCase(word, "SynchronizeInputs")) {
      options.synchronize = true;
    } else if (EqualsNoCase(word, "Insert")) {
      options.insertMode = true;
    } else if (EqualsNoCase(word, "OverStrike")) {
      options.insertMode = false;
    } else {
      // An unknown word ends the statement with an error, whereas the simple form passes over it.
      return dialog_error::kBadWord;
    }
  }
  return 0;
}

std::optional<ControlKind> ControlWord(std::string_view word) {
  if (EqualsNoCase(word, "InputVariable")) return ControlKind::kString;
  if (EqualsNoCase(word, "CheckBox")) return ControlKind::kCheckBox;
  if (EqualsNoCase(word, "PushButton")) return ControlKind::kPushButton;
  if (EqualsNoCase(word, "WriteText")) return ControlKind::kWriteText;
  return std::nullopt;
}

// Holds references to the installer and the options, so both must outlive it. After Read returns
// false the request is only partly filled and must not be run.
struct FormReader {
  Installer& installer;
  const FormOptions& options;
  FormRequest request;

  // One control line; 0 or the error code (reported == true: already reported).
  int ReadControl(ControlKind kind, std::string_view rest, int line, bool& reported) {
    // ParseOptions has reported its own failure, so the flag is raised and 0 returned; Read then
    // stops without reporting a second time.
    std::optional<OptionList> words = installer.interpreter.ParseOptions(rest, false, true);
    if (!words) {
      reported = true;
      return 0;
    }
    if (words->empty()) return dialog_error::kBadWord;
    DialogControl control;
    control.kind = kind;
    control.text = words->front();
    // For these two kinds the first word is a variable's name and is kept unexpanded for Bind and
    // StoreControl. For a button or fixed text it is the caption, expanded before it is measured
    // so that the length matches what is shown.
    const bool named = kind == ControlKind::kString || kind == ControlKind::kCheckBox;
    if (!named) {
      if (!ExpandDialogText(installer, control.text, line)) {
        reported = true;
        return 0;
      }
      control.length = static_cast<int>(control.text.size());
    }
    bool placed = false;
    bool measured = false;
    for (std::size_t i = 1; i < words->size(); ++i) {
      const std::string& word = (*words)[i];
      if (StartsWithNoCase(word, "@xy(")) {
        if (int error = ReadControlPosition(word, control); error != 0) return error;
        placed = true;
      } else if (IsAttributeWord(word)) {
        control.attribute = AttributeOfWord(installer, word);
      } else if (named && AllDigits(word)) {
        // More than three digits become a value just over the limit, so atol converts short runs
        // only. The test counts digits, not size: "0025" is refused although 25 might fit.
        const long length = word.size() > 3 ? kFieldLengthLimit + 1 : std::atol(word.c_str());
        if (length < 1 || length > kFieldLengthLimit) return dialog_error::kBadWord;
        control.length = static_cast<int>(length);
        measured = true;
      } else if (named && EqualsNoCase(word, "UpperCase")) {
        control.upperCase = true;
      } else if (named && EqualsNoCase(word, "Locked")) {
        control.locked = true;
      } else if (kind == ControlKind::kPushButton && EqualsNoCase(word, "Shadow")) {
        control.shadow = true;
      } else {
        return dialog_error::kBadWord;
      }
    }
    // Buttons and fixed texts may leave out their position; controls with a variable may not. Bind
    // comes after the options because it can override them: a check box on an ordinary variable
    // given length 5 ends with length 1.
    if (named) {
      // A check box holds one mark: its length may be left out.
      if (!placed || (!measured && kind != ControlKind::kCheckBox)) return dialog_error::kBadWord;
      control.upperCase = control.upperCase || options.upperCase;
      if (int error = Bind(control); error != 0) return error;
    }
    request.controls.push_back(std::move(control));
    return 0;
  }

  // Kind and value from the variable.
  int Bind(DialogControl& control) {
    // The built-in directory is kept outside the variable store, so it is recognised before the
    // lookup, which would otherwise decide whether the name is known.
    if (EqualsNoCase(control.text, kInstallationDirectoryName)) {
      if (control.kind != ControlKind::kCheckBox) control.kind = ControlKind::kDirectory;
      control.value = installer.builtIns.installationDirectory;
      return 0;
    }
    const VariableKind kind = installer.variables.FindVariable(control.text);
    if (!IsScalar(kind)) return dialog_error::kUnknownVariable;
    control.value = installer.variables.GetVariableForEdit(control.text).value_or(std::string());
    if (control.kind == ControlKind::kCheckBox) {
      control.length = 1;
      return 0;
    }
    // InputVariable starts as kString and takes its real kind here. StoreControl depends on this:
    // its number and directory checks look at the control's kind, not at the variable.
    switch (kind) {
      case VariableKind::kNumber: control.kind = ControlKind::kNumber; break;
      case VariableKind::kDirectory: control.kind = ControlKind::kDirectory; break;
      case VariableKind::kYesOrNo:
        control.kind = ControlKind::kYesOrNo;
        control.length = 1;
        break;
      default: control.kind = ControlKind::kString; break;
    }
    return 0;
  }

  // false after a reported error.
  bool Read(const DialogBlock& block) {
    // DialogStatement has checked that the list exists. The block is half open: end is the index
    // of EndDialog, or the size of the list when there is none.
    const StatementList& list = *installer.interpreterState.list;
    for (std::size_t i = block.first; i < block.end; ++i) {
      const ScriptLine& statement = list[i];
      const int line = statement.line + 1;
      const std::string_view text = statement.text ? TrimBlanksAndTabs(*statement.text) : std::string_view();
      std::size_t wordEnd = 0;
      while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\t') ++wordEnd;
      // The whole first word must match, and quotes count as part of it. A line that starts with a
      // quote, such as "CheckBox here" in quotes, therefore stays text.
      if (std::optional<ControlKind> kind = ControlWord(text.substr(0, wordEnd))) {
        bool reported = false;
        const int error = ReadControl(*kind, text.substr(wordEnd), line, reported);
        if (reported) return false;
        if (error != 0) {
          ReportDialogError(installer, error, line);
          return false;
        }
        continue;
      }
      std::string shown(WithoutQuotes(text));
      if (!ExpandDialogText(installer, shown, line)) return false;
      // Too many text lines are an error here, not cut off as in the simple form. Controls do not
      // count towards this limit.
      if (request.lines.size() >= kFormTextLineLimit) {
        ReportDialogError(installer, dialog_error::kTooManyTextLines, line);
        return false;
      }
      request.lines.push_back(std::move(shown));
    }
    return true;
  }

  // SynchronizeInputs with a Directory field allows only Directory fields,
  // push buttons and check boxes (fixed texts hold nothing to synchronise).
  bool SynchronisationAllowed() const {
    // Must run after Read, since the kinds are those Bind settled. A String and a Number field
    // together pass; add a Directory field and the same form is refused.
    if (!options.synchronize) return true;
    const auto& controls = request.controls;
    const bool directory = std::any_of(controls.begin(), controls.end(),
                                       [](const DialogControl& c) { return c.kind == ControlKind::kDirectory; });
    if (!directory) return true;
    return std::all_of(controls.begin(), controls.end(), [](const DialogControl& c) {
      return c.kind == ControlKind::kDirectory || c.kind == ControlKind::kPushButton ||
             c.kind == ControlKind::kCheckBox || c.kind == ControlKind::kWriteText;
    });
  }
};

void StoreControl(Installer& installer, const DialogControl& control) {
  const std::string value = StoredValue(control);
  if (EqualsNoCase(control.text, kInstallationDirectoryName) && control.kind == ControlKind::kDirectory) {
    BuiltInValues& builtIns = installer.builtIns;
    builtIns.installationDirectory = value.substr(0, std::min(value.size(), kPathLimit));
    // The drive follows a valid path only. For any other text the directory is still stored, but
    // the drive letter stays as it was.
    if (IsValidFullPath(builtIns.installationDirectory)) {
      builtIns.installationDrive = installer.variables.UpperCase(builtIns.installationDirectory[0]);
    }
    return;
  }
  // A form left with Esc stores its fields as they were edited; a value its
  // variable cannot take is not stored (the report would end the run).
  if (control.kind == ControlKind::kNumber && !IsDialogNumber(value)) return;
  if (control.kind == ControlKind::kDirectory && installer.variables.DirectoryAssignmentChecking() &&
      !PassesDirectoryCheck(value)) {
    return;
  }
  // Set before the assignment so that an error found there is reported at the line of this
  // statement.
  installer.values.line = installer.ReportLine();
  SetVariableFromText(installer.values, control.text, value);
}

}  // namespace

void RunFormDialog(Installer& installer, std::string_view argument, const DialogBlock& block) {
  const int line = installer.ReportLine();
  std::optional<OptionList> words = installer.interpreter.ParseOptions(argument, false, true);
  if (!words) return;
  FormOptions options;
  if (int error = ReadFormOptions(installer, *words, options); error != 0) {
    ReportDialogError(installer, error, line);
    return;
  }
  FormReader reader{installer, options, {}};
  if (!reader.Read(block)) return;
  // The mix concerns the form as a whole, so it is reported at the line of the Dialog statement
  // and not at that of a control.
  if (!reader.SynchronisationAllowed()) {
    ReportDialogError(installer, dialog_error::kSynchronizeMix, line);
    return;
  }
  FormRequest& request = reader.request;
  request.row = options.row;
  request.column = options.column;
  request.attribute = options.attribute;
  request.synchronize = options.synchronize;
  request.insertMode = options.insertMode;
  // The block blinks only where waiting can poll for typed keys.
  request.blinkWhileWaiting = installer.machine.KeysArriveLive();
  // Set once nothing can fail before the form runs. DialogScope clears the pending title when the
  // statement ends.
  if (options.title && !options.title->empty()) installer.ui.windows.SetPendingTitle(*options.title);

  FormHooks hooks;
  // The hooks refer to the installer and its variable store without owning them, and are local to
  // this call.
  hooks.beep = [&installer] { DialogBeep(installer); };
  VariableStore& store = installer.variables;
  hooks.upper = [&store](char c) { return store.UpperCase(c); };
  hooks.store = [&installer](const DialogControl& control) { StoreControl(installer, control); };
  const FormResult result = RunForm(installer.ui.prompts, request, hooks);
  // Any other way out of the form leaves the number of the previously chosen button in place.
  if (result.how == FormStep::kButtonChosen) installer.systemValues.runState.dialog.activeButton = result.button;
}

}  // namespace qm
