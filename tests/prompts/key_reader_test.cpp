// The key reader: extended keys, flushing, and keys bound to procedures,
// which run with the screen and settings put back afterwards.
#include "installer_screen_test.h"
#include "prompts_test_support.h"

#include "main_script_lines.h"
#include "messages/language_module_file.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/control_flow.h"
#include "values/text_expansion.h"

namespace qm::testing {
namespace {

// These tests follow a key from its raw code to the caller of ReadKey. A key without a binding is
// returned, while a bound one runs its procedure through the runProcedure callback and comes back
// as 0, so that a prompt goes on waiting. While a procedure runs, hotKeyDepth and the entry's
// running mark are set; they must be cleared again however the procedure ends. Most cases put a
// lambda in place of the procedure, and the last one compiles and runs a real script.
TEST(NormalizeKeyCode, EnhancedKeyboardPrefixCountsAsZero) {
  // The low byte E0 counts as 00 when the high byte holds a scan code, so 0x48E0 becomes 0x4800,
  // the Up key.
  EXPECT_EQ(NormalizeKeyCode(0x48E0), key::kUp);
  EXPECT_EQ(NormalizeKeyCode(0x53E0), key::kDel);
  EXPECT_EQ(NormalizeKeyCode(key::kUp), key::kUp);
  EXPECT_EQ(NormalizeKeyCode('Y'), 'Y');
  // With a high byte of 0 there is no scan code, so E0 is the character and must be kept.
  EXPECT_EQ(NormalizeKeyCode(0x00E0), 0x00E0);  // the character E0h itself
}

class InstallerKeysTest : public InstallerScreenTest {
 protected:
  Installer& In() { return *installer_; }
  TextUserInterface& Ui() { return installer_->ui; }
  // The index counts from 0: F2 is 1, F5 is 4, Esc is 10 and Ctrl-X is 11. It is not checked, so
  // it must lie within the table.
  void Bind(int index, std::string procedure) { In().keyBindings.entries[static_cast<std::size_t>(index)].procedure = std::move(procedure); }
};

TEST_F(InstallerKeysTest, UnboundKeysReachThePrompt) {
  Start("F5 Enter");
  EXPECT_EQ(Ui().keys.ReadKey(false), key::F(5));
  EXPECT_EQ(Ui().keys.ReadKey(false), key::kEnter);
}

TEST_F(InstallerKeysTest, BoundKeyRunsItsProcedureAndItsScreenChangesVanish) {
  Start("F5 Y");
  Bind(4, "SHOWHELP");
  std::vector<std::string> ran;
  int depthInside = -1;
  bool runningInside = false;
  // The callback is set after Start, which creates a new installer. It notes the marks from
  // inside, as they are cleared again by the time AskYesNo returns.
  Ui().runProcedure = [&](const std::string& name) {
    ran.push_back(name);
    depthInside = In().run.hotKeyDepth;
    runningInside = In().keyBindings.entries[4].running;
    // The procedure draws, changes settings and leaves a window open.
    std::vector<std::string> lines = {"Help text"};
    // The window is left open on purpose: the count of 0 checked later shows that the reader
    // closes what a procedure leaves behind.
    Ui().windows.OpenPopup(2, 2, lines, 0x1E00);
    Ui().screen.Settings().popupAttribute = 0x2F00;
    Ui().settings.escaped = true;
    Ui().settings.oneMoment = false;
    Ui().settings.allowEscape = true;
    Ui().screen.Cells().WriteString(24, 0, "changed", 0x07);
  };
  // Taken before the question opens, so the final comparison covers both the closed question and
  // the text written in row 24.
  const std::vector<std::string> before = ScreenRows(machine_->Get().Video());
  const bool yes = Ui().prompts.AskYesNo(kCentred, kCentred, "NONE", {"Go on?"});
  EXPECT_TRUE(yes);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "SHOWHELP");
  EXPECT_EQ(depthInside, 1);
  EXPECT_TRUE(runningInside);
  EXPECT_EQ(In().run.hotKeyDepth, 0);
  EXPECT_FALSE(In().keyBindings.entries[4].running);
  EXPECT_EQ(Ui().windows.Count(), 0);
  EXPECT_EQ(Ui().screen.Settings().popupAttribute, 0x3F00);
  EXPECT_FALSE(Ui().settings.escaped);
  EXPECT_TRUE(Ui().settings.oneMoment);
  EXPECT_TRUE(Ui().settings.allowEscape);  // a switch the procedure set stays set
  EXPECT_EQ(ScreenRows(machine_->Get().Video()), before);
  // The question waited for the Y after the procedure, on the same screen.
  const std::vector<Dump> dumps = Dumps(machine_->ScreenLogText());
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[1].rows, dumps[0].rows);
}

