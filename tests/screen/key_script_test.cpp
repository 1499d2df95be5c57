/*
 * Tests the key script language from tables: one row holds a script and the keys, disk changes or
 * error message it must give. ParseKeyScript works on text alone and yields either a full result
 * or one error with the keys and changes left empty. CheckMediaChanges then compares a parsed
 * script with a machine's drives, so a script can be well formed and still be refused. The last
 * test ties key names and key codes together, since named words depend on both directions
 * agreeing.
 */
#include "machine/key_script.h"

#include <gtest/gtest.h>

#include <tuple>

#include "machine/presenter.h"

namespace qm {
namespace {

// Makes plain answers only. Rows with typed-ahead keys must list their keys with the mark in full.
std::vector<ScriptedKey> Plain(std::initializer_list<std::uint16_t> codes) {
  std::vector<ScriptedKey> keys;
  for (std::uint16_t code : codes) keys.push_back({code, false});
  return keys;
}

struct GoodCase {
  const char* script;
  KeyScriptSource source;
  std::vector<ScriptedKey> keys;
};

// Holds no state; it exists so that the table below can be attached to the test body. The other
// suites in the file are built the same way.
class GoodScripts : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodScripts, GiveTheirKeys) {
  const GoodCase& c = GetParam();
  KeyScriptParse parse = ParseKeyScript(c.script, c.source);
  // On success there is no error to describe, and the streamed part is evaluated only on failure.
  ASSERT_TRUE(parse.ok()) << parse.error->Describe();
  EXPECT_EQ(parse.keys, c.keys) << c.script;
}

constexpr auto kInline = KeyScriptSource::kInline;
constexpr auto kFile = KeyScriptSource::kFile;

// Names match in any case and some have aliases, while a single character stands for itself in its
// own case. Characters become code page 437 codes, so é gives 0x82. A lone ~ is the tilde key, but
// before a word it marks the keys as typed ahead, so ~~ is a typed-ahead tilde. A # is a key in an
// inline script, whereas in a file it starts a comment unless it stands inside quotes.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, GoodScripts,
    testing::Values(
        GoodCase{"", kInline, {}},
        GoodCase{"  \t ", kInline, {}},
        GoodCase{"Enter Esc Tab Backspace Del Ins", kInline,
                 Plain({13, 27, 9, 8, key::kDel, key::kIns})},
        GoodCase{"Home End PgUp PgDn Up Down Left Right Space", kInline,
                 Plain({key::kHome, key::kEnd, key::kPgUp, key::kPgDn, key::kUp, key::kDown, key::kLeft, key::kRight,
                        32})},
        GoodCase{"F1 F2 F3 F4 F5 F6 F7 F8 F9 F10", kInline,
                 Plain({0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400})},
        GoodCase{"CtrlX CtrlEnter CtrlC ShiftTab F11 F12", kInline,
                 Plain({24, 10, 3, key::kShiftTab, key::kF11, key::kF12})},
        GoodCase{"enter ESC pgdn ctrlx f10", kInline, Plain({13, 27, key::kPgDn, 24, key::kF10})},
        GoodCase{"Escape Delete Insert PageUp PageDown", kInline,
                 Plain({27, key::kDel, key::kIns, key::kPgUp, key::kPgDn})},
        GoodCase{"y N 7 # ~ \\", kInline, Plain({'y', 'N', '7', '#', '~', '\\'})},
        GoodCase{"é ░ ☺", kInline, Plain({0x82, 0xB0, 0x01})},
        GoodCase{"\"C:\\\\GAMES\" Enter", kInline, Plain({'C', ':', '\\', 'G', 'A', 'M', 'E', 'S', 13})},
        GoodCase{"\"say \\\"hi\\\"\"", kInline, Plain({'s', 'a', 'y', ' ', '"', 'h', 'i', '"'})},
        GoodCase{"\"Größe\"", kInline, Plain({'G', 'r', 0x94, 0xE1, 'e'})},
        GoodCase{"\"\"", kInline, {}},
        GoodCase{"0x2D00 0x1 0XFFFF 0x00ff", kInline, Plain({0x2D00, 0x0001, 0xFFFF, 0x00FF})},
        GoodCase{"~Esc Enter ~\"ab\" ~0x2D00 ~~", kInline,
                 {{27, true}, {13, false}, {'a', true}, {'b', true}, {0x2D00, true}, {'~', true}}},
        GoodCase{"# answers\nEnter # the welcome box\n\n  \"#1\"\r\n#\n", kFile, Plain({13, '#', '1'})},
        GoodCase{"Enter\n\tDown\r\nEsc", kFile, Plain({13, key::kDown, 27})}));

