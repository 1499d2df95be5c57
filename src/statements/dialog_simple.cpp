// The simple form of Dialog: the block's lines, then a wait or an input box
// for one variable, chosen by the first word of the argument.
#include <algorithm>
#include <cstdlib>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "script/argument_forms.h"
#include "statements/dialog_statement.h"
#include "statements/dialog_statement_internal.h"
#include "tui/dialog_form.h"
#include "tui/input_box.h"
#include "values/assignment.h"
#include "values/full_path.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// Reads the Dialog line into one mode and its options, gathers the text of the block, and then
// shows a box or asks for one value. The first word picks the mode; the remaining words adjust it.
// The width has to be known before the lines are gathered, because they are broken to it.
// SimpleDialog then runs the mode, and its questions for a directory, text or number share one
// loop that repeats until the input is valid or Esc is pressed. Accepted values go to a variable
// or straight into the installer's own settings.
constexpr int kDirectoryFieldLength = 63;
constexpr int kStringFieldLength = 25;
constexpr int kNumberFieldLength = 9;
constexpr int kMinimumWidth = 20;
constexpr int kMinimumHeight = 5;
constexpr int kMaximumHeight = 25;
constexpr std::size_t kPathLimit = 79;

// A dialog has exactly one mode. Under kVariable the kind of the variable makes a further choice,
// in AskVariable.
enum class SimpleMode : std::uint8_t {
  kTimed,
  kPressAKey,
  kScrolling,
  kInstallationDirectory,  // [InstallationDirectory] and [WorkingDirectory]
  kBootDrive,
  kInstallFromDrive,
  kVariable,
};

