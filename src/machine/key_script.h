// Key scripts: the keys a headless run types, written as words.
//
//   Enter Esc Tab Backspace Del Ins Home End PgUp PgDn Up Down Left Right Space
//   F1 .. F10 CtrlX CtrlEnter CtrlC ShiftTab F11 F12
//                 key names, any case (also Escape, Delete, Insert, PageUp, PageDown)
//   y  7  é       a single character: its code page 437 code
//   "C:\\GAMES"   a quoted text, typed character by character; inside it \" is a
//                 quote and \\ a backslash (a backslash before anything else is an error)
//   0x2D00        any BIOS key code in hexadecimal, 1 to 4 digits (0x0001-0xFFFF)
//   ~Esc  ~"ab"   a leading ~ marks keys typed ahead: the user pressed them while
//                 the installer was busy, so a key-available check sees them (see
//                 headless_presenter.h); a lone ~ is the tilde key
//   Insert:A:2    not a key: the user puts disk 2 (1-based, in the order of the
//                 drive's media) into drive A: by hand, just before the next key
//                 is read (see headless_presenter.h); any case
//   Eject:A       not a key: the user takes the disk out of drive A: (not ready)
//
// Words are separated by blanks (and line ends in a file). A file may hold
// comments: a word that starts with # runs to the end of its line (write "#" for
// the key). Quoted texts end on their own line. The text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_config.h"

namespace qm {

struct ScriptedKey {
  std::uint16_t code = 0;
  bool typedAhead = false;
  bool operator==(const ScriptedKey&) const = default;
};

enum class KeyScriptSource {
  kInline,  // --keys "..."; # is an ordinary character
  kFile,    // --keys-file; # starts a comment
};

struct KeyScriptError {
  std::string word;          // the offending word as written
  std::size_t wordNumber = 0;  // 1-based, counting the words of the script
  std::size_t line = 0;      // 1-based
  std::size_t column = 0;    // 1-based, in characters
  std::string reason;        // "is not a key name", "has no closing quote" ...
  // "word 3 "Foo" (line 1, column 9) is not a key name"
  std::string Describe() const;
};

// An Insert or Eject word: a disk changed by hand at a point of the key stream.
struct ScriptedMediaChange {
  std::size_t beforeKey = 0;          // index of the key it comes before (keys.size(): after the last)
  char letter = 'A';                  // upper case
  std::optional<std::size_t> medium;  // 0-based index into the drive's media; nullopt: Eject
  // Where the word stands, for messages.
  std::string word;
  std::size_t wordNumber = 0;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const ScriptedMediaChange&) const = default;
};

struct KeyScriptParse {
  std::vector<ScriptedKey> keys;
  std::vector<ScriptedMediaChange> mediaChanges;  // in script order
  std::optional<KeyScriptError> error;  // set: keys and mediaChanges are empty
  bool ok() const { return !error.has_value(); }
};

KeyScriptParse ParseKeyScript(std::string_view text, KeyScriptSource source);

// Why putting disk `medium` (0-based; nullopt: taking the disk out) into drive
// `letter` cannot be done on `drive` (the unit the letter names, nullptr when
// there is none), or empty when it can: "names drive D:, which the machine does
// not have", "names disk 3, but drive A: has only 2 disks".
std::string MediaChangeProblem(char letter, std::optional<std::size_t> medium, const HostDrive* drive);
// The first media word of a parsed script that the machine's drives cannot
// carry out, as a key-script error; nullopt when all can. B: counts as A:'s
// second letter where the machine makes it one.
std::optional<KeyScriptError> CheckMediaChanges(const KeyScriptParse& parse, const MachineConfig& config);
// The error for a media word, with a reason from MediaChangeProblem.
KeyScriptError MediaChangeError(const ScriptedMediaChange& change, std::string reason);

// The name a script uses for a key code ("Enter", "F3"), or empty when it has none.
std::string_view KeyName(std::uint16_t code);
// The code of a key name, compared without regard to case.
std::optional<std::uint16_t> KeyCodeForName(std::string_view name);

// Writes keys as a script that ParseKeyScript(kFile) reads back as the same
// keys: names where they exist, runs of printable characters quoted, raw codes
// otherwise; a line break after each Enter. The text only grows at its end,
// except that an open quoted run's closing quote is rewritten as the run grows:
// Append returns the offset from which the text changed, so a file copy can be
// kept current by rewriting from there.
class KeyScriptWriter {
 public:
  explicit KeyScriptWriter(std::string header = {});
  std::size_t Append(ScriptedKey key);
  // A word that is not a key (Insert:A:2), after the keys so far.
  std::size_t AppendWord(std::string_view word);
  // Ends the current line (closing any run for good); returns the changed offset.
  std::size_t EndLine();
  const std::string& Text() const { return text_; }
  // The text ends with the closing quote of a run that the next key may extend.
  bool RunOpen() const { return runOpen_; }

 private:
  std::string text_;
  bool runOpen_ = false;       // text_ ends with the closing quote of a run that may grow
  bool runTypedAhead_ = false;
  bool lineStart_ = true;
};

std::string FormatKeyScript(const std::vector<ScriptedKey>& keys);

}  // namespace qm