struct BadCase {
  const char* script;
  KeyScriptSource source;
  const char* message;
};

class BadScripts : public testing::TestWithParam<BadCase> {};

TEST_P(BadScripts, NameTheWordAndItsPosition) {
  const BadCase& c = GetParam();
  KeyScriptParse parse = ParseKeyScript(c.script, c.source);
  ASSERT_FALSE(parse.ok()) << c.script;
  // No keys are handed out for the part before the error, so a faulty script cannot be run
  // halfway.
  EXPECT_TRUE(parse.keys.empty());
  EXPECT_EQ(parse.error->Describe(), c.message);
}

// Words are numbered through the whole script, while the column starts again on each line and
// counts characters: the word after é is in column 3, although é takes two bytes. In a quoted
// word, the message shows the text only up to the character that failed. An Insert word is checked
// from left to right, first the letter, then the colon behind it, then the number, so Insert:AB:2
// is reported as lacking its disk number.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, BadScripts,
    testing::Values(
        BadCase{"Enter Entr Esc", kInline, "word 2 Entr (line 1, column 7) is not a key name"},
        BadCase{"F11x", kInline, "word 1 F11x (line 1, column 1) is not a key name"},
        BadCase{"Enter\n  Down\n Fx", kFile, "word 3 Fx (line 3, column 2) is not a key name"},
        BadCase{"é Bögus", kInline, "word 2 Bögus (line 1, column 3) is not a key name"},
        BadCase{"\"abc", kInline, "word 1 \"abc (line 1, column 1) has no closing quote on its line"},
        BadCase{"\"abc\ndef\"", kFile, "word 1 \"abc (line 1, column 1) has no closing quote on its line"},
        BadCase{"\"a\\nb\"", kInline,
                "word 1 \"a\\n (line 1, column 1) has a backslash that is not \\\" or \\\\ (write \\\\ for a backslash)"},
        BadCase{"\"ab\"Enter", kInline, "word 1 \"ab\"Enter (line 1, column 1) needs a blank after its closing quote"},
        BadCase{"Enter \"€uro\"", kInline, "word 2 \"€ (line 1, column 7) holds a character that code page 437 lacks"},
        BadCase{"€", kInline, "word 1 € (line 1, column 1) is a character that code page 437 lacks"},
        BadCase{"0x0000", kInline, "word 1 0x0000 (line 1, column 1) is not a key code (0x0001 to 0xFFFF)"},
        BadCase{"0x12345", kInline, "word 1 0x12345 (line 1, column 1) is not a key code (0x0001 to 0xFFFF)"},
        BadCase{"0xG1", kInline, "word 1 0xG1 (line 1, column 1) is not a key code (0x0001 to 0xFFFF)"},
        BadCase{"~Foo", kInline, "word 1 ~Foo (line 1, column 1) is not a key name"},
        BadCase{"# not a comment inline", kInline, "word 2 not (line 1, column 3) is not a key name"},
        BadCase{"Enter Insert:1:2", kInline,
                "word 2 Insert:1:2 (line 1, column 7) names no drive letter A to Z (write Insert:A:2)"},
        BadCase{"Insert:", kInline, "word 1 Insert: (line 1, column 1) names no drive letter A to Z (write Insert:A:2)"},
        BadCase{"Insert:\xC3\xA9:1", kInline,
                "word 1 Insert:\xC3\xA9:1 (line 1, column 1) names no drive letter A to Z (write Insert:A:2)"},
        BadCase{"Insert:A", kInline,
                "word 1 Insert:A (line 1, column 1) needs a disk number after the drive letter (write Insert:A:2)"},
        BadCase{"Insert:A:", kInline,
                "word 1 Insert:A: (line 1, column 1) needs a disk number after the drive letter (write Insert:A:2)"},
        BadCase{"Insert:AB:2", kInline,
                "word 1 Insert:AB:2 (line 1, column 1) needs a disk number after the drive letter (write Insert:A:2)"},
        BadCase{"Insert:A:0", kInline, "word 1 Insert:A:0 (line 1, column 1) needs a disk number from 1 on (write Insert:A:2)"},
        BadCase{"Insert:A:2x", kInline, "word 1 Insert:A:2x (line 1, column 1) needs a disk number from 1 on (write Insert:A:2)"},
        BadCase{"Insert:A:-1", kInline, "word 1 Insert:A:-1 (line 1, column 1) needs a disk number from 1 on (write Insert:A:2)"},
        BadCase{"Insert:A:99999999999999999999999", kInline,
                "word 1 Insert:A:99999999999999999999999 (line 1, column 1) has a disk number too large for any drive"},
        BadCase{"Esc\n Eject:7", kFile, "word 2 Eject:7 (line 2, column 2) names no drive letter A to Z (write Eject:A)"},
        BadCase{"Eject:A:2", kInline, "word 1 Eject:A:2 (line 1, column 1) takes a drive letter only (write Eject:A)"},
        BadCase{"~Insert:A:2 Enter", kInline,
                "word 1 ~Insert:A:2 (line 1, column 1) changes a disk and cannot be typed ahead"}));