TEST_F(InstallerKeysTest, BoundKeysWaitWhileAProcedureRuns) {
  // The first F5 starts the procedure, the second F5 and the first Enter are read inside it, and
  // the last Enter is left for the read at the end.
  Start("F5 F5 Enter Enter");
  Bind(4, "HELP");
  int runs = 0;
  std::uint16_t keyInside = 0;
  Ui().runProcedure = [&](const std::string&) {
    ++runs;
    keyInside = Ui().keys.ReadKey(false);  // the second F5 reaches the procedure's prompt
    Ui().keys.ReadKey(false);
  };
  // 0 tells the caller that the key was used up by its procedure.
  EXPECT_EQ(Ui().keys.ReadKey(false), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(keyInside, key::F(5));
  EXPECT_EQ(Ui().keys.ReadUnboundKey(false), key::kEnter);
}

TEST_F(InstallerKeysTest, EscAndCtrlXCanBeBound) {
  Start("CtrlX Esc");
  Bind(11, "QUITHELP");
  Bind(10, "BACK");
  std::vector<std::string> ran;
  Ui().runProcedure = [&](const std::string& name) { ran.push_back(name); };
  EXPECT_EQ(Ui().keys.ReadKey(false), 0);
  EXPECT_EQ(Ui().keys.ReadKey(false), 0);
  // The procedures run in the order of the keys, not in that of the table entries.
  EXPECT_EQ(ran, (std::vector<std::string>{"QUITHELP", "BACK"}));
}

TEST_F(InstallerKeysTest, RunEndInsideAProcedureClearsTheMarks) {
  Start("F2");
  Bind(1, "FAIL");
  // The exception passes through ReadKey, so the marks have to be cleared on that way out as well;
  // a mark left set would make later bound keys look as if a procedure were still running.
  Ui().runProcedure = [](const std::string&) { throw RunEnd{9}; };
  EXPECT_THROW(Ui().keys.ReadKey(false), RunEnd);
  EXPECT_EQ(In().run.hotKeyDepth, 0);
  EXPECT_FALSE(In().keyBindings.entries[1].running);
}

// A whole script: F5 bound with LetButton, pressed at PressAnyKey.
TEST_F(InstallerKeysTest, ScriptProcedureBoundToF5RunsFromAPrompt) {
  // F5 runs Help from PressAnyKey, Space closes its PopUp, and Enter ends PressAnyKey.
  Start("F5 Space Enter");
  StatementList script;
  const std::vector<std::string> lines = {
      "Procedure Help", "PopUp \"Help for the installation\"", "EndProcedure",
      "LetButton <F5> Do Help", "PressAnyKey", "[Number1] := 7"};
  ASSERT_EQ(test_support::LoadMainScript(In(), lines, script), CompileResult::kCompiled);
  In().variables.StartLevel(0);
  try {
    // The run may end by a RunEnd, which is no failure here; the dumps and the variable decide the
    // result.
    In().interpreter.RunScript(script, In());
  } catch (const RunEnd&) {
  }
  const std::vector<Dump> dumps = Dumps(machine_->ScreenLogText());
  ASSERT_GE(dumps.size(), 3u) << machine_->ConsoleText() << machine_->ScreenLogText();
  // PressAnyKey's line, then the procedure's PopUp over it, then the line again.
  EXPECT_EQ(dumps[0].rows[0], "Press a key to continue.");
  std::string popup;
  for (const std::string& row : dumps[1].rows) popup += row + "\n";
  EXPECT_NE(popup.find("Help for the installation"), std::string::npos);
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);
  // The assignment follows PressAnyKey in the script, so 7 proves that the script went on after
  // the prompt.
  EXPECT_EQ(In().variables.GetVariableText("[Number1]").value_or(""), "7");
  EXPECT_EQ(In().run.hotKeyDepth, 0);
}

}  // namespace
}  // namespace qm::testing
