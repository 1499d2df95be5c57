// quillmar-make's module, error index and script commands, run as a maker runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "library/scramble.h"
#include "messages/error_index_file.h"
#include "messages/language_module_file.h"
#include "messages/message_source.h"
#include "messages_test_support.h"

namespace qm {
namespace {

using testing::Bytes;
using testing::ReadFileText;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::WriteFileText;

// The tests work on the project's own English messages, so a change to their number, or to the
// messages quoted below, has to be followed here.
const std::filesystem::path kEnglishSource = std::filesystem::path(QUILLMAR_SOURCE_DIR) / "data/messages/english.txt";

// Replaces the first line of message n in a source text.
std::string WithFirstLine(std::string source, int n, const std::string& line) {
  // The newline on both sides keeps @4 from matching @40. It also means that the marker cannot be
  // the very first line of the source.
  std::string start = "\n@" + std::to_string(n) + "\n";
  std::size_t at = source.find(start);
  EXPECT_NE(at, std::string::npos) << "message " << n;
  if (at == std::string::npos) return source;
  // The search starts at the newline that ends the marker line, so a text line directly below is
  // found: for "\n@1\n" that is at + 3. Message n needs a line of its own, or the search would run
  // on to a later message.
  std::size_t lineStart = source.find("\n|", at + start.size() - 1);
  std::size_t lineEnd = source.find('\n', lineStart + 1);
  // Replaces from the bar up to the line's newline, which stays, so the line numbers of the source
  // do not shift.
  return source.replace(lineStart + 1, lineEnd - lineStart - 1, "|" + line);
}

std::string WithLanguage(std::string source, const std::string& language) {
  // As in WithFirstLine, the newline in front ties the match to the start of a line, so the word
  // inside a message does not count.
  std::size_t at = source.find("\nlanguage:");
  EXPECT_NE(at, std::string::npos);
  std::size_t end = source.find('\n', at + 1);
  return source.replace(at + 1, end - at - 1, "language: " + language);
}

// Follows a translator's steps: copy the English source, change some lines, meet a refusal, mend
// the line, build the module and dump it again. The texts are UTF-8 in the source and code page
// 437 in the module.
TEST(TranslatorFlow, GermanModuleFromACopyOfTheEnglishSource) {
  TempDir dir;
  std::string german = ReadFileText(kEnglishSource);
  ASSERT_FALSE(german.empty());
  german = WithLanguage(german, "Deutsch");
  german = WithFirstLine(german, 1, "Ja");
  german = WithFirstLine(german, 2, "J");
  german = WithFirstLine(german, 3, "Nein");
  // The literal is split because "c" is a hex digit and would otherwise be read as part of the
  // \xB6 escape. The same goes for the "e" after \x9F further down.
  german = WithFirstLine(german, 40, ".c M\xC3\xB6" "chten Sie die Installation abbrechen?");
  german = WithFirstLine(german, 58, "Einen Augenblick, bitte \xE2\x80\xA6");  // … is not in code page 437
  WriteFileText(dir / "german.txt", german);

  ToolRun bad = RunTool(dir, {"build-module", (dir / "german.txt").string(), "-o", (dir / "GERMAN.LRM").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("german.txt:"), std::string::npos) << bad.err;
  // The message names the character by its code point, because the code page has no way to show
  // it.
  EXPECT_NE(bad.err.find("U+2026"), std::string::npos) << bad.err;
  // A failed build leaves no GERMAN.LRM behind, not even a partial one.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"german.txt"});

  // Replaces the line set above, this time with characters that code page 437 has.
  german = WithFirstLine(german, 58, "Einen Augenblick, bitte...  Gr\xC3\xBC\xC3\x9F" "e");
  WriteFileText(dir / "german.txt", german);
  ToolRun run = RunTool(dir, {"build-module", (dir / "german.txt").string(), "-o", (dir / "GERMAN.LRM").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Reads the module through the library instead of the dump command, so that a mistake shared by
  // the tool's two directions would still be seen.
  ModuleLoadResult loaded = ReadLanguageModule(Bytes(ReadFileText(dir / "GERMAN.LRM")));
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  EXPECT_EQ(loaded.module.header.language, "Deutsch");
  MessageSet set = MessagesFromModule(loaded.module);
  // Messages are numbered from 0, so the last one is 221. The ASSERT also protects the indexing
  // below.
  ASSERT_EQ(set.messages.size(), 222u);
  EXPECT_EQ(set.messages[1][0], "Ja");
  EXPECT_EQ(set.messages[2][0], "J");
  EXPECT_EQ(set.messages[3][0], "Nein");
  // Message 4 was not translated and keeps its English text, as does message 36 with its eight
  // lines.
  EXPECT_EQ(set.messages[4][0], "N");
  // The two UTF-8 bytes of ö have become the single byte 0x94; in the same way ü becomes 0x81 and
  // ß becomes 0xE1 below.
  EXPECT_EQ(set.messages[40][0], ".c M\x94" "chten Sie die Installation abbrechen?");
  EXPECT_EQ(set.messages[58][0], "Einen Augenblick, bitte...  Gr\x81\xE1" "e");
  EXPECT_EQ(set.messages[36].size(), 8u);

  // And back to a source the translator can read.
  ToolRun dump = RunTool(dir, {"dump-module", (dir / "GERMAN.LRM").string()});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // Dumping turns the code page bytes back into UTF-8, so ö is two bytes again.
  EXPECT_NE(dump.out.find("\n@40\n|.c M\xC3\xB6" "chten Sie"), std::string::npos);
  // The header is the very first line of a dump; "language: Deutsch" and its newline make 18
  // characters.
  EXPECT_EQ(dump.out.substr(0, 18), "language: Deutsch\n");
}

// Goes from source to module to source and round again. The modules are compared with each other,
// and the second dump with the first, not with english.txt of the project, whose layout may differ
// from what a dump writes.
TEST(ModuleCommands, DumpAndRebuildGiveTheSameModule) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"build-module", kEnglishSource.string(), "-o", (dir / "ENGLISH.LRM").string()}).exitCode, 0);
  ToolRun dump = RunTool(dir, {"dump-module", (dir / "ENGLISH.LRM").string(), "-o", (dir / "english.txt").string()});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // With -o the text goes to the file and standard output stays empty.
  EXPECT_EQ(dump.out, "");
  ASSERT_EQ(RunTool(dir, {"build-module", (dir / "english.txt").string(), "-o", (dir / "AGAIN.LRM").string()}).exitCode,
            0);
  EXPECT_EQ(ReadFileText(dir / "AGAIN.LRM"), ReadFileText(dir / "ENGLISH.LRM"));
  // A canonical source survives the round trip byte for byte.
  ASSERT_EQ(RunTool(dir, {"dump-module", (dir / "AGAIN.LRM").string(), "-o", (dir / "again.txt").string()}).exitCode,
            0);
  EXPECT_EQ(ReadFileText(dir / "again.txt"), ReadFileText(dir / "english.txt"));
}

TEST(ModuleCommands, DumpFindsAModuleAtAnOffset) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"build-module", kEnglishSource.string(), "-o", (dir / "E.LRM").string()}).exitCode, 0);
  // Puts the module behind 512 filler bytes, as it would lie inside a larger program file.
  WriteFileText(dir / "SETUP.EXE", std::string(512, 'M') + ReadFileText(dir / "E.LRM"));
  ToolRun atZero = RunTool(dir, {"dump-module", (dir / "SETUP.EXE").string()});
  EXPECT_EQ(atZero.exitCode, 1);
  // Without --offset reading starts at byte 0, where there is no module magic, so the load is
  // refused with its error number.
  EXPECT_NE(atZero.err.find("error 2231"), std::string::npos) << atZero.err;
  ToolRun atOffset = RunTool(dir, {"dump-module", (dir / "SETUP.EXE").string(), "--offset", "512"});
  EXPECT_EQ(atOffset.exitCode, 0) << atOffset.err;
  // The last message is present, so the dump ran through to the end of the module.
  EXPECT_NE(atOffset.out.find("\n@221\n"), std::string::npos);
}