// The defaults describe a centred box that waits for a key. The variable's name is filled in for
// kVariable alone, and the style is kept as text and handed on unconverted.
struct SimpleOptions {
  SimpleMode mode = SimpleMode::kPressAKey;
  std::uint32_t milliseconds = 0;
  std::string variable;
  std::string style = "NONE";
  bool upperCase = false;
  bool passwordMode = false;
  int maxWidth = 0;   // 0: the width the borders leave
  int maxHeight = 0;  // 0: as many rows as fit
  int row = kCentred;
  int column = kCentred;
  int length = 0;     // 0: the mode's own length
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One or two digits.
std::optional<int> SmallFigure(std::string_view text) {
  // The limit of two digits applies after trimming: " 40 " gives 40, while "100" and "040" give
  // nothing.
  text = TrimBlanksAndTabs(text);
  if (text.empty() || text.size() > 2 || !AllDigits(text)) return std::nullopt;
  return std::atoi(std::string(text).c_str());
}

// "MaxXY(" width "," height ")": 0 when well formed, else error 13.
int ReadMaxXY(std::string_view word, int bordersShown, SimpleOptions& options) {
  // A search that starts at npos finds nothing, so a missing parenthesis or comma carries through
  // to the one test below.
  const std::size_t open = word.find('(');
  const std::size_t comma = word.find(',', open);
  const std::size_t close = word.find(')', comma == std::string_view::npos ? open : comma);
  if (open == std::string_view::npos || comma == std::string_view::npos || close == std::string_view::npos) {
    return dialog_error::kBadSize;
  }
  std::optional<int> width = SmallFigure(word.substr(open + 1, comma - open - 1));
  std::optional<int> height = SmallFigure(word.substr(comma + 1, close - comma - 1));
  if (!width || !height) return dialog_error::kBadSize;
  // Figures out of range are moved to the nearest bound, not refused. With one border shown the
  // widest is 77, so "MaxXY(10,40)" becomes a width of 20 and a height of 25.
  options.maxWidth = std::clamp(*width, kMinimumWidth, 79 - 2 * bordersShown);
  options.maxHeight = std::clamp(*height, kMinimumHeight, kMaximumHeight);
  return 0;
}

// The mode of the first word, or nothing when the word is an option.
bool ReadMode(Installer& installer, std::string_view word, SimpleOptions& options) {
  // Tested before the variables, so a first word of digits is always a time in milliseconds, even
  // if a variable had such a name.
  if (AllDigits(word)) {
    options.mode = SimpleMode::kTimed;
    // At most a day; longer digit runs are a day too.
    constexpr long long kDay = 86'400'000;
    // A day has eight digits in milliseconds, so a longer run is not converted at all: "99999999"
    // is cut to 86400000 by the minimum, and "000000500" counts as a day because of its nine
    // digits.
    const long long value = word.size() > 8 ? kDay : std::atoll(std::string(word).c_str());
    options.milliseconds = static_cast<std::uint32_t>(std::min(value, kDay));
    return true;
  }
  struct Named {
    std::string_view word;
    SimpleMode mode;
  };
  static constexpr Named kModes[] = {
      {"PressAKey", SimpleMode::kPressAKey},
      {"Scrolling", SimpleMode::kScrolling},
      {"[InstallationDirectory]", SimpleMode::kInstallationDirectory},
      {"[WorkingDirectory]", SimpleMode::kInstallationDirectory},
      {"[BootDrive]", SimpleMode::kBootDrive},
      {"[InstallFromDrive]", SimpleMode::kInstallFromDrive},
  };
  for (const Named& named : kModes) {
    if (EqualsNoCase(word, named.word)) {
      options.mode = named.mode;
      return true;
    }
  }
  // Comes last, so the fixed words above win over variables of the same name. Names of variables
  // that are not scalar are not accepted as a mode.
  if (!word.empty() && IsScalar(installer.variables.FindVariable(word))) {
    options.mode = SimpleMode::kVariable;
    options.variable = std::string(word);
    return true;
  }
  return false;
}

// The options of the Dialog line; false after a reported error.
bool ReadOptions(Installer& installer, std::string text, SimpleOptions& options, std::optional<std::string>& title) {
  const int line = installer.ReportLine();
  // Cuts the title out of the text before it is split into words; otherwise a word such as
  // UpperCase inside the title would be read as an option.
  HeaderResult header = TakeHeader(text);
  if (header.errorCode != 0) {
    ReportDialogError(installer, header.errorCode, line);
    return false;
  }
  title = std::move(header.title);
  std::optional<OptionList> words = installer.interpreter.ParseOptions(text, false, true);
  if (!words) return false;
  std::size_t first = 0;
  // When the first word is no mode it is read again as an option and the mode stays kPressAKey.
  // Hence "30 UpperCase" waits 30 milliseconds, but in "UpperCase 30" the 30 is a field length.
  if (!words->empty() && ReadMode(installer, words->front(), options)) first = 1;
  const int borders = installer.ui.screen.Settings().BordersShown();
  for (std::size_t i = first; i < words->size(); ++i) {
    const std::string& word = (*words)[i];
    int error = 0;
    if (!word.empty() && ColourPairLength(word) == word.size()) {
      options.style = word;
    } else if (EqualsNoCase(word, "UpperCase")) {
      options.upperCase = true;
    } else if (EqualsNoCase(word, "PasswordMode")) {
      options.passwordMode = true;
    } else if (StartsWithNoCase(word, "MaxXY(")) {
      error = ReadMaxXY(word, borders, options);
    } else if (StartsWithNoCase(word, "@xy(")) {
      const PositionResult position = ParsePosition(word, installer.interpreterState.positionWordsEnabled);
      error = position.errorCode;
      options.column = WindowColumn(installer, position.x);
      options.row = WindowRow(position.y);
    } else if (AllDigits(word)) {
      // Six digits at most are converted, and a longer word is an error whatever its value, so
      // "0000025" is refused. A length of 0 has the same effect in LengthOr as none given.
      const long long length = std::atoll(word.substr(0, 6).c_str());
      if (length > kSimpleFieldLimit || word.size() > 6) error = dialog_error::kFieldTooLong;
      else options.length = static_cast<int>(length);
    }
    // Other words are not options of the simple form and are passed over.
    if (error != 0) {
      ReportDialogError(installer, error, line);
      return false;
    }
  }
  return true;
}

// The block's lines, expanded and broken to the width; nullopt after a
// reported error.
std::optional<std::vector<std::string>> CollectLines(Installer& installer, const DialogBlock& block, int width) {
  std::vector<std::string> lines;
  const StatementList& list = *installer.interpreterState.list;
  // An empty text is kept as one blank row without going through the wrapping. Pieces beyond
  // kSimpleLineLimit are dropped without an error.
  auto add = [&lines, width](const std::string& text) {
    if (text.empty()) {
      lines.emplace_back();
      return;
    }
    for (std::string& piece : WrapMessageLine(text, width)) {
      if (lines.size() < kSimpleLineLimit) lines.push_back(std::move(piece));
    }
  };
  for (std::size_t i = block.first; i < block.end && lines.size() < kSimpleLineLimit; ++i) {
    const ScriptLine& statement = list[i];
    std::string text(statement.text ? WithoutQuotes(*statement.text) : std::string_view());
    // Looked up before expansion: a line that is just the name of a text array is replaced by its
    // elements, counted from 1. They are wrapped like other lines but not expanded.
    const int slot = installer.variables.FindTextArray(text);
    if (!text.empty() && slot >= 0) {
      const TextArray& array = installer.variables.ArrayAt(slot);
      for (std::size_t n = 1; n <= array.Length(); ++n) add(TextArrayElementText(array, n));
      continue;
    }
    // Expansion precedes wrapping because the width applies to the text as shown, not to the names
    // in the script.
    if (!ExpandDialogText(installer, text, statement.line + 1)) return std::nullopt;
    add(text);
  }
  return lines;
}

// Owns its lines but only refers to the options, which RunSimpleDialog keeps alive until Run
// returns.
struct SimpleDialog {
  Installer& installer;
  const SimpleOptions& options;
  std::vector<std::string> lines;

