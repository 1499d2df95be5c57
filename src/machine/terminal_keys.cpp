/*
 * Translates terminal input into 16-bit BIOS key codes. Characters and curses key codes go through
 * BiosKeyForCurses, while raw escape sequences are first looked up in a fixed table and then take
 * the same route. Characters typed with Alt have their own mapping. Input with no BIOS counterpart
 * gives nullopt.
 */
#include "machine/terminal_keys.h"

#include <curses.h>

#include "machine/cp437.h"
#include "machine/presenter.h"

namespace qm {
namespace {

// One past the largest curses code, so it cannot clash with a real key. Both Ctrl-Enter sequences
// in the table map to it.
constexpr int kCtrlEnterKey = KEY_MAX + 1;

// Terminals disagree on what a key sends, so one key may have several entries. A key code added
// here also needs a case in BiosKeyForCurses, or its sequence yields nullopt.
constexpr KeySequence kSequences[] = {
    {"\x1b[1~", KEY_HOME},   {"\x1b[7~", KEY_HOME},   {"\x1b[H", KEY_HOME},    {"\x1bOH", KEY_HOME},
    {"\x1b[4~", KEY_END},    {"\x1b[8~", KEY_END},    {"\x1b[F", KEY_END},     {"\x1bOF", KEY_END},
    {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},
    {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},   {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},
    {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},
    {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)},  {"\x1b[14~", KEY_F(4)},
    {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},   {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},
    {"\x1b[[E", KEY_F(5)},   {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)},
    {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},  {"\x1b[21~", KEY_F(10)}, {"\x1b[23~", KEY_F(11)},
    {"\x1b[24~", KEY_F(12)}, {"\x1b[Z", KEY_BTAB},
    {"\x1b[27;5;13~", kCtrlEnterKey}, {"\x1b[13;5u", kCtrlEnterKey},
};

}  // namespace

int CursesCtrlEnterKey() { return kCtrlEnterKey; }

// The flag is needed because the two number ranges overlap: in ncurses 258 is KEY_DOWN, but as a
// character it is U+0102.
std::optional<std::uint16_t> BiosKeyForCurses(bool functionKey, std::uint32_t value) {
  if (!functionKey) {
    if (value == 0x7F) return key::kBackspace;  // most terminals send DEL for Backspace
    if (value == 0) return std::nullopt;        // Ctrl-Space: no BIOS character
    if (value < 0x80) return static_cast<std::uint16_t>(value);  // includes ^C, ^H, ^J (Ctrl-Enter), ^M, ^X, Esc
    if (value < 0xA0) return std::nullopt;                         // C1 controls
    // From 0xA0 up, a character gets through only if code page 437 has it, and then as its
    // one-byte code there.
    std::optional<std::uint8_t> code = UnicodeToCp437(static_cast<char32_t>(value));
    if (!code) return std::nullopt;
    return *code;
  }
  const int k = static_cast<int>(value);
  // Curses numbers the function keys consecutively, so subtracting KEY_F(0) leaves the plain key
  // number, 3 for F3.
  if (k >= KEY_F(1) && k <= KEY_F(10)) return key::F(k - KEY_F(0));
  switch (k) {
    case KEY_F(11): return key::kF11;
    case KEY_F(12): return key::kF12;
    case KEY_UP: return key::kUp;
    case KEY_DOWN: return key::kDown;
    case KEY_LEFT: return key::kLeft;
    case KEY_RIGHT: return key::kRight;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return key::kHome;
    case KEY_END: case KEY_C1: case KEY_SELECT: return key::kEnd;
    case KEY_PPAGE: case KEY_A3: return key::kPgUp;
    case KEY_NPAGE: case KEY_C3: return key::kPgDn;
    case KEY_IC: return key::kIns;
    case KEY_DC: return key::kDel;
    case KEY_B2: return 0x4C00;  // keypad 5
    case KEY_BACKSPACE: return key::kBackspace;
    case KEY_ENTER: return key::kEnter;
    case KEY_BTAB: return key::kShiftTab;
    default: break;
  }
  if (k == kCtrlEnterKey) return key::kCtrlEnter;
  return std::nullopt;
}

// The result carries the scan code in the high byte and zero in the low byte, which tells an Alt
// key from a typed character.
std::optional<std::uint16_t> AltKeyFor(std::uint32_t character) {
  // Scan codes of the letter keys, A to Z.
  static constexpr std::uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Folds lower case so that one table serves both: 'q' becomes 'Q', index 16, scan code 0x10,
  // result 0x1000.
  if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
  if (character >= 'A' && character <= 'Z') return static_cast<std::uint16_t>(kLetterScanCodes[character - 'A'] << 8);
  // The digit row runs on from 0x78, so '3' gives 0x7A00 and '9' gives 0x8000. '0' sits after '9'
  // on the keyboard and therefore follows as 0x8100.
  if (character >= '1' && character <= '9') return static_cast<std::uint16_t>((0x78 + (character - '1')) << 8);
  if (character == '0') return 0x8100;
  if (character == '-') return 0x8200;
  if (character == '=') return 0x8300;
  return std::nullopt;
}

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const KeySequence> ExtraKeySequences() { return kSequences; }

std::optional<std::uint16_t> BiosKeyForSequence(std::string_view sequence) {
  for (const KeySequence& entry : kSequences) {
    // Only a complete sequence matches; a mere beginning such as "\x1b[" gives nullopt. Going
    // through the curses code makes "\x1b[3~" and KEY_DC yield the same key.
    if (entry.sequence == sequence) return BiosKeyForCurses(true, static_cast<std::uint32_t>(entry.cursesKey));
  }
  return std::nullopt;
}

}  // namespace qm
