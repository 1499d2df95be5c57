// The trace view: its lines, its title and the box it shows before a statement.
#include "installer_screen_test.h"
#include "prompts_test_support.h"

#include "run/installer.h"
#include "run/user_interface.h"
#include "statements/trace_view.h"

namespace qm::testing {
namespace {

// Checks the text the trace view builds for a statement and the box that shows it. Start brings up
// the installer and then gives the built-in values fixed contents, so that the lines can be
// compared whole. ScriptViewLines puts the statement first, then the free memory, six built-in
// values and the variables; ShowScriptView displays the result with the scrolling box and then
// restores the settings it changed.
class TraceViewTest : public InstallerScreenTest {
 protected:
  void Start(const std::string& keys) {
    // The base Start runs first because the assignments below need the installer.
    InstallerScreenTest::Start(keys);
    installer_->sources.installFromDirectory = "A:\\";
    installer_->sources.installFromDrive = 'A';
    installer_->builtIns.installationDirectory = "C:\\PRODUCT";
    installer_->builtIns.additionalSpaceRequired = 2048;
    installer_->survey.profile.bootDrive = 'C';
    installer_->survey.profile.windowsDirectory = "C:\\WINDOWS\\";
  }
  // The line number counts from 0, while the view shows it from 1: 11 is displayed as 12.
  static ScriptLine Statement(std::string text, int line) {
    ScriptLine statement;
    statement.text = std::move(text);
    statement.line = static_cast<std::int32_t>(line);
    return statement;
  }

};

TEST_F(TraceViewTest, LinesHoldTheStatementMemoryAndTheInstallersValues) {
  // No keys are queued, since building the lines does not open a window.
  Start("");
  const std::vector<std::string> lines = ScriptViewLines(*installer_, Statement("PopUp \"Hello\"", 11));
  // Guards the indexes up to 7 below, which would otherwise read past a shorter list.
  ASSERT_GE(lines.size(), 8u);
  char freeLine[40];
  // Free memory is not a fixed number, so the expected text is worked out from the machine. It
  // counts in paragraphs of 16 bytes.
  std::snprintf(freeLine, sizeof freeLine, "FreeRunMemory = %6ld",
                static_cast<long>(machine_->Get().LargestFreeParagraphs()) * 16);
  // The line number takes 5 columns and a blank, then the statement is padded to 70: 13 characters
  // and 57 blanks.
  EXPECT_EQ(lines[0], "   12 PopUp \"Hello\"" + std::string(70 - 13, ' '));
  EXPECT_EQ(lines[1], freeLine);
  // The name field is 23 wide, so this longer name loses its last letter and its closing bracket.
  // Numbers are padded to 12.
  EXPECT_EQ(lines[2], "P [AdditionalSpaceRequire = 2048        ");
  EXPECT_EQ(lines[3], "P [BootDrive]             = C");
  // Directories are padded to 49, which makes 2 + 23 + 3 + 49 = 77 columns in all.
  EXPECT_EQ(lines[4], "P [InstallationDirectory] = C:\\PRODUCT" + std::string(49 - 10, ' '));
  EXPECT_EQ(lines[5], "P [InstallFromDirectory]  = A:\\" + std::string(49 - 3, ' '));
  EXPECT_EQ(lines[6], "P [InstallFromDrive]      = A");
  EXPECT_EQ(lines[7], "P [WindowsDirectory]      = C:\\WINDOWS\\" + std::string(49 - 11, ' '));
  // 78 columns are what an 80 column screen leaves between two side borders.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u);
}

TEST_F(TraceViewTest, VariablesOfTheMainScriptAreListedByKind) {
  Start("");
  VariableStore& store = installer_->variables;
  store.StartLevel(0);
  store.AddVariable(0, VariableKind::kNumber, "[Count]").number = -5;
  store.AddVariable(0, VariableKind::kString, "[Name]").text = "Quillmar";
  store.AddVariable(0, VariableKind::kString, "[Empty]");
  store.AddVariable(0, VariableKind::kDirectory, "[Target]").text = "C:\\APP";
  store.AddVariable(0, VariableKind::kYesOrNo, "[Ready]").flag = 1;
  const std::vector<std::string> lines = ScriptViewLines(*installer_, Statement("Beep", 0));
  // Skips the eight lines checked above, which come before the variables.
  const std::vector<std::string> variables(lines.begin() + 8, lines.end());
  // The list goes by kind and not by the order of adding: numbers, directories, strings, then yes
  // or no values. [Target] therefore comes before [Name], although it was added later; within a
  // kind, [Name] stays ahead of [Empty].
  EXPECT_EQ(variables, (std::vector<std::string>{
                           "N [Count]      = -5          ",
                           "D [Target]     = C:\\APP" + std::string(60 - 6, ' '),
                           "S [Name]       = Quillmar" + std::string(60 - 8, ' '),
                           "S [Empty]      = " + std::string(60, ' '),
                           "L [Ready]      = Y",
                       }));
}

TEST_F(TraceViewTest, TitleNamesTheKeys) {
  // The title is in the screen's own character codes; in a dump, \xC4 appears as the horizontal
  // line and \x18 and \x19 as the up and down arrows.
  EXPECT_EQ(ScriptViewTitle(), " ScriptView " + std::string(30, '\xC4') + " \x18 \x19 PgUp PgDn Home End Esc CtrlX ");
}

TEST_F(TraceViewTest, ShownAtTheTopWithFiveRowsUntilEsc) {
  Start("PgDn Esc");
  // Without the trace mode ShowScriptView shows nothing, as the last test checks.
  installer_->ui.settings.traceMode = true;
  // Turned on beforehand so that the check at the end can tell a restored setting from one left
  // off.
  installer_->ui.screen.Settings().shadows = true;
  ShowScriptView(*installer_, Statement("PopUp \"Hello\"", 11));
  const std::vector<Dump> dumps = Dumps(machine_->ScreenLogText());
  ASSERT_EQ(dumps.size(), 2u);
  const std::vector<std::string>& rows = dumps[0].rows;
  EXPECT_EQ(rows[0].rfind("╔═ ScriptView ──────────────────────────────", 0), 0u) << rows[0];
  EXPECT_NE(rows[0].find("↑ ↓ PgUp PgDn Home End Esc CtrlX"), std::string::npos);
  EXPECT_NE(rows[1].find("   12 PopUp \"Hello\""), std::string::npos);
  // Row 0 is the border, so row 5 holds the fifth and last visible line.
  EXPECT_NE(rows[5].find("P [InstallationDirectory] = C:\\PRODUCT"), std::string::npos);
  EXPECT_EQ(rows[6].rfind("╚", 0), 0u);
  EXPECT_NE(rows[6].find("↓"), std::string::npos);
  // Eight lines: a page down lands on the last page, from the fourth line.
  EXPECT_NE(dumps[1].rows[1].find("P [BootDrive]"), std::string::npos);
  // Border, shadows and the row limit come back.
  EXPECT_EQ(installer_->ui.screen.Settings().popupBorder, BorderStyle::kSingle);
  EXPECT_TRUE(installer_->ui.screen.Settings().shadows);
  EXPECT_EQ(installer_->ui.settings.maxScrollingLines, 0);
  EXPECT_EQ(installer_->ui.windows.Count(), 0);
}

TEST_F(TraceViewTest, NothingWhileTheTraceModeIsOff) {
  // With no key queued and no dump expected, the call has to return without opening the box.
  Start("");
  ShowScriptView(*installer_, Statement("Beep", 0));
  EXPECT_TRUE(Dumps(machine_->ScreenLogText()).empty());
}

}  // namespace
}  // namespace qm::testing
