// The statements PressAnyKey and PopUp, and PopUp's line breaking.
#include "installer_screen_test.h"
#include "prompts_test_support.h"

#include <algorithm>

#include "run/installer.h"
#include "run/user_interface.h"
#include "startup/run_wiring.h"
#include "statements/prompt_statements.h"
#include "statements/statement_registry.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// The first tests call PopUpLines directly to check where a text is broken and that each line gets
// the .c mark for centring. The others run whole statements on a wired installer: Run prepares the
// arguments from the script text, looks the handler up by its opcode and calls it, and the result
// is read from the screen log. Start has to come first, then Register, as both the table and the
// screen belong to the installer that Start creates.
TEST(PopUpLines, ShortTextIsOneCentredLine) {
  EXPECT_THAT(PopUpLines("Please insert disk 2.", 1), ElementsAre(".cPlease insert disk 2."));
}

TEST(PopUpLines, EmptyTextIsOneEmptyLine) { EXPECT_THAT(PopUpLines("", 1), ElementsAre(".c")); }

TEST(PopUpLines, HundredCharactersWithoutBlanksSplitAfterFiftyFourWithBothBorders) {
  // The letters change at 60, away from the break at 54, so a split that followed the content
  // would show. The second line holds 6 A and 40 B, 46 characters in all.
  const std::string text = std::string(60, 'A') + std::string(40, 'B');
  const std::vector<std::string> lines = PopUpLines(text, 2);  // width 76: break before 54
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ".c" + text.substr(0, 54));
  EXPECT_EQ(lines[1], ".c" + text.substr(54));
}

TEST(PopUpLines, BreaksAtTheLastBlankBeforeTheLimit) {
  // Width 78 with one border: the blank is looked for from index 72 back.
  std::string text;
  // The text is 14 * 6 + 3 = 87 characters long. Searching back from 72 finds the blank at 71, not
  // the later one at 77; that blank is dropped, so the lines are characters 0 to 70 and 72 to 86.
  for (int i = 0; i < 14; ++i) text += "abcde ";  // blanks at 5, 11, ..., 71, 77
  text += "end";
  const std::vector<std::string> lines = PopUpLines(text, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ".c" + text.substr(0, 71));
  EXPECT_EQ(lines[1], ".c" + text.substr(72));
}

class PromptStatementsTest : public InstallerScreenTest {
 protected:
  void Run(const std::string& text, int opcode) {
    ScriptLine line;
    line.text = text;
    line.opcode = static_cast<std::int16_t>(opcode);
    // The handler takes its arguments from the interpreter, so they must be prepared before it is
    // called. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(installer_->interpreter.PrepareArguments(line));
    StatementHandler handler = installer_->statements.Handler(opcode);
    ASSERT_NE(handler, nullptr);
    handler(*installer_);
  }
  std::vector<Dump> LogDumps() { return Dumps(machine_->ScreenLogText()); }
  void Register() { RegisterPromptStatements(installer_->statements); }

};

TEST_F(PromptStatementsTest, PopUpShowsMarkedLinesInTheAttentionAttribute) {
  Start("Enter");
  Register();
  std::uint8_t attribute = 0;
  // The attribute is sampled while the popup is open, at a cell in its text row; after Run the
  // window is gone. Returning false lets Enter reach the popup and close it.
  installer_->ui.keys.SetBoundKeyRunner([&](std::uint16_t) {
    attribute = machine_->Get().Video().At(11, 40).attribute;
    return false;
  });
  Run("PopUp \"Please insert the disk labelled Utilities.\"", op::kPopUp);
  const Dump dump = LogDumps().at(0);
  EXPECT_THAT(std::vector<std::string>(dump.rows.begin() + 10, dump.rows.begin() + 15),
              ElementsAre("                 ┌────────────────────────────────────────────┐",
                          "                 │ Please insert the disk labelled Utilities. │",
                          "                 │                                            │",
                          "                 │          Press a key to continue.          │",
                          "                 └────────────────────────────────────────────┘"));
  EXPECT_EQ(attribute, 0x4F);
  EXPECT_EQ(installer_->ui.windows.Count(), 0);
}

