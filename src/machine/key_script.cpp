/*
 * Reads key scripts into keys and disk changes, and writes keys back as script text.
 * ParseKeyScript moves a Cursor over the text and tries each word as quoted text, media word,
 * single character, key name and raw code, in that order; the first word that fits none ends the
 * parse with an error and no keys. Whether a disk change suits the machine is not known while
 * parsing, so CheckMediaChanges tests that afterwards against the drives. KeyScriptWriter goes the
 * other way over the same name table, growing one text and reporting from where it changed.
 */
#include "machine/key_script.h"

#include <charconv>
#include <cstdio>

#include "base/ascii_text.h"
#include "machine/cp437.h"
#include "machine/presenter.h"

namespace qm {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint16_t code;
};

// The first entry for a code is the name the writer uses.
constexpr NamedKey kNames[] = {
    {"Enter", key::kEnter},   {"Esc", key::kEsc},       {"Tab", key::kTab},
    {"Backspace", key::kBackspace}, {"Del", key::kDel}, {"Ins", key::kIns},
    {"Home", key::kHome},     {"End", key::kEnd},       {"PgUp", key::kPgUp},
    {"PgDn", key::kPgDn},     {"Up", key::kUp},         {"Down", key::kDown},
    {"Left", key::kLeft},     {"Right", key::kRight},   {"Space", key::kSpace},
    {"F1", key::F(1)},        {"F2", key::F(2)},        {"F3", key::F(3)},
    {"F4", key::F(4)},        {"F5", key::F(5)},        {"F6", key::F(6)},
    {"F7", key::F(7)},        {"F8", key::F(8)},        {"F9", key::F(9)},
    {"F10", key::F(10)},      {"CtrlX", key::kCtrlX},   {"CtrlEnter", key::kCtrlEnter},
    {"CtrlC", key::kCtrlC},   {"ShiftTab", key::kShiftTab}, {"F11", key::kF11},
    {"F12", key::kF12},
    // Aliases, accepted when reading.
    {"Escape", key::kEsc},    {"Delete", key::kDel},    {"Insert", key::kIns},
    {"PageUp", key::kPgUp},   {"PageDown", key::kPgDn},
};