  Prompts& P() { return installer.ui.prompts; }

  InputBoxRequest Request(int length, bool upperCase) const {
    InputBoxRequest request;
    request.row = options.row;
    request.column = options.column;
    request.style = options.style;
    request.lines = lines;
    request.length = length;
    // A mode can force upper case, as the directory questions do; the option can add it but not
    // take it away.
    request.upperCase = upperCase || options.upperCase;
    request.passwordMode = options.passwordMode;
    VariableStore& store = installer.variables;
    request.upper = [&store](char c) { return store.UpperCase(c); };
    return request;
  }

  void Complain(int message) {
    P().ShowPressKeyBox(kCentred, kCentred, "ATTN",
                        installer.catalog.GetMessageLines(message, MessageWidth(installer.ui.screen.Settings().BordersShown())));
  }

  // Asks until the text is valid; nullopt after Esc (or a window that failed).
  std::optional<std::string> Ask(std::string text, int length, bool upperCase, int message,
                                 bool (*valid)(std::string_view)) {
    // The request is built once, while the text is carried from round to round, so after a
    // complaint the box starts from the refused entry and not from the old value.
    const InputBoxRequest request = Request(length, upperCase);
    for (;;) {
      if (!InputBox(P(), request, text)) return std::nullopt;
      // Esc arrives as a text of one marker character. It must be recognised before the validity
      // test, which would complain and ask again, or without a test would let the marker be
      // stored.
      if (text.size() == 1 && text[0] == kEscapedInput) return std::nullopt;
      if (valid == nullptr || valid(text)) return text;
      Complain(message);
    }
  }

  void Store(const std::string& value) {
    installer.values.line = installer.ReportLine();
    SetVariableFromText(installer.values, options.variable, value);
  }

  int LengthOr(int standard) const { return options.length > 0 ? options.length : standard; }

