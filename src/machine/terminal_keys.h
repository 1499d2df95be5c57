// Terminal keys to BIOS key codes: what curses reports (a character or a
// KEY_... code) and the escape sequences taught to curses for keys that some
// terminal descriptions miss. Pure mapping, testable without a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

// Key codes of our own for sequences curses has no name for (above KEY_MAX).
int CursesCtrlEnterKey();

// functionKey: wget_wch returned KEY_CODE_YES and value is a KEY_... code;
// otherwise value is the character typed. Empty for keys the installer cannot
// receive (KEY_RESIZE, mouse, unmapped function keys, characters outside code page 437).
std::optional<std::uint16_t> BiosKeyForCurses(bool functionKey, std::uint32_t value);

// Terminals send Alt+key as Esc followed at once by the key: the BIOS code of
// Alt with that letter, digit, "-" or "=" (Alt-X is 2D00h), or empty for other
// characters (then they are Esc and the character, as typed).
std::optional<std::uint16_t> AltKeyFor(std::uint32_t character);

struct KeySequence {
  std::string_view sequence;
  int cursesKey;  // KEY_HOME ... or CursesCtrlEnterKey()
};
// Sequences registered with define_key: the VT220, xterm, rxvt and Linux
// console forms of Home, End, Ins, Del, PgUp, PgDn, the arrows, F1-F12,
// Shift-Tab, and the modified-Enter forms of xterm and kitty for Ctrl-Enter.
std::span<const KeySequence> ExtraKeySequences();

// The BIOS code of one of those sequences (for tests and for diagnostics).
std::optional<std::uint16_t> BiosKeyForSequence(std::string_view sequence);

}  // namespace qm
