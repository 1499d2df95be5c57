/*
 * Pins down how terminal input becomes 16-bit BIOS key codes: typed characters, curses function
 * keys, Alt combinations and raw escape sequences. Most tests walk a table of inputs and expected
 * codes, and an empty optional means that the input gives no key. The last test ties two of the
 * mappings together, since the curses key of every extra sequence must also be known to
 * BiosKeyForCurses.
 */
#include "machine/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/presenter.h"

namespace qm {
namespace {

struct CharacterCase {
  std::uint32_t typed;
  std::optional<std::uint16_t> code;
};

TEST(TerminalKeys, Characters) {
  // Carriage return is Enter and line feed is Ctrl-Enter, so the two must reach the mapping
  // unmerged. Characters beyond ASCII are Unicode going in and code page 437 coming out: U+00E9
  // becomes 82h, while the euro sign U+20AC has no place there and gives no key.
  const CharacterCase cases[] = {
      {'a', 'a'},        {'Z', 'Z'},        {' ', key::kSpace}, {'\r', key::kEnter}, {'\n', key::kCtrlEnter},
      {'\t', key::kTab}, {0x1B, key::kEsc}, {0x08, key::kBackspace}, {0x7F, key::kBackspace},
      {0x18, key::kCtrlX}, {0x03, key::kCtrlC}, {0x1A, 0x1A},  // Ctrl-Z is a key, not a suspend
      {0x00E9, 0x82},    {0x00DF, 0xE1},    {0x2591, 0xB0},
      {0, std::nullopt}, {0x85, std::nullopt}, {0x20AC, std::nullopt}, {0x1F600, std::nullopt},
  };
  for (const CharacterCase& c : cases) {
    // The first argument says whether the number is a curses key code (true) or a typed character
    // (false).
    EXPECT_EQ(BiosKeyForCurses(false, c.typed), c.code) << std::hex << c.typed;
  }
}

struct FunctionCase {
  int cursesKey;
  std::optional<std::uint16_t> code;
};

TEST(TerminalKeys, FunctionKeys) {
  // Several curses keys may share one BIOS code, as KEY_HOME, KEY_A1 and KEY_FIND do for Home.
  // Resize and mouse events arrive as key codes too, but must not count as keys.
  const FunctionCase cases[] = {
      {KEY_F(1), key::F(1)},   {KEY_F(5), key::F(5)},     {KEY_F(10), key::kF10},   {KEY_F(11), key::kF11},
      {KEY_F(12), key::kF12},  {KEY_UP, key::kUp},        {KEY_DOWN, key::kDown},   {KEY_LEFT, key::kLeft},
      {KEY_RIGHT, key::kRight}, {KEY_HOME, key::kHome},   {KEY_END, key::kEnd},     {KEY_PPAGE, key::kPgUp},
      {KEY_NPAGE, key::kPgDn}, {KEY_IC, key::kIns},       {KEY_DC, key::kDel},      {KEY_BACKSPACE, key::kBackspace},
      {KEY_ENTER, key::kEnter}, {KEY_BTAB, key::kShiftTab}, {KEY_A1, key::kHome},   {KEY_C3, key::kPgDn},
      {KEY_FIND, key::kHome},  {KEY_SELECT, key::kEnd},   {KEY_B2, 0x4C00},
      {CursesCtrlEnterKey(), key::kCtrlEnter},
      {KEY_RESIZE, std::nullopt}, {KEY_MOUSE, std::nullopt}, {KEY_F(13), std::nullopt},
  };
  for (const FunctionCase& c : cases) {
    EXPECT_EQ(BiosKeyForCurses(true, static_cast<std::uint32_t>(c.cursesKey)), c.code) << c.cursesKey;
  }
}

TEST(TerminalKeys, AltKeys) {
  // Alt codes hold the scan code in the high byte and zero in the low byte, so the case of the
  // letter makes no difference.
  EXPECT_EQ(AltKeyFor('x'), 0x2D00);
  EXPECT_EQ(AltKeyFor('X'), 0x2D00);
  EXPECT_EQ(AltKeyFor('a'), 0x1E00);
  EXPECT_EQ(AltKeyFor('q'), 0x1000);
  EXPECT_EQ(AltKeyFor('m'), 0x3200);
  EXPECT_EQ(AltKeyFor('z'), 0x2C00);
  EXPECT_EQ(AltKeyFor('1'), 0x7800);
  EXPECT_EQ(AltKeyFor('9'), 0x8000);
  // The digits follow the keyboard row, not their value: 0 comes after 9, so it gets 81h after
  // 80h.
  EXPECT_EQ(AltKeyFor('0'), 0x8100);
  EXPECT_EQ(AltKeyFor('-'), 0x8200);
  EXPECT_EQ(AltKeyFor('='), 0x8300);
  EXPECT_FALSE(AltKeyFor('['));
  EXPECT_FALSE(AltKeyFor(0x1B));
  EXPECT_FALSE(AltKeyFor(0xE9));
}

struct SequenceCase {
  const char* sequence;
  std::uint16_t code;
};

TEST(TerminalKeys, EscapeSequences) {
  // Terminals differ in what they send for a key, so Home alone is listed in four forms.
  const SequenceCase cases[] = {
      {"\x1b[1~", key::kHome},  {"\x1b[H", key::kHome},    {"\x1bOH", key::kHome},   {"\x1b[7~", key::kHome},
      {"\x1b[4~", key::kEnd},   {"\x1b[F", key::kEnd},     {"\x1bOF", key::kEnd},    {"\x1b[8~", key::kEnd},
      {"\x1b[2~", key::kIns},   {"\x1b[3~", key::kDel},    {"\x1b[5~", key::kPgUp},  {"\x1b[6~", key::kPgDn},
      {"\x1b[A", key::kUp},     {"\x1bOB", key::kDown},    {"\x1b[C", key::kRight},  {"\x1bOD", key::kLeft},
      {"\x1bOP", key::F(1)},    {"\x1b[11~", key::F(1)},   {"\x1b[[A", key::F(1)},   {"\x1bOS", key::F(4)},
      {"\x1b[[E", key::F(5)},   {"\x1b[15~", key::F(5)},   {"\x1b[17~", key::F(6)},  {"\x1b[21~", key::kF10},
      {"\x1b[24~", key::kF12},  {"\x1b[Z", key::kShiftTab}, {"\x1b[27;5;13~", key::kCtrlEnter},
      {"\x1b[13;5u", key::kCtrlEnter},
  };
  for (const SequenceCase& c : cases) {
    // The + 1 skips the escape character, so a failure message does not send a live sequence to
    // the terminal.
    EXPECT_EQ(BiosKeyForSequence(c.sequence), c.code) << c.sequence + 1;
  }
  EXPECT_FALSE(BiosKeyForSequence("\x1b[99~").has_value());
}

TEST(TerminalKeys, EverySequenceMapsToAKeyAndNoneRepeats) {
  std::set<std::string_view> seen;
  for (const KeySequence& entry : ExtraKeySequences()) {
    // insert reports false in second when the sequence was already there, which catches a
    // duplicate entry.
    EXPECT_TRUE(seen.insert(entry.sequence).second) << entry.sequence.substr(1);
    EXPECT_EQ(entry.sequence.front(), '\x1b');
    // An entry whose curses key had no BIOS code would be recognised as a sequence and then give
    // no key.
    EXPECT_TRUE(BiosKeyForCurses(true, static_cast<std::uint32_t>(entry.cursesKey)).has_value())
        << entry.sequence.substr(1);
  }
}

}  // namespace
}  // namespace qm