  void Run() {
    Prompts& prompts = P();
    switch (options.mode) {
      case SimpleMode::kTimed:
        prompts.ShowTimedBox(options.row, options.column, options.style, lines, options.milliseconds);
        return;
      case SimpleMode::kPressAKey:
        prompts.ShowPressKeyBox(options.row, options.column, options.style, lines);
        return;
      case SimpleMode::kScrolling:
        // Set before the box is shown. The change lasts for this statement only, since DialogScope
        // restores the former value.
        if (options.maxHeight > 0) installer.ui.settings.maxScrollingLines = options.maxHeight;
        prompts.ShowScrollingBox(options.row, options.column, options.style, lines, options.length);
        return;
      case SimpleMode::kInstallationDirectory: {
        BuiltInValues& builtIns = installer.builtIns;
        std::optional<std::string> text = Ask(builtIns.installationDirectory, LengthOr(kDirectoryFieldLength), true,
                                              kFullPathMessage, [](std::string_view t) { return IsValidFullPath(t); });
        // After Esc both the directory and its drive stay unchanged. Past this point the text has
        // passed IsValidFullPath, so its first character is taken as the drive.
        if (!text) return;
        builtIns.installationDirectory = text->substr(0, std::min(text->size(), kPathLimit));
        builtIns.installationDrive = installer.variables.UpperCase((*text)[0]);
        return;
      }
      case SimpleMode::kBootDrive: {
        char& drive = installer.survey.profile.bootDrive;
        drive = InputDriveLetter(prompts, Request(1, true), drive, installer.survey.drives);
        return;
      }
      case SimpleMode::kInstallFromDrive: {
        ScriptSources& sources = installer.sources;
        const char letter = InputDriveLetter(prompts, Request(1, true), sources.installFromDrive, installer.survey.drives);
        // A new letter moves the source to the root of that drive: from A to B the directory
        // becomes "B:\". Confirming the same letter keeps the directory already set.
        if (letter != sources.installFromDrive) {
          sources.installFromDrive = letter;
          sources.installFromDirectory = std::string(1, letter) + ":\\";
        }
        return;
      }
      case SimpleMode::kVariable:
        AskVariable();
        return;
    }
  }

  void AskVariable() {
    VariableStore& store = installer.variables;
    const std::string current = store.GetVariableForEdit(options.variable).value_or(std::string());
    switch (store.FindVariable(options.variable)) {
      case VariableKind::kDirectory:
        if (std::optional<std::string> text = Ask(current, LengthOr(kDirectoryFieldLength), true, kFullPathMessage,
                                                  [](std::string_view t) { return IsValidFullPath(t); })) {
          Store(*text);
        }
        return;
      case VariableKind::kString:
        // Any text is accepted, so there is no test and the message number 0 is not used.
        if (std::optional<std::string> text = Ask(current, LengthOr(kStringFieldLength), false, 0, nullptr)) Store(*text);
        return;
      case VariableKind::kNumber:
        // The field is fixed at nine characters and a length option has no effect here. The
        // largest entry, 999999999, fits a 32-bit number.
        if (std::optional<std::string> text = Ask(current, kNumberFieldLength, false, kInvalidNumberMessage,
                                                  [](std::string_view t) { return IsDialogNumber(t); })) {
          Store(*text);
        }
        return;
      case VariableKind::kYesOrNo: {
        // Esc answers No, an ordinary answer a script tests for, and ESCAPED
        // tells it was Esc; otherwise ESCAPED keeps what it was.
        bool& escaped = P().Settings().escaped;
        // Cleared first so that afterwards it speaks of this question alone. If it was set before
        // and the user answers Yes, it is set again; if it was clear and the user presses Esc, it
        // stays set.
        const bool escapedBefore = escaped;
        escaped = false;
        const bool yes = P().AskYesNo(options.row, options.column, options.style, lines);
        if (!escaped) escaped = escapedBefore;
        // Runs after Esc as well and stores the No letter, whereas for the other kinds Esc leaves
        // the variable untouched.
        Store(std::string(1, yes ? store.YesLetter() : store.NoLetter()));
        return;
      }
      default:
        return;
    }
  }
};

}  // namespace

void RunSimpleDialog(Installer& installer, std::string_view argument, const DialogBlock& block) {
  SimpleOptions options;
  std::optional<std::string> title;
  if (!ReadOptions(installer, std::string(argument), options, title)) return;
  // A width from MaxXY replaces the one derived from the borders, and it affects only how the
  // lines are broken.
  const int width = options.maxWidth > 0 ? options.maxWidth : MessageWidth(installer.ui.screen.Settings().BordersShown());
  std::optional<std::vector<std::string>> lines = CollectLines(installer, block, width);
  if (!lines) return;
  // Left until the options and lines have been read without error; an empty title sets nothing.
  if (title && !title->empty()) installer.ui.windows.SetPendingTitle(*title);
  SimpleDialog dialog{installer, options, std::move(*lines)};
  dialog.Run();
}

}  // namespace qm