// Insert and Eject words: not keys, but disk changes placed before the key
// that follows them.
struct MediaCase {
  // The disk numbers in these rows count from 1 as in the script, and 0 stands for an Eject.
  const char* script;
  KeyScriptSource source;
  std::vector<ScriptedKey> keys;
  // (before key, letter, disk number 1-based or 0 for Eject, word number)
  std::vector<std::tuple<std::size_t, char, std::size_t, std::size_t>> changes;
};

class MediaWords : public testing::TestWithParam<MediaCase> {};

TEST_P(MediaWords, StandBeforeTheFollowingKey) {
  const MediaCase& c = GetParam();
  KeyScriptParse parse = ParseKeyScript(c.script, c.source);
  ASSERT_TRUE(parse.ok()) << parse.error->Describe();
  EXPECT_EQ(parse.keys, c.keys) << c.script;
  // Must hold before the loop, which indexes both lists by the same number.
  ASSERT_EQ(parse.mediaChanges.size(), c.changes.size()) << c.script;
  for (std::size_t i = 0; i < c.changes.size(); ++i) {
    const ScriptedMediaChange& change = parse.mediaChanges[i];
    const auto& [beforeKey, letter, disk, wordNumber] = c.changes[i];
    EXPECT_EQ(change.beforeKey, beforeKey) << c.script << " change " << i;
    EXPECT_EQ(change.letter, letter) << c.script << " change " << i;
    // Turns the row's number into the parser's form: disk 2 becomes medium 1, and 0 becomes no
    // medium at all.
    EXPECT_EQ(change.medium, disk == 0 ? std::nullopt : std::optional<std::size_t>(disk - 1)) << c.script;
    EXPECT_EQ(change.wordNumber, wordNumber) << c.script << " change " << i;
  }
}

// The first number is the count of keys parsed before the word, so after "ab" a change stands
// before key 2. For a change at the end it equals the number of keys, an index that no key has.
// Words inside a comment are neither carried out nor numbered: Insert:Z:1 is word 2 in the file
// with the comment.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, MediaWords,
    testing::Values(
        MediaCase{"Insert:A:2", kInline, {}, {{0, 'A', 2, 1}}},
        MediaCase{"Enter Insert:A:2 Enter", kInline, Plain({13, 13}), {{1, 'A', 2, 2}}},
        MediaCase{"insert:b:1 eject:a INSERT:A:10 y", kInline, Plain({'y'}),
                  {{0, 'B', 1, 1}, {0, 'A', 0, 2}, {0, 'A', 10, 3}}},
        MediaCase{"\"ab\" Eject:A Esc Insert:A:3", kInline, Plain({'a', 'b', 27}), {{2, 'A', 0, 2}, {3, 'A', 3, 4}}},
        MediaCase{"Enter # a comment Insert:A:9\nInsert:Z:1 # disk 1\n~Esc", kFile, {{13, false}, {27, true}},
                  {{1, 'Z', 1, 2}}},
        // Spelled like the Insert key's alias but with a colon: a disk change, not the key.
        MediaCase{"Insert Ins Insert:C:1", kInline, Plain({key::kIns, key::kIns}), {{2, 'C', 1, 3}}}));

TEST(KeyScript, MediaWordsRememberWhereTheyStand) {
  KeyScriptParse parse = ParseKeyScript("Enter\n  Insert:a:2", KeyScriptSource::kFile);
  ASSERT_TRUE(parse.ok());
  ASSERT_EQ(parse.mediaChanges.size(), 1u);
  // The word keeps the spelling of the script for use in messages, even though the drive letter is
  // stored as a capital.
  EXPECT_EQ(parse.mediaChanges[0].word, "Insert:a:2");
  EXPECT_EQ(parse.mediaChanges[0].line, 2u);
  EXPECT_EQ(parse.mediaChanges[0].column, 3u);
  // A later error drops the changes along with the keys.
  KeyScriptParse bad = ParseKeyScript("Insert:A:2 Enter Bogus", KeyScriptSource::kInline);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.mediaChanges.empty());
}

