/*
 * Runs one line of a Modify block against a LineList: the first word picks an Editor method, which
 * expands the rest, parses it and edits the lines from sectionStart on. The list is the only state
 * that lasts from one line to the next, so a section chosen by InSection governs the subcommands
 * after it. Errors are returned before the list is touched, so a subcommand that fails leaves it
 * as it was. PATH edits share IsPathLine, which decides what counts as a PATH line.
 */
#include "sysfiles/line_edits.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ascii_text.h"
#include "values/value_text.h"

namespace qm {
namespace {

// Words past this count are dropped without an error.
constexpr std::size_t kWordLimit = 100;

EditResult Error(int code) { return EditResult{code, false}; }
EditResult Ok() { return EditResult{}; }
EditResult ExpansionFailed() { return EditResult{0, true}; }

// Shortens each run of c to a single one and leaves other characters alone: "A;;B;;;C" with ';'
// gives "A;B;C".
std::string Reduced(std::string_view text, char c) {
  std::string out;
  for (char ch : text) {
    if (ch == c && !out.empty() && out.back() == c) continue;
    out += ch;
  }
  return out;
}

// Removes a trailing " At Beginning" or " At End"; nullopt when neither ends the text.
std::optional<bool> TakePlacement(std::string& text) {
  // The blank in front lets a text that is nothing but "At End" match " At End". What is left
  // after the cut keeps that blank.
  text = " " + std::string(TrimBlanksAndTabs(text));
  for (const auto& [word, beginning] : {std::pair{std::string_view(" At Beginning"), true},
                                        std::pair{std::string_view(" At End"), false}}) {
    if (EndsWithNoCase(text, word)) {
      text.resize(text.size() - word.size());
      return beginning;
    }
  }
  return std::nullopt;
}

// The words of "(a, b, c)": upper case, quotes removed, empty ones dropped.
std::vector<std::string> ListWords(std::string_view list) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // The loop runs one step past the last character so that a word without a closing delimiter is
  // still taken. In "(A,B)" the "(" closes an empty word, which is dropped, then "," closes A and
  // ")" closes B.
  for (std::size_t at = 0; at <= list.size() && words.size() < kWordLimit; ++at) {
    if (at < list.size() && list[at] != '(' && list[at] != ',' && list[at] != ')') continue;
    const std::string word = AsciiUpperCopy(WithoutQuotes(list.substr(start, at - start)));
    if (!word.empty()) words.push_back(word);
    start = at + 1;
  }
  return words;
}

// One BUFFERS or FILES line's number and what follows it, from the
// normalised, upper-cased text; nullopt for another line.
struct SettingLine {
  int number = 0;
  std::string rest;  // after the number, blanks removed
};
// Reads "buffers = 20,8" with the name BUFFERS as number 20 and rest ",8". The name must start the
// line and "=" must follow it directly or after one blank, so a line that begins with REM is not a
// setting. A line without digits gives number 0, which is below any minimum.
std::optional<SettingLine> ReadSettingLine(std::string_view text, std::string_view name) {
  const std::string normal = AsciiUpperCopy(NormaliseWhiteSpace(text));
  const std::string eq = std::string(name) + "=";
  const std::string spaced = std::string(name) + " =";
  std::size_t at;
  if (normal.starts_with(eq)) {
    at = eq.size();
  } else if (normal.starts_with(spaced)) {
    at = spaced.size();
  } else {
    return std::nullopt;
  }
  at = SkipBlanksAndTabs(normal, at);
  SettingLine line;
  // The bound stops the number at six digits, well inside an int; further digits end up in rest.
  while (at < normal.size() && IsDigit(normal[at]) && line.number < 100000) {
    line.number = line.number * 10 + (normal[at] - '0');
    ++at;
  }
  for (; at < normal.size(); ++at) {
    if (normal[at] != ' ') line.rest += normal[at];
  }
  return line;
}

// The minimum of SetBuffersToAtLeast (two digits, a third gives 99) or
// SetFilesToAtLeast (three digits, a fourth gives 255).
std::optional<int> ReadMinimum(std::string_view argument, std::size_t digits, int overflow) {
  const std::string_view text = TrimBlanksAndTabs(argument);
  if (text.empty() || !IsDigit(text[0])) return std::nullopt;
  // A second character that is not a digit is refused, but a later one just ends the number: "8x"
  // fails, while "30x" gives 30.
  if (text.size() > 1 && !IsDigit(text[1])) return std::nullopt;
  int value = 0;
  std::size_t i = 0;
  for (; i < text.size() && i < digits && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  // With two digits allowed, "100" is read as 10 and the digit left over turns it into 99.
  if (i < text.size() && IsDigit(text[i])) value = overflow;
  return value;
}

// One subcommand per public method. It holds references to the list and the context, so it must
// not outlive them; RunSubcommand builds one for each line.
class Editor {
 public:
  Editor(LineList& list, const EditContext& context) : list_(list), c_(context) {}

  // Without an expander the text stands as it is and counts as expanded.
  bool Expand(std::string& text) const { return !c_.expand || c_.expand(text); }

  // Replaces each line that holds the words by the new line; a line is inserted only when none
  // matched. The argument reads: (words) "new line" [At Beginning or At End [IncludeDisabled]].
  EditResult AddOrChangeLineWith(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    const std::size_t open = argument.find('(');
    const std::size_t close = argument.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return Error(edit_error::kMalformed);
    // The opening quote is sought after the ")", so quotes around the listed words do not count.
    // The closing one is the last in the argument, so the new line may hold quotes itself.
    const std::size_t first = argument.find('"', close);
    const std::size_t last = argument.rfind('"');
    if (first == std::string::npos || last <= first) return Error(edit_error::kMalformed);
    const std::string newLine = argument.substr(first + 1, last - first - 1);
    std::string tail(TrimBlanksAndTabs(std::string_view(argument).substr(last + 1)));
    bool include = c_.includeDisabled;
    bool placementNeeded = false;
    constexpr std::string_view kInclude = "IncludeDisabled";
    // IncludeDisabled is taken off first because it stands after the placement, and TakePlacement
    // looks at the end of the text. Here it is valid only together with a placement: on its own it
    // leaves an empty tail and gives kMalformed.
    if (EqualsNoCase(tail, kInclude) || EndsWithNoCase(tail, " IncludeDisabled")) {
      include = true;
      placementNeeded = true;
      tail.resize(tail.size() - kInclude.size());
    }
    const std::optional<bool> placement = TakePlacement(tail);
    if (placementNeeded && !placement) return Error(edit_error::kMalformed);
    // No placement means the end.
    const bool atBeginning = placement.value_or(false);
    const std::vector<std::string> words = ListWords(std::string_view(argument).substr(open, close - open + 1));
    if (words.empty()) return Error(edit_error::kMalformed);

    bool replaced = false;
    // Taken once for both loops: replacing texts does not move lines, and the second loop is
    // reached only when nothing was replaced.
    const std::size_t end = list_.SectionEnd();
    for (std::size_t i = list_.sectionStart; i < end; ++i) {
      const EditLine& line = list_.lines[i];
      if (line.placeholder) continue;
      const std::string upper = AsciiUpperCopy(SkipBlanksAndTabs(line.text));
      // Unless disabled lines are included, the first word must begin the line, so "REM DEVICE=X"
      // does not match DEVICE. The remaining words may stand anywhere and in any order.
      if (!include && !upper.starts_with(words[0])) continue;
      bool all = true;
      for (const std::string& word : words) all = all && upper.find(word) != std::string::npos;
      if (!all) continue;
      list_.SetText(i, newLine);
      replaced = true;
    }
    if (replaced) return Ok();
    if (atBeginning) {
      // Insert leaves sectionStart alone for a line put exactly there, so the new line becomes the
      // first of the section.
      list_.Insert(list_.sectionStart, newLine);
      return Ok();
    }
    // Ends up just past the last line with text, so blank lines at the end of the section stay
    // below the new line. With the lines "A", "B" and "" after is 2; a section without text takes
    // the line at its start.
    std::size_t after = list_.sectionStart;
    for (std::size_t i = list_.sectionStart; i < end; ++i) {
      if (!list_.lines[i].placeholder && !TrimWhiteSpace(list_.lines[i].text).empty()) after = i + 1;
    }
    list_.Insert(after, newLine);
    return Ok();
  }

  // Adds the directory to one PATH line at most, or makes a new PATH line when the section has
  // none. The placement is required here, unlike in AddOrChangeLineWith.
  EditResult AddPathComponent(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    std::string text = argument;
    const std::optional<bool> atBeginning = TakePlacement(text);
    if (!atBeginning) return Error(edit_error::kMalformed);
    const std::size_t at = FindNoCase(argument, " at");
    // The directory is brought to a plain form before it is compared: ";C:\\DOS;" becomes
    // "C:\DOS". Separators left at its ends would defeat the test in Holds and put empty entries
    // into the PATH.
    std::string directory = Reduced(Reduced(std::string_view(argument).substr(0, at), '\\'), ';');
    std::size_t lead = 0;
    while (lead < directory.size() && (directory[lead] == ';' || IsBlankOrTab(directory[lead]))) ++lead;
    directory = std::string(TrimBlanksAndTabs(std::string_view(directory).substr(lead)));
    while (!directory.empty() && directory.back() == ';') directory.pop_back();
    if (directory.empty()) return Error(edit_error::kMalformed);

    const std::size_t end = list_.SectionEnd();
    bool anyPathLine = false;
    // Goes backwards, so the last PATH line without the directory is the one changed. The index is
    // tested before it is lowered, which keeps the unsigned value from wrapping when the section
    // starts at 0.
    for (std::size_t i = end; i-- > list_.sectionStart;) {
      const EditLine& line = list_.lines[i];
      if (line.placeholder || !IsPathLine(line.text, c_.configSys)) continue;
      anyPathLine = true;
      if (Holds(line.text, directory)) continue;
      std::string changed = *atBeginning ? WithFirst(line.text, directory)
                                         : std::string(TrimWhiteSpace(line.text)) + ";" + directory;
      // A line that already ended in ";" would now have two in a row; they become one.
      list_.SetText(i, Reduced(changed, ';'));
      if (TooLong(list_.lines[i].text)) list_.Insert(i + 1, std::string(kPathWarningLine));
      return Ok();
    }
    // There are PATH lines and they hold the directory already, so nothing is changed.
    if (anyPathLine) return Ok();
    // A new PATH line replaces the inherited PATH when it runs, so it has to carry that value
    // along. With "C:\DOS" inherited and "C:\APP" added the line is "PATH=C:\DOS;C:\APP"; with
    // nothing inherited it is "PATH=C:\APP".
    const std::string inherited = c_.pathVariable ? std::string(TrimWhiteSpace(c_.pathVariable())) : std::string();
    std::string line = Reduced("PATH=" + inherited + (inherited.empty() ? "" : ";") + directory, ';');
    if (TooLong(line)) list_.Insert(list_.lines.size(), std::string(kPathWarningLine));
    list_.Insert(list_.lines.size(), std::move(line));
    return Ok();
  }

  // Takes the directory out of the section's PATH lines. Not finding it is no error.
  EditResult DeletePathComponent(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    std::string directory;
    for (char c : ReduceBackslashes(NormaliseWhiteSpace(argument))) {
      if (c != ';') directory += c;
    }
    if (directory.empty()) return Error(edit_error::kMalformed);
    const std::size_t end = list_.SectionEnd();
    for (std::size_t i = list_.sectionStart; i < end; ++i) {
      const EditLine& line = list_.lines[i];
      if (line.placeholder || !IsPathLine(line.text, c_.configSys)) continue;
      const std::size_t at = FindNoCase(line.text, directory);
      if (at == std::string::npos) continue;
      std::string changed = line.text;
      changed.erase(at, directory.size());
      // The cut leaves two separators side by side: "PATH=C:\A;C:\B;C:\C" without "C:\B" is
      // "PATH=C:\A;;C:\C", which is reduced to one ";" between the two that stay.
      list_.SetText(i, Reduced(changed, ';'));
    }
    return Ok();
  }

  // Takes a position and the new line, whose enclosing quotes are optional. An empty text after
  // the position inserts a blank line.
  EditResult InsertAtLine(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    const std::string_view text = TrimBlanksAndTabs(argument);
    if (text.empty()) return Error(edit_error::kMalformed);
    const std::string_view word = FirstWord(text);
    const std::optional<std::size_t> n = Position(word);
    if (!n) return Error(edit_error::kMalformed);
    std::string newLine(WithoutEnclosingQuotes(SkipBlanksAndTabs(text.substr(word.size()))));
    const std::size_t end = list_.SectionEnd();
    // Positions count from 1 within the section, and 0 means the first line too: with sectionStart
    // 3, both 0 and 1 give index 3, and 2 gives 4. For kEnd the sum has no meaning, so the next
    // test looks at kEnd first.
    const std::size_t target = list_.sectionStart + (*n == 0 ? 0 : *n - 1);
    if (*n != kEnd && target < end) {
      list_.Insert(target, std::move(newLine));
    } else if (end == list_.lines.size() || end == list_.sectionStart) {
      list_.Insert(end, std::move(newLine));
    } else {
      list_.Insert(end - 1, std::move(newLine));
    }
    return Ok();
  }

  EditResult DeleteLine(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    const std::string_view text = TrimBlanksAndTabs(argument);
    if (text.empty()) return Error(edit_error::kMalformed);
    const std::optional<std::size_t> n = Position(FirstWord(text));
    if (!n) return Error(edit_error::kMalformed);
    if (*n == 0) return Error(edit_error::kDeleteLineZero);
    const std::size_t end = list_.SectionEnd();
    if (end == list_.sectionStart) return Ok();
    // kEnd is handled apart because adding to it would wrap around. The section is not empty here,
    // so end - 1 is valid.
    std::size_t target = *n == kEnd ? end - 1 : list_.sectionStart + *n - 1;
    // The header that ends the section stands just past its last line.
    if (target > end || target >= list_.lines.size()) return Ok();
    const EditLine& line = list_.lines[target];
    // With sectionStart 3 and the next header at index 6, position 4 lands on that header, and the
    // line at 5 is deleted in its place. Index 0 has no line before it, and lowering it would
    // wrap.
    if (line.placeholder || IsSectionHeader(line.text)) {
      if (target == 0) return Ok();
      --target;
    }
    list_.Erase(target);
    return Ok();
  }

  // Shared by BUFFERS and FILES. Settings below the minimum are raised, higher ones stay, and a
  // missing one is added.
  EditResult SetAtLeast(std::string argument, std::string_view name, std::size_t digits, int overflow, int low,
                        bool keepRest) {
    if (!Expand(argument)) return ExpansionFailed();
    std::optional<int> minimum = ReadMinimum(argument, digits, overflow);
    if (!minimum) return Error(edit_error::kBadNumber);
    // low is the floor and overflow also the ceiling: for FILES, 5 becomes 8, and 300, which still
    // fits three digits, becomes 255.
    int value = std::max(*minimum, low);
    value = std::min(value, overflow);
    bool found = false;
    const std::size_t end = list_.SectionEnd();
    for (std::size_t i = list_.sectionStart; i < end; ++i) {
      if (list_.lines[i].placeholder) continue;
      const std::optional<SettingLine> setting = ReadSettingLine(list_.lines[i].text, name);
      if (!setting) continue;
      // Set before the number is compared, so a setting that is already high enough also prevents
      // a second line.
      found = true;
      if (setting->number >= value) continue;
      // The line is rebuilt in a uniform form: with a minimum of 20, "buffers = 10,4" becomes
      // "BUFFERS=20,4". Without keepRest whatever followed the number is lost.
      list_.SetText(i, std::string(name) + "=" + std::to_string(value) + (keepRest ? setting->rest : ""));
    }
    if (found) return Ok();
    std::string line = std::string(name) + "=" + std::to_string(value);
    // Goes before the section's last line, or at the start of an empty section, where end - 1
    // would lie outside it.
    list_.Insert(end == list_.sectionStart ? end : end - 1, std::move(line));
    return Ok();
  }

  // Chooses the lines later subcommands work on. Empty brackets, as in "[ ]", go back to the whole
  // file.
  EditResult InSection(std::string argument) {
    if (!Expand(argument)) return ExpansionFailed();
    const std::size_t open = argument.find('[');
    const std::size_t close = argument.find(']', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return Error(edit_error::kSectionWithoutBrackets);
    // The name keeps its brackets, so the comparison below covers the closing one too: "[boot]"
    // does not match "[boot.description]".
    const std::string name = argument.substr(open, close - open + 1);
    if (TrimBlanksAndTabs(std::string_view(name).substr(1, name.size() - 2)).empty()) {
      list_.sectionActive = false;
      list_.sectionStart = 0;
      return Ok();
    }
    list_.sectionActive = true;
    // Searches the whole list, not the section chosen before; the first header with that name
    // wins.
    for (std::size_t i = 0; i < list_.lines.size(); ++i) {
      if (list_.lines[i].placeholder || !StartsWithNoCase(SkipBlanksAndTabs(list_.lines[i].text), name)) continue;
      // A header on the last line gets a placeholder after it so that sectionStart refers to an
      // existing line. It is pushed directly, not through Insert, so that choosing a section does
      // not count as a change.
      if (i + 1 == list_.lines.size()) list_.lines.push_back(EditLine{"", "", true});
      list_.sectionStart = i + 1;
      return Ok();
    }
    // A section not found is created at the end of the file. This goes through Insert and does
    // count as a change, even if no line is added to the section later.
    list_.Insert(list_.lines.size(), name);
    list_.lines.push_back(EditLine{"", "", true});
    list_.sectionStart = list_.lines.size() - 1;
    return Ok();
  }

  // Split at WITH before the expansion, unlike the other subcommands, so a WITH inside an expanded
  // value cannot move the split.
  EditResult Replace(std::string_view argument) {
    const std::size_t with = FindWith(argument);
    if (with == std::string_view::npos) return Error(edit_error::kMalformed);
    std::string old(WithoutEnclosingQuotes(TrimBlanksAndTabs(argument.substr(0, with))));
    std::string replacement(WithoutEnclosingQuotes(SkipBlanksAndTabs(argument.substr(with + 4))));
    if (!Expand(old) || !Expand(replacement)) return ExpansionFailed();
    // Tested after the expansion, which may leave nothing; an empty text would be found in any
    // line.
    if (old.empty()) return Error(edit_error::kMalformed);
    for (std::size_t i = list_.sectionStart; i < list_.lines.size(); ++i) {
      if (list_.lines[i].placeholder) continue;
      // One replacement per line, the first match without regard to case. The result is not
      // searched again, so a replacement may contain the old text.
      const std::size_t at = FindNoCase(list_.lines[i].text, old);
      if (at == std::string::npos) continue;
      std::string changed = list_.lines[i].text;
      changed.replace(at, old.size(), replacement);
      list_.SetText(i, std::move(changed));
    }
    return Ok();
  }

 private:
  // Cannot clash with a typed position, since Position accepts six digits at most.
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

  // "end", "beginning" (1) or a number.
  static std::optional<std::size_t> Position(std::string_view word) {
    if (EqualsNoCase(word, "end")) return kEnd;
    if (EqualsNoCase(word, "beginning")) return 1;
    if (!AllDigits(word) || word.size() > 6) return std::nullopt;
    return static_cast<std::size_t>(LeadingNumber(word));
  }

  // The word WITH between blanks (or at either end of the text).
  static std::size_t FindWith(std::string_view text) {
    for (std::size_t at = FindNoCase(text, "WITH"); at != std::string_view::npos; at = FindNoCase(text, "WITH", at + 1)) {
      // Both sides are tested so that WITH inside a longer word, such as WITHOUT, is passed over
      // and the search goes on.
      const bool before = at == 0 || IsBlankOrTab(text[at - 1]);
      const bool after = at + 4 == text.size() || IsBlankOrTab(text[at + 4]);
      if (before && after) return at;
    }
    return std::string_view::npos;
  }

  // The directory stands in the line, followed by ";" or the line's end.
  static bool Holds(std::string_view line, std::string_view directory) {
    const std::string_view text = TrimWhiteSpace(line);
    for (std::size_t at = FindNoCase(text, directory); at != std::string_view::npos;
         at = FindNoCase(text, directory, at + 1)) {
      // Looking at what follows keeps "C:\DOS" from being found in "C:\DOS\BIN"; the search then
      // tries the next occurrence.
      const std::size_t next = at + directory.size();
      if (next == text.size() || text[next] == ';') return true;
    }
    return false;
  }

  // The directory and ";" right after "=" (and one blank after it), or after
  // the word PATH and its blanks.
  static std::string WithFirst(std::string_view line, std::string_view directory) {
    // Keeps the line's own spelling: "path c:\dos" with "C:\APP" becomes "path C:\APP;c:\dos", and
    // "PATH=C:\DOS" becomes "PATH=C:\APP;C:\DOS".
    std::string text(line);
    std::size_t at = text.find('=');
    if (at != std::string::npos) {
      ++at;
      if (at < text.size() && text[at] == ' ') ++at;
    } else {
      at = FindNoCase(text, "PATH");
      at = at == std::string::npos ? 0 : SkipBlanksAndTabs(text, at + 4);
    }
    text.insert(at, std::string(directory) + ";");
    return text;
  }

  // With CR LF line ends 120 characters still fit, as 120 + 2 is 122; 121 are too long.
  bool TooLong(std::string_view text) const { return text.size() + list_.lineEnd.size() > kPathLineLimit; }

  LineList& list_;
  const EditContext& c_;
};

}  // namespace

bool IsPathLine(std::string_view text, bool configSys) {
  std::string line = AsciiUpperCopy(NormaliseWhiteSpace(text));
  if (line.starts_with("@")) line = std::string(SkipBlanksAndTabs(std::string_view(line).substr(1)));
  if (line.starts_with("PATH ") || line.starts_with("PATH=")) return true;
  // The search starts at 9, just past "SET PATH=", so it finds a second "=" only: "SET PATH=A=B"
  // is not a PATH line.
  if (line.starts_with("SET PATH=")) return line.find('=', 9) == std::string::npos;
  // In a batch file the blank before "=" would belong to the variable's name, so that line does
  // not set PATH.
  return configSys && line.starts_with("SET PATH =");
}

// A blank line does nothing and succeeds. Names are compared without regard to case, and an
// unknown one is an error.
EditResult RunSubcommand(LineList& list, const EditContext& context, std::string_view line) {
  const std::string_view text = TrimWhiteSpace(line);
  if (text.empty()) return Ok();
  const std::string_view word = FirstWord(text);
  const std::string argument(SkipWhiteSpace(text.substr(word.size())));
  Editor editor(list, context);
  if (EqualsNoCase(word, "AddOrChangeLineWith")) return editor.AddOrChangeLineWith(argument);
  if (EqualsNoCase(word, "AddPathComponent")) return editor.AddPathComponent(argument);
  if (EqualsNoCase(word, "DeletePathComponent")) return editor.DeletePathComponent(argument);
  if (EqualsNoCase(word, "InsertAtLine")) return editor.InsertAtLine(argument);
  if (EqualsNoCase(word, "DeleteLine")) return editor.DeleteLine(argument);
  // The numbers are the digits read, the ceiling and the floor. BUFFERS keeps what follows its
  // number because it can take a second value, as in "BUFFERS=20,8".
  if (EqualsNoCase(word, "SetBuffersToAtLeast")) return editor.SetAtLeast(argument, "BUFFERS", 2, 99, 1, true);
  if (EqualsNoCase(word, "SetFilesToAtLeast")) return editor.SetAtLeast(argument, "FILES", 3, 255, 8, false);
  if (EqualsNoCase(word, "InSection")) return editor.InSection(argument);
  if (EqualsNoCase(word, "Replace")) return editor.Replace(argument);
  return Error(edit_error::kUnknownSubcommand);
}

}  // namespace qm