struct BadInput {
  const char* name;
  std::string command;
  std::string source;
  std::string where;  // expected "file:line" in the message
  const char* what;
};

// GoogleTest finds this by its name and the parameter's type, and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ToolRefusesBadSources : public ::testing::TestWithParam<BadInput> {};

// Runs the command twice on the same bad source, first with a new output name and then over an
// existing file. The first run must not create a file and the second must not touch the old one.
TEST_P(ToolRefusesBadSources, NamesFileAndLineAndWritesNothing) {
  const BadInput& c = GetParam();
  TempDir dir;
  WriteFileText(dir / "source.txt", c.source);
  WriteFileText(dir / "OLD.OUT", "earlier output");
  ToolRun fresh = RunTool(dir, {c.command, (dir / "source.txt").string(), "-o", (dir / "NEW.OUT").string()});
  EXPECT_EQ(fresh.exitCode, 1);
  // The start of the message is compared exactly, in the "program: file:line: " form that editors
  // can follow. For the rest a characteristic phrase is enough, so the wording can change around
  // it.
  std::string expected = "quillmar-make: " + (dir / "source.txt").string() + ":" + c.where + ": ";
  EXPECT_EQ(fresh.err.substr(0, expected.size()), expected) << fresh.err;
  EXPECT_NE(fresh.err.find(c.what), std::string::npos) << fresh.err;
  ToolRun over = RunTool(dir, {c.command, (dir / "source.txt").string(), "-o", (dir / "OLD.OUT").string()});
  EXPECT_EQ(over.exitCode, 1);
  // Shows that the source is checked before the output is replaced; opening the target for writing
  // first would already have emptied it.
  EXPECT_EQ(ReadFileText(dir / "OLD.OUT"), "earlier output");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OLD.OUT", "source.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolRefusesBadSources,
    ::testing::Values(
        BadInput{"gap", "build-module", "language: X\n@0\n|a\n@2\n|c\n", "4", "must be @1"},
        BadInput{"stray_line", "build-module", "@0\n|a\noops\n", "3", "stray line"},
        BadInput{"long_line", "build-module", "@0\n|" + std::string(256, 'x') + "\n", "2", "at most 255"},
        BadInput{"unknown_header", "build-module", "lingo: X\n@0\n", "1", "unknown header"},
        BadInput{"not_cp437", "build-module", "@0\n|\xE2\x82\xAC\n", "2", "code page 437"},
        BadInput{"errors_duplicate", "build-errors", "5 a\n6 b\n5 c\n", "3", "twice"},
        BadInput{"errors_long_text", "build-errors", "5 " + std::string(71, 'x') + "\n", "1", "at most 70"},
        BadInput{"errors_not_cp437", "build-errors", "5 \xE2\x82\xAC\n", "1", "code page 437"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(ModuleCommands, BuildErrorsWritesTheRecordFile) {
  TempDir dir;
  WriteFileText(dir / "listerrs.txt", "# test\n116 No argument.\n2 Two.\n");
  ToolRun run = RunTool(dir, {"build-errors", (dir / "listerrs.txt").string(), "-o", (dir / "listerrs.idx").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::uint8_t> file = Bytes(ReadFileText(dir / "listerrs.idx"));
  // There is a record of 77 bytes for each code from 0 up to the highest one, here 116, so two
  // explanations still make 117 records and 9009 bytes.
  EXPECT_EQ(file.size(), 117u * 77u);
  EXPECT_EQ(ReadErrorExplanation(file, 116), "No argument.");
  EXPECT_EQ(ReadErrorExplanation(file, 2), "Two.");
  // Code 3 lies inside the file but was not in the source; its record reads as an empty text.
  EXPECT_EQ(ReadErrorExplanation(file, 3), "");
}

TEST(ModuleCommands, BuildErrorsMarkdownIsTheTableInCodeOrder) {
  TempDir dir;
  // Out of order, a "|" that would split a cell, a start-up code shown as it
  // is and a character outside ASCII (kept in code page 437, shown in UTF-8).
  WriteFileText(dir / "listerrs.txt", "116 No argument.\n2020 Start-up.\n2 One | two \xC3\xBC.\n");
  ToolRun run = RunTool(dir, {"build-errors", (dir / "listerrs.txt").string(), "--markdown"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Rows are ordered by code, not by the number shown: 2116 stands before 2020 because its code is
  // 116. Codes 2 and 116 are shown with 2000 added, while 2020 stays as it is.
  EXPECT_EQ(run.out,
            "| Shown | Code | Explanation |\n|---:|---:|---|\n"
            "| 2002 | 2 | One \\| two \xC3\xBC. |\n"
            "| 2116 | 116 | No argument. |\n"
            "| 2020 | 2020 | Start-up. |\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"listerrs.txt"});
  ToolRun noOutput = RunTool(dir, {"build-errors", (dir / "listerrs.txt").string()});
  // Exit code 2 stands for a mistake on the command line, and 1 for input that could not be used.
  // Without --markdown the result is a binary file, so an output name is required.
  EXPECT_EQ(noOutput.exitCode, 2);
  EXPECT_NE(noOutput.err.find("--output is required"), std::string::npos) << noOutput.err;
}

TEST(ModuleCommands, MissingInputAndNonModulesAreClearErrors) {
  TempDir dir;
  ToolRun missing = RunTool(dir, {"build-module", (dir / "nowhere.txt").string(), "-o", (dir / "X.LRM").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nowhere.txt: cannot open"), std::string::npos) << missing.err;
  WriteFileText(dir / "NOTMOD.LRM", "hello");
  ToolRun notModule = RunTool(dir, {"dump-module", (dir / "NOTMOD.LRM").string(), "-o", (dir / "out.txt").string()});
  EXPECT_EQ(notModule.exitCode, 1);
  EXPECT_NE(notModule.err.find("not a language module"), std::string::npos) << notModule.err;
  EXPECT_NE(notModule.err.find("2231"), std::string::npos) << notModule.err;
  // Neither failed command has created its output file.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NOTMOD.LRM"});
}

TEST(ScriptCommands, ScrambleAndUnscrambleWithTheDefaultKey) {
  TempDir dir;
  const std::string plain = "ClearScreen\r\nPopUp \"Hello\"\r\nEndScript\r\n";
  WriteFileText(dir / "plain.txt", plain);
  // The empty value removes the variable from the child's environment, so a key set on the machine
  // that runs the tests cannot change the outcome.
  std::map<std::string, std::string> noSetting{{"QUILLMAR_SCRAMBLE_KEY", ""}};
  ToolRun run = RunTool(dir, {"scramble", (dir / "plain.txt").string(), "-o", (dir / "INSTALL.INF").string()}, noSetting);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::uint8_t> scrambled = Bytes(ReadFileText(dir / "INSTALL.INF"));
  // Compares with the library's result for the key 0xB7, which ties the tool's default to the one
  // checked in the scramble tests.
  EXPECT_EQ(scrambled, MakeScrambledScriptFile(Bytes(plain), 0xB7));
  run = RunTool(dir, {"unscramble", (dir / "INSTALL.INF").string(), "-o", (dir / "back.txt").string()}, noSetting);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileText(dir / "back.txt"), plain);
  // Scrambling twice would hide the script from the installer.
  run = RunTool(dir, {"scramble", (dir / "INSTALL.INF").string(), "-o", (dir / "TWICE.INF").string()}, noSetting);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("already scrambled"), std::string::npos) << run.err;
  // A plain script is not taken for a scrambled one.
  run = RunTool(dir, {"unscramble", (dir / "plain.txt").string(), "-o", (dir / "x.txt").string()}, noSetting);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("not a scrambled script"), std::string::npos) << run.err;
  // Lists the input and the two good results; TWICE.INF and x.txt of the refused runs are absent.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"INSTALL.INF", "back.txt", "plain.txt"}));
}

TEST(ScriptCommands, KeyFromTheSettingAndFromTheOption) {
  TempDir dir;
  const std::string plain = "EndScript\r\n";
  WriteFileText(dir / "plain.txt", plain);
  std::map<std::string, std::string> setting{{"QUILLMAR_SCRAMBLE_KEY", "0x21"}};
  ASSERT_EQ(RunTool(dir, {"scramble", (dir / "plain.txt").string(), "-o", (dir / "A.INF").string()}, setting).exitCode,
            0);
  // The setting is read as hex here, while the --key value below is decimal: 90 is 0x5A.
  EXPECT_EQ(Bytes(ReadFileText(dir / "A.INF")), MakeScrambledScriptFile(Bytes(plain), 0x21));
  // --key overrides the setting.
  ASSERT_EQ(RunTool(dir, {"scramble", (dir / "plain.txt").string(), "-o", (dir / "B.INF").string(), "--key", "90"},
                    setting)
                .exitCode,
            0);
  EXPECT_EQ(Bytes(ReadFileText(dir / "B.INF")), MakeScrambledScriptFile(Bytes(plain), 90));
  // The wrong key does not find the marker.
  ToolRun wrong = RunTool(dir, {"unscramble", (dir / "B.INF").string(), "-o", (dir / "x.txt").string()}, setting);
  EXPECT_EQ(wrong.exitCode, 1);
  // B.INF was scrambled with 90 and the setting supplies 0x21, so the message names the key that
  // was tried. That helps a maker who has forgotten about the variable.
  EXPECT_NE(wrong.err.find("0x21"), std::string::npos) << wrong.err;
  // The bare form carried inside an installer's file.
  ASSERT_EQ(RunTool(dir, {"scramble", "--raw", (dir / "plain.txt").string(), "-o", (dir / "RAW").string()}, setting)
                .exitCode,
            0);
  // The raw form has no marker and is as long as the script: 11 bytes here, where the file form
  // takes 20.
  EXPECT_EQ(ReadFileText(dir / "RAW"), ScrambleText(plain, 0x21));
  // As nothing in the data identifies the raw form, --raw has to be given again on the way back.
  ASSERT_EQ(RunTool(dir, {"unscramble", "--raw", (dir / "RAW").string(), "-o", (dir / "raw.txt").string()}, setting)
                .exitCode,
            0);
  EXPECT_EQ(ReadFileText(dir / "raw.txt"), plain);
}

// A bad key stops both commands before an output file is made. The message starts with the place
// the key came from, the variable or the option, so that the maker knows which one to correct.
TEST(ScriptCommands, BadKeysAreClearErrors) {
  TempDir dir;
  WriteFileText(dir / "plain.txt", "EndScript\r\n");
  ToolRun badSetting = RunTool(dir, {"scramble", (dir / "plain.txt").string(), "-o", (dir / "A.INF").string()},
                               {{"QUILLMAR_SCRAMBLE_KEY", "300"}});
  EXPECT_EQ(badSetting.exitCode, 1);
  EXPECT_NE(badSetting.err.find("QUILLMAR_SCRAMBLE_KEY: "), std::string::npos) << badSetting.err;
  EXPECT_NE(badSetting.err.find("out of range"), std::string::npos) << badSetting.err;
  ToolRun badOption =
      RunTool(dir, {"unscramble", (dir / "plain.txt").string(), "-o", (dir / "A.TXT").string(), "--key", "0xZZ"});
  EXPECT_EQ(badOption.exitCode, 1);
  EXPECT_NE(badOption.err.find("--key: "), std::string::npos) << badOption.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"plain.txt"});
}

// One wrong command line and the two variable parts of the answer. The fixed parts around them are
// put together in the loop.
struct UsageCase {
  std::vector<std::string> words;
  std::string message;  // the first line, after "quillmar-make: "
  std::string help;     // the command the second line points at
};

// Mistakes on the command line read as GNU tools report them, exit code 2.
TEST(ToolUsage, MistakesAreNamedTheGnuWay) {
  // Once a command is known, the hint leads to the help of that command; before that it leads to
  // the general help. A missing or surplus argument is prefixed with the command's name, an
  // unrecognized option is not.
  const UsageCase cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'", "quillmar-make --help"},
      {{}, "no command given", "quillmar-make --help"},
      {{"frobnicate"}, "unknown command 'frobnicate'", "quillmar-make --help"},
      {{"list"}, "list: LIBRARY is required", "quillmar-make list --help"},
      {{"list", "A.PVL", "B.PVL"}, "list: unexpected argument 'B.PVL'", "quillmar-make list --help"},
      {{"extract", "A.PVL", "--too=x"}, "unrecognized option '--too=x'", "quillmar-make extract --help"},
  };
  TempDir dir;
  for (const UsageCase& c : cases) {
    ToolRun run = RunTool(dir, c.words);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // The whole of standard error is compared, so an extra line, such as a full usage text, would
    // fail the test.
    EXPECT_EQ(run.err, "quillmar-make: " + c.message + "\nTry '" + c.help + "'.\n");
  }
  // Help is an answer and not an error: it goes to standard output with exit code 0, and "list"
  // does not ask for its LIBRARY first.
  ToolRun help = RunTool(dir, {"list", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: quillmar-make list"), std::string::npos) << help.out;
}

// check compiles a script as the installer's start-up does and names every
// error by file and line; bundle refuses a script that does not compile.
TEST(ScriptCheck, ReportsEachErrorByFileAndLine) {
  TempDir dir;
  // Given to check by --errors, since the expected messages contain the explanations along with
  // the numbers. A changed wording in the index has to be changed in the table too.
  const std::string index = (std::filesystem::path(QUILLMAR_DATA_DIR) / "listerrs.idx").string();
  struct Case {
    std::string script;
    std::string err;  // what check prints, with SCRIPT for the script's path
  };
  const Case cases[] = {
      {"ClearScreen\r\n  Frobnicate\r\nBeep\r\nWobble 2\r\n",
       "SCRIPT:2: \"Frobnicate\": Unknown statement in the installation script. (error 2025)\n"
       "SCRIPT:4: \"Wobble 2\": Unknown statement in the installation script. (error 2025)\n"},
      {"Procedure Tidy\r\nBeep\r\n", "SCRIPT:1: Procedure without a matching EndProcedure. (error 2218)\n"},
      {"DefineVariables\r\nNumber [Count] := 1x\r\nEndDefineVariables\r\n",
       "SCRIPT:2: \"1x\": A number holds a character that is not a digit. (error 2084)\n"},
      {"InCase [Number1] is\r\n=1: Beep\r\n", "SCRIPT: InCase and EndInCase lines do not balance. (error 2242)\n"},
  };
  for (const Case& c : cases) {
    const std::string script = (dir / "SETUP.INF").string();
    WriteFileText(dir / "SETUP.INF", c.script);
    ToolRun run = RunTool(dir, {"check", script, "--errors", index});
    EXPECT_EQ(run.exitCode, 1) << c.script;
    std::string expected = c.err;
    // Puts the real path in for each placeholder, two in the first case. The search starts from
    // the beginning every time, so the loop ends only if the path itself does not contain the word
    // SCRIPT.
    for (std::size_t at; (at = expected.find("SCRIPT")) != std::string::npos;) expected.replace(at, 6, script);
    EXPECT_EQ(run.err, expected) << c.script;
  }
}

TEST(ScriptCheck, AScriptThatCompilesPassesPlainAndScrambled) {
  TempDir dir;
  WriteFileText(dir / "GOOD.TXT", "ClearScreen\r\nIf [Number1] = 1\r\n  Beep\r\nEndIf\r\n");
  // A valid script must pass in silence, also when a language module is named.
  ToolRun plain = RunTool(dir, {"check", (dir / "GOOD.TXT").string(), "--module",
                                (std::filesystem::path(QUILLMAR_DATA_DIR) / "ENGLISH.LRM").string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  ASSERT_EQ(RunTool(dir, {"scramble", (dir / "GOOD.TXT").string(), "-o", (dir / "GOOD.INF").string()}).exitCode, 0);
  // No option tells check that the file is scrambled; it has to find that out from the file. Both
  // runs inherit the same environment, so they use the same key.
  ToolRun scrambled = RunTool(dir, {"check", (dir / "GOOD.INF").string()});
  EXPECT_EQ(scrambled.exitCode, 0) << scrambled.err;
  // Names the script as its own module. The script has passed above, so the failure must come from
  // the module, and the message has to start from that file.
  ToolRun badModule = RunTool(dir, {"check", (dir / "GOOD.TXT").string(), "--module", (dir / "GOOD.TXT").string()});
  EXPECT_EQ(badModule.exitCode, 1);
  EXPECT_NE(badModule.err.find("GOOD.TXT: "), std::string::npos) << badModule.err;
}

TEST(ScriptCheck, BundleRefusesAScriptThatDoesNotCompile) {
  TempDir dir;
  WriteFileText(dir / "SETUP.INF", "Frobnicate\r\n");
  // Stands in for the installer program. These 64 bytes are enough for bundle, which the forced
  // run below shows.
  WriteFileText(dir / "STUB.EXE", std::string(64, 'x'));
  const std::vector<std::string> bundle{"bundle", "--exe", (dir / "STUB.EXE").string(), "--script",
                                        (dir / "SETUP.INF").string(), "-o", (dir / "OUT.EXE").string()};
  ToolRun refused = RunTool(dir, bundle);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("SETUP.INF:1: \"Frobnicate\""), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
  // Checked before the forced run, which writes to the same path.
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT.EXE"));
  std::vector<std::string> forced = bundle;
  // The option goes right behind the command word, and all other arguments stay the same. The
  // success that follows therefore shows that the script check alone caused the refusal.
  forced.insert(forced.begin() + 1, "--no-check");
  EXPECT_EQ(RunTool(dir, forced).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "OUT.EXE"));
}

}  // namespace
}  // namespace qm