TEST_F(PromptStatementsTest, PopUpOfALongTextBreaksIntoCentredLines) {
  Start("Enter");
  Register();
  // The double border narrows the text as the border count of 2 does for PopUpLines, hence the
  // same break after 54 characters.
  installer_->ui.screen.Settings().mainBorder = BorderStyle::kDouble;
  Run("PopUp " + std::string(100, 'X'), op::kPopUp);
  const Dump dump = LogDumps().at(0);
  std::size_t shown = 0;
  for (const std::string& row : dump.rows) {
    // Border characters take several bytes in UTF-8, but none of those bytes can equal the ASCII
    // letter X, so counting bytes is exact.
    for (char c : row) shown += c == 'X' ? 1 : 0;
  }
  EXPECT_EQ(shown, 100u);  // nothing lost
  std::vector<std::size_t> perRow;
  for (const std::string& row : dump.rows) {
    const std::size_t count = static_cast<std::size_t>(std::count(row.begin(), row.end(), 'X'));
    // Rows without an X are borders, blanks or the key line; leaving them out keeps just the
    // broken text.
    if (count != 0) perRow.push_back(count);
  }
  EXPECT_THAT(perRow, ElementsAre(54u, 46u));
}

TEST_F(PromptStatementsTest, PressAnyKeyWritesAtTheTextPositionAndWaits) {
  Start("x");
  Register();
  Run("PressAnyKey", op::kPressAnyKey);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // With no window open and nothing written before, the text position is the top left corner.
  EXPECT_EQ(dumps[0].rows[0], "Press a key to continue.");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(PromptStatementsTest, PressAnyKeyInAWindowWritesInsideIt) {
  Start("Enter");
  Register();
  // The blank first line gives the window its width, so there is room for the text of PressAnyKey.
  std::vector<std::string> lines = {"                                ", "", ""};
  // The position counts from 1, so the border is in row 4 of the dump and the first inner row is
  // row 5.
  installer_->ui.windows.OpenPopup(5, 5, lines, 0x1F00);
  Run("PressAnyKey", op::kPressAnyKey);
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(dump.rows[5], "    │Press a key to continue.          │");
}

TEST_F(PromptStatementsTest, PressAnyKeyCtrlXAsksToQuitAndGoesOnWaiting) {
  // Ctrl-X brings up the confirmation, N refuses it, and only Enter ends the wait: three keys,
  // three dumps.
  Start("CtrlX N Enter");
  Register();
  Run("PressAnyKey", op::kPressAnyKey);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 3u);
  std::string confirm;
  for (const std::string& row : dumps[1].rows) confirm += row + "\n";
  EXPECT_NE(confirm.find("Please confirm that you wish to quit installing."), std::string::npos);
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);
}

TEST_F(PromptStatementsTest, PressAnyKeyCtrlXConfirmedEndsWithTheExitCode) {
  Start("CtrlX Y");
  Register();
  installer_->run.uiReady = true;
  // The 4 must come back in the RunEnd, which shows that the wired abort takes its exit code from
  // the run state.
  installer_->run.exitCode = 4;
  try {
    Run("PressAnyKey", op::kPressAnyKey);
    FAIL() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 4);
  }
}

TEST_F(PromptStatementsTest, OneMomentWaitsForTheInterpreter) {
  Start("");
  installer_->ui.prompts.ShowOneMoment(true);
  EXPECT_EQ(installer_->ui.windows.Count(), 0);
  StatementList script;
  // A list that is not null is what marks the interpreter as started; the script itself may be
  // empty.
  installer_->interpreterState.list = &script;  // as RunScript sets it
  installer_->ui.prompts.ShowOneMoment(true);
  EXPECT_EQ(installer_->ui.windows.Count(), 1);
  installer_->ui.prompts.ShowOneMoment(false);
  EXPECT_EQ(installer_->ui.windows.Count(), 0);
  // The script is a local and dies before the fixture's installer, so the pointer must not outlive
  // it.
  installer_->interpreterState.list = nullptr;
}

TEST_F(PromptStatementsTest, TheStartUpRegistersBothStatements) {
  // A new table is used so that the statements found later can come only from RegisterStatements.
  StatementTable table;
  EXPECT_FALSE(table.Has(op::kPopUp));
  RegisterStatements(table);
  EXPECT_TRUE(table.Has(op::kPopUp));
  EXPECT_TRUE(table.Has(op::kPressAnyKey));
}

}  // namespace
}  // namespace qm::testing