// The length test allows 1 to 4 digits, so the value cannot pass 0xFFFF and the cast at the end
// loses nothing. Each digit shifts the value one place: "0x2D" goes 2, then 2 * 16 + 13 = 45. Zero
// is refused, as CharacterKey also refuses it.
std::optional<std::uint16_t> ParseRawCode(std::string_view word) {
  if (word.size() < 3 || word.size() > 6 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return std::nullopt;
  unsigned value = 0;
  for (char c : word.substr(2)) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Tests the prefix only, so that a word such as "0x" or "0x12345" gets the error about key codes
// instead of the one about key names.
bool LooksLikeRawCode(std::string_view word) {
  return word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

// Walks the script text by UTF-8 characters, keeping line and column.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return offset_ >= text_.size(); }
  char Peek() const { return text_[offset_]; }
  std::size_t Offset() const { return offset_; }
  std::size_t Line() const { return line_; }
  std::size_t Column() const { return column_; }
  // Must not be called at the end of the text. A character of several bytes moves the column by
  // one, so columns count characters while Offset counts bytes.
  void Advance() {
    if (text_[offset_] == '\n') {
      ++line_;
      column_ = 1;
      ++offset_;
      return;
    }
    offset_ += DecodeUtf8(text_, offset_).length;
    ++column_;
  }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

// One character typed as a key: its code page 437 code, or empty.
std::optional<std::uint16_t> CharacterKey(char32_t codePoint) {
  if (codePoint == 0) return std::nullopt;
  std::optional<std::uint8_t> code = UnicodeToCp437(codePoint);
  if (!code) return std::nullopt;
  return *code;
}

// The codes the writer puts inside quotes. Control codes, 0x7F, 0xFF and everything above, such as
// 0x2D00, are left to names or hexadecimal.
bool IsPrintable(std::uint16_t code) { return (code >= 0x20 && code <= 0x7E) || (code >= 0x80 && code <= 0xFE); }

constexpr std::string_view kInsertWord = "Insert:";
constexpr std::string_view kEjectWord = "Eject:";

bool StartsWithWord(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() && EqualsNoCase(word.substr(0, prefix.size()), prefix);
}

// Looks at the prefix with its colon only: "Insert" alone stays a key name, while a broken
// "Insert:" reaches ParseMediaWord and gets a message that shows the right form.
bool IsMediaWord(std::string_view word) { return StartsWithWord(word, kInsertWord) || StartsWithWord(word, kEjectWord); }

// Reads "Insert:L:N" or "Eject:L" into `change`; returns the reason it is
// wrong, or empty.
std::string ParseMediaWord(std::string_view word, ScriptedMediaChange& change) {
  const bool insert = StartsWithWord(word, kInsertWord);
  std::string_view rest = word.substr(insert ? kInsertWord.size() : kEjectWord.size());
  const char* usage = insert ? " (write Insert:A:2)" : " (write Eject:A)";
  change.letter = rest.empty() ? '\0' : AsciiUpper(rest[0]);
  if (change.letter < 'A' || change.letter > 'Z') return std::string("names no drive letter A to Z") + usage;
  rest.remove_prefix(1);
  if (!insert) {
    if (!rest.empty()) return std::string("takes a drive letter only") + usage;
    change.medium.reset();
    return {};
  }
  if (!rest.starts_with(':') || rest.size() == 1) return std::string("needs a disk number after the drive letter") + usage;
  rest.remove_prefix(1);
  std::size_t number = 0;
  // from_chars takes no sign for an unsigned number and stops at the first non-digit, so "-1"
  // fails at once and "2x" is caught by the end pointer.
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (error == std::errc::result_out_of_range) return "has a disk number too large for any drive";
  if (error != std::errc() || end != rest.data() + rest.size() || number == 0) {
    return std::string("needs a disk number from 1 on") + usage;
  }
  // Scripts count disks from 1 and the media list from 0: Insert:A:2 stores 1. Refusing 0 above
  // keeps this subtraction from wrapping.
  change.medium = number - 1;
  return {};
}

}  // namespace

std::string KeyScriptError::Describe() const {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "word %zu ", wordNumber);
  std::string text = buffer;
  text += word;
  std::snprintf(buffer, sizeof buffer, " (line %zu, column %zu) ", line, column);
  text += buffer;
  text += reason;
  return text;
}

std::string_view KeyName(std::uint16_t code) {
  for (const NamedKey& named : kNames) {
    if (named.code == code) return named.name;
  }
  return {};
}

std::optional<std::uint16_t> KeyCodeForName(std::string_view name) {
  for (const NamedKey& named : kNames) {
    if (EqualsNoCase(named.name, name)) return named.code;
  }
  return std::nullopt;
}

KeyScriptParse ParseKeyScript(std::string_view text, KeyScriptSource source) {
  KeyScriptParse result;
  Cursor cursor(text);
  std::size_t wordNumber = 0;

  // Builds the error for the current word and empties both lists, so a caller cannot run the first
  // half of a bad script.
  auto fail = [&](std::size_t begin, std::size_t end, std::size_t line, std::size_t column, std::string reason) {
    KeyScriptError error;
    error.word = std::string(text.substr(begin, end - begin));
    error.wordNumber = wordNumber;
    error.line = line;
    error.column = column;
    error.reason = std::move(reason);
    result.keys.clear();
    result.mediaChanges.clear();
    result.error = std::move(error);
    return result;
  };

  while (true) {
    while (!cursor.AtEnd() && IsWhiteSpace(cursor.Peek())) cursor.Advance();
    if (cursor.AtEnd()) break;

    // Tested only where a word starts, so a # inside a word does not open a comment. The line end
    // is left for the blank skipping above, which lets the cursor count the line. Comments do not
    // raise wordNumber.
    if (source == KeyScriptSource::kFile && cursor.Peek() == '#') {
      while (!cursor.AtEnd() && cursor.Peek() != '\n') cursor.Advance();
      continue;
    }

    ++wordNumber;
    const std::size_t begin = cursor.Offset();
    const std::size_t line = cursor.Line();
    const std::size_t column = cursor.Column();
    bool typedAhead = false;
    // The ~ is a prefix only if something other than a blank follows: "~" is the tilde key and
    // "~~" a tilde typed ahead. After the step the cursor therefore still stands on a character,
    // and Peek below is valid.
    if (cursor.Peek() == '~' && begin + 1 < text.size() && !IsWhiteSpace(text[begin + 1])) {
      typedAhead = true;
      cursor.Advance();
    }

    if (cursor.Peek() == '"') {
      cursor.Advance();
      std::vector<ScriptedKey> typed;
      bool closed = false;
      // Stops before a line end, so a forgotten quote does not swallow the rest of the script. An
      // empty "" is accepted and adds no keys.
      while (!cursor.AtEnd() && cursor.Peek() != '\n') {
        char c = cursor.Peek();
        if (c == '"') {
          cursor.Advance();
          closed = true;
          break;
        }
        std::size_t at = cursor.Offset();
        if (c == '\\') {
          cursor.Advance();
          if (cursor.AtEnd() || (cursor.Peek() != '"' && cursor.Peek() != '\\')) {
            std::size_t end = cursor.AtEnd() ? cursor.Offset() : cursor.Offset() + DecodeUtf8(text, cursor.Offset()).length;
            return fail(begin, end, line, column,
                        "has a backslash that is not \\\" or \\\\ (write \\\\ for a backslash)");
          }
          typed.push_back({static_cast<std::uint16_t>(cursor.Peek()), typedAhead});
          cursor.Advance();
          continue;
        }
        Utf8Char decoded = DecodeUtf8(text, at);
        std::optional<std::uint16_t> code = decoded.valid ? CharacterKey(decoded.codePoint) : std::nullopt;
        if (!code) {
          std::size_t end = at + decoded.length;
          return fail(begin, end, line, column,
                      decoded.valid ? "holds a character that code page 437 lacks" : "holds invalid UTF-8");
        }
        typed.push_back({*code, typedAhead});
        cursor.Advance();
      }
      if (!closed) return fail(begin, cursor.Offset(), line, column, "has no closing quote on its line");
      // Text glued to the closing quote, as in "ab"cd, is an error; the rest of the word is passed
      // over first so that the message shows all of it.
      if (!cursor.AtEnd() && !IsWhiteSpace(cursor.Peek())) {
        while (!cursor.AtEnd() && !IsWhiteSpace(cursor.Peek())) cursor.Advance();
        return fail(begin, cursor.Offset(), line, column, "needs a blank after its closing quote");
      }
      result.keys.insert(result.keys.end(), typed.begin(), typed.end());
      continue;
    }

    const std::size_t wordBegin = cursor.Offset();
    while (!cursor.AtEnd() && !IsWhiteSpace(cursor.Peek())) cursor.Advance();
    std::string_view word = text.substr(wordBegin, cursor.Offset() - wordBegin);

    if (IsMediaWord(word)) {
      if (typedAhead) return fail(begin, cursor.Offset(), line, column, "changes a disk and cannot be typed ahead");
      ScriptedMediaChange change;
      std::string problem = ParseMediaWord(word, change);
      if (!problem.empty()) return fail(begin, cursor.Offset(), line, column, std::move(problem));
      // The index the next key will get: in "Enter Insert:A:2 y" it is 1, the place of y. After
      // the last key it equals the final key count.
      change.beforeKey = result.keys.size();
      change.word = std::string(word);
      change.wordNumber = wordNumber;
      change.line = line;
      change.column = column;
      result.mediaChanges.push_back(std::move(change));
      continue;
    }
    Utf8Char first = DecodeUtf8(word, 0);
    // The word is not empty here, since the cursor stood on a nonblank character. Comparing
    // lengths in bytes lets a character of two or three bytes, such as é, count as a single one.
    if (first.length == word.size()) {
      if (!first.valid) return fail(begin, cursor.Offset(), line, column, "is invalid UTF-8");
      std::optional<std::uint16_t> code = CharacterKey(first.codePoint);
      if (!code) return fail(begin, cursor.Offset(), line, column, "is a character that code page 437 lacks");
      result.keys.push_back({*code, typedAhead});
      continue;
    }
    if (std::optional<std::uint16_t> code = KeyCodeForName(word)) {
      result.keys.push_back({*code, typedAhead});
      continue;
    }
    if (LooksLikeRawCode(word)) {
      std::optional<std::uint16_t> code = ParseRawCode(word);
      if (!code) return fail(begin, cursor.Offset(), line, column, "is not a key code (0x0001 to 0xFFFF)");
      result.keys.push_back({*code, typedAhead});
      continue;
    }
    return fail(begin, cursor.Offset(), line, column, "is not a key name");
  }
  return result;
}

std::string MediaChangeProblem(char letter, std::optional<std::size_t> medium, const HostDrive* drive) {
  const std::string name = std::string(1, letter) + ":";
  if (drive == nullptr) return "names drive " + name + ", which the machine does not have";
  // An Eject has no disk number and passes for any drive that exists. The index is turned back to
  // the script's count for the message: index 2 on a drive with two disks reads "names disk 3".
  if (medium && *medium >= drive->media.size()) {
    const std::size_t count = drive->media.size();
    return "names disk " + std::to_string(*medium + 1) + ", but drive " + name + " has only " +
           std::to_string(count) + (count == 1 ? " disk" : " disks");
  }
  return {};
}

std::optional<KeyScriptError> CheckMediaChanges(const KeyScriptParse& parse, const MachineConfig& config) {
  for (const ScriptedMediaChange& change : parse.mediaChanges) {
    const HostDrive* drive = FindDrive(config, change.letter);
    // The same conditions under which Machine::Create gives drive A: the second letter B:, so a
    // script accepted here meets the same drives when it runs. Change both together.
    if (drive == nullptr && change.letter == 'B' && config.phantomDriveB) {
      // A lone floppy drive answers to B: as well.
      const HostDrive* a = FindDrive(config, 'A');
      if (a && a->kind == DriveKind::kFloppy) drive = a;
    }
    std::string problem = MediaChangeProblem(change.letter, change.medium, drive);
    if (!problem.empty()) return MediaChangeError(change, std::move(problem));
  }
  return std::nullopt;
}

KeyScriptError MediaChangeError(const ScriptedMediaChange& change, std::string reason) {
  KeyScriptError error;
  error.word = change.word;
  error.wordNumber = change.wordNumber;
  error.line = change.line;
  error.column = change.column;
  error.reason = std::move(reason);
  return error;
}

KeyScriptWriter::KeyScriptWriter(std::string header) : text_(std::move(header)) {
  lineStart_ = text_.empty() || text_.back() == '\n';
}

std::size_t KeyScriptWriter::Append(ScriptedKey key) {
  auto appendRunCharacter = [this](std::uint16_t code) {
    if (code == '"') {
      text_ += "\\\"";
    } else if (code == '\\') {
      text_ += "\\\\";
    } else {
      AppendUtf8(text_, Cp437Glyph(static_cast<std::uint8_t>(code)));
    }
  };

  const bool printable = IsPrintable(key.code);
  // A ~ covers the whole quoted text, so a run goes on only while typedAhead stays the same.
  // Appending a to an empty text gives "a" and returns 0; appending b then returns 2, the place of
  // the old closing quote, and leaves "ab".
  if (printable && runOpen_ && runTypedAhead_ == key.typedAhead) {
    std::size_t changedFrom = text_.size() - 1;  // the closing quote moves
    text_.pop_back();
    appendRunCharacter(key.code);
    text_ += '"';
    return changedFrom;
  }

  runOpen_ = false;
  const std::size_t changedFrom = text_.size();
  if (!lineStart_) text_ += ' ';
  if (key.typedAhead) text_ += '~';
  if (printable) {
    text_ += '"';
    appendRunCharacter(key.code);
    text_ += '"';
    runOpen_ = true;
    runTypedAhead_ = key.typedAhead;
    lineStart_ = false;
    return changedFrom;
  }
  std::string_view name = KeyName(key.code);
  if (!name.empty()) {
    text_ += name;
  } else {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(key.code));
    text_ += buffer;
  }
  lineStart_ = key.code == key::kEnter;
  if (lineStart_) text_ += '\n';
  return changedFrom;
}

std::size_t KeyScriptWriter::AppendWord(std::string_view word) {
  // Without this the next printable key would take the last character of this word for a closing
  // quote and remove it.
  runOpen_ = false;
  const std::size_t changedFrom = text_.size();
  if (!lineStart_) text_ += ' ';
  text_ += word;
  lineStart_ = false;
  return changedFrom;
}

std::size_t KeyScriptWriter::EndLine() {
  const std::size_t changedFrom = text_.size();
  runOpen_ = false;
  // At a line start nothing is added, so calling this twice leaves no empty line.
  if (!lineStart_) text_ += '\n';
  lineStart_ = true;
  return changedFrom;
}

std::string FormatKeyScript(const std::vector<ScriptedKey>& keys) {
  KeyScriptWriter writer;
  for (const ScriptedKey& k : keys) writer.Append(k);
  return writer.Text();
}

}  // namespace qm
