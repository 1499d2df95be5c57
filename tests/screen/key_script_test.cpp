#include "machine/key_script.h"

#include <gtest/gtest.h>

#include "machine/presenter.h"

namespace qm {
namespace {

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

class GoodScripts : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodScripts, GiveTheirKeys) {
  const GoodCase& c = GetParam();
  KeyScriptParse parse = ParseKeyScript(c.script, c.source);
  ASSERT_TRUE(parse.ok()) << parse.error->Describe();
  EXPECT_EQ(parse.keys, c.keys) << c.script;
}

constexpr auto kInline = KeyScriptSource::kInline;
constexpr auto kFile = KeyScriptSource::kFile;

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
  EXPECT_TRUE(parse.keys.empty());
  EXPECT_EQ(parse.error->Describe(), c.message);
}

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
        BadCase{"# not a comment inline", kInline, "word 2 not (line 1, column 3) is not a key name"}));

TEST(KeyScript, InvalidUtf8IsReported) {
  KeyScriptParse parse = ParseKeyScript("Enter \xC3", KeyScriptSource::kInline);
  ASSERT_FALSE(parse.ok());
  EXPECT_EQ(parse.error->wordNumber, 2u);
  EXPECT_EQ(parse.error->reason, "is invalid UTF-8");
}

TEST(KeyNames, NameAndCodeAgree) {
  EXPECT_EQ(KeyName(13), "Enter");
  EXPECT_EQ(KeyName(key::kPgDn), "PgDn");
  EXPECT_EQ(KeyName(key::F(7)), "F7");
  EXPECT_EQ(KeyName(0x2D00), "");
  EXPECT_EQ(KeyName('a'), "");
  for (std::uint32_t code = 1; code <= 0xFFFF; ++code) {
    std::string_view name = KeyName(static_cast<std::uint16_t>(code));
    if (name.empty()) continue;
    EXPECT_EQ(KeyCodeForName(name), code) << name;
  }
  EXPECT_EQ(KeyCodeForName("ctrlENTER"), 10);
  EXPECT_FALSE(KeyCodeForName("Ctrl").has_value());
}

}  // namespace
}  // namespace qm