// The same folder serves for every disk, because these tests turn on how many disks a drive has
// and not on what they hold.
HostDrive Floppy(char letter, std::size_t disks) {
  HostDrive drive;
  drive.letter = letter;
  drive.kind = DriveKind::kFloppy;
  drive.media.assign(disks, "/tmp");
  return drive;
}

// The flag gives the machine a drive B: that is only a second letter for A:.
struct CheckCase {
  const char* script;
  bool phantomB;
  const char* message;  // "" when every word can be carried out
};

class MediaChecks : public testing::TestWithParam<CheckCase> {};

// The machine has a floppy drive A: with two disks and a fixed drive C: with one. Whether B:
// exists depends on the row.
TEST_P(MediaChecks, NameTheDriveOrDiskTheMachineLacks) {
  const CheckCase& c = GetParam();
  MachineConfig config;
  PutDrive(config, Floppy('A', 2));
  HostDrive fixed = Floppy('C', 1);
  // Reuses the floppy helper and changes only the kind. The first row accepts Insert and Eject for
  // C:, so a fixed drive is not refused for its kind.
  fixed.kind = DriveKind::kFixed;
  PutDrive(config, fixed);
  config.phantomDriveB = c.phantomB;
  KeyScriptParse parse = ParseKeyScript(c.script, KeyScriptSource::kInline);
  // A disk number the machine lacks, such as Insert:A:3, must still parse: the parser knows
  // nothing of the drives.
  ASSERT_TRUE(parse.ok()) << parse.error->Describe();
  std::optional<KeyScriptError> error = CheckMediaChanges(parse, config);
  // No error is compared as an empty string, which lets one check serve both the accepted and the
  // refused rows.
  EXPECT_EQ(error ? error->Describe() : std::string(), c.message) << c.script;
}

// B: shares the two disks of A:, so Insert:B:2 passes and Insert:B:3 fails with the count of A:.
// Messages quote the word as typed but name the drive with a capital, as for Insert:c:2, and use
// the singular for one disk.
INSTANTIATE_TEST_SUITE_P(
    KeyScript, MediaChecks,
    testing::Values(
        CheckCase{"Insert:A:1 Insert:A:2 Eject:A Insert:C:1 Eject:C", true, ""},
        CheckCase{"Insert:B:2 Eject:B", true, ""},  // B: is A:'s second letter
        CheckCase{"Enter Insert:B:2", false,
                  "word 2 Insert:B:2 (line 1, column 7) names drive B:, which the machine does not have"},
        CheckCase{"Insert:A:1 Eject:D", true,
                  "word 2 Eject:D (line 1, column 12) names drive D:, which the machine does not have"},
        CheckCase{"Insert:A:3", true, "word 1 Insert:A:3 (line 1, column 1) names disk 3, but drive A: has only 2 disks"},
        CheckCase{"Insert:B:3", true, "word 1 Insert:B:3 (line 1, column 1) names disk 3, but drive B: has only 2 disks"},
        CheckCase{"Insert:c:2", true, "word 1 Insert:c:2 (line 1, column 1) names disk 2, but drive C: has only 1 disk"}));

TEST(KeyScript, InvalidUtf8IsReported) {
  // The lone byte opens a two-byte character that the script cuts short. It counts as a word of
  // its own, so the error names word 2.
  KeyScriptParse parse = ParseKeyScript("Enter \xC3", KeyScriptSource::kInline);
  ASSERT_FALSE(parse.ok());
  EXPECT_EQ(parse.error->wordNumber, 2u);
  EXPECT_EQ(parse.error->reason, "is invalid UTF-8");
}

TEST(KeyNames, NameAndCodeAgree) {
  EXPECT_EQ(KeyName(13), "Enter");
  EXPECT_EQ(KeyName(key::kPgDn), "PgDn");
  EXPECT_EQ(KeyName(key::F(7)), "F7");
  // A code without a name gives an empty string. Such a key has to be written as a number, or as
  // its character if it is printable.
  EXPECT_EQ(KeyName(0x2D00), "");
  EXPECT_EQ(KeyName('a'), "");
  // The counter is wider than a key code on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // never end the loop.
  for (std::uint32_t code = 1; code <= 0xFFFF; ++code) {
    std::string_view name = KeyName(static_cast<std::uint16_t>(code));
    if (name.empty()) continue;
    // Checked from code to name only, because several names can lead to one code: Escape and Esc
    // both give 27, and KeyName can return just one of them.
    EXPECT_EQ(KeyCodeForName(name), code) << name;
  }
  EXPECT_EQ(KeyCodeForName("ctrlENTER"), 10);
  // The name must match in full; the start of CtrlX or CtrlEnter is not a key.
  EXPECT_FALSE(KeyCodeForName("Ctrl").has_value());
}

}  // namespace
}  // namespace qm
