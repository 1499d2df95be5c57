// GetMenuChoice in scripts: its options and errors, items from statements
// and TextArrays, descriptions, the choice flags InCase lines test, the last
// choice and CHOICETEXT.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../prompts/prompts_test_support.h"
#include "../spine/spine_test_support.h"
#include "base/run_end.h"
#include "compile_lines.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/control_flow.h"
#include "statements/menu_statement.h"
#include "statements/settings_statements.h"
#include "tui/menu_engine.h"
#include "values/text_expansion.h"

namespace qm::testing {
namespace {

// An installer on a test machine with the statements registered. Scripts run
// as a nested run, so that a reported error abandons the script and leaves
// its code behind instead of ending the process.
class MenuStatementTest : public ::testing::Test {
 protected:
  // Builds a new machine and installer, so a test can call it again to start over with other keys,
  // tone counts and screen logs. The keys are queued here, before the script runs.
  void Start(const std::string& keys) {
    machine_ = std::make_unique<TestMachine>(MachineWithKeys(keys));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    installer_ = std::make_unique<Installer>(machine_->Get());
    Installer& in = *installer_;
    in.catalog = EnglishCatalog();
    WireSubsystems(in);
    ReporterHooks reporterHooks;
    // Moving to the last statement leaves the interpreter nothing more to run, which ends the
    // script without an exception. The counter tells Run that an error was the cause. An empty or
    // absent list is left alone, since size() - 1 would wrap around.
    reporterHooks.endCurrentRun = [this] {
      InterpreterState& state = installer_->interpreterState;
      if (state.list != nullptr && !state.list->empty()) state.current = state.list->size() - 1;
      ++abandoned_;
    };
    in.reporter.SetHooks(reporterHooks);
    in.ui.screen.InitWindows(WindowStartup{});
  }

  // Runs the lines; the code of the error that abandoned them, or 0.
  int Run(const std::vector<std::string>& lines) {
    // The compiled list is kept in the fixture because the interpreter state refers to it by
    // pointer, which the hook above follows.
    list_ = test_support::CompileLinesQuietly(lines);
    // A depth of 1 makes this count as a nested run. It is set back below on both paths, as the
    // catch lets a RunEnd continue there.
    installer_->run.hotKeyDepth = 1;
    installer_->run.scriptErrorCode = 0;
    abandoned_ = 0;
    try {
      installer_->interpreter.RunScript(list_, *installer_);
    } catch (const RunEnd& end) {
      ended_ = end.exitCode;
    }
    installer_->run.hotKeyDepth = 0;
    // An error code counts only if the hook ran. A script that ended through RunEnd gives 0 here
    // as well, so a test that expects such an end has to look at ended_.
    return abandoned_ == 0 ? 0 : installer_->run.scriptErrorCode;
  }

  Installer& In() { return *installer_; }
  // Indexed by choice number, so item 1 is at [1].
  const std::array<std::uint8_t, 256>& Flags() { return installer_->interpreterState.selectorTable; }
  // The log is parsed anew on each call. The tests below find one dump for each key read, showing
  // the screen as it was before that key took effect.
  std::vector<Dump> LogDumps() { return Dumps(machine_->ScreenLogText()); }
  // Joins the rows with line ends so that one search covers the whole screen, while a match cannot
  // run from one row into the next.
  static std::string Text(const Dump& dump) {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }

  // Members are destroyed in reverse order, so the installer goes before the machine it was built
  // on.
  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Installer> installer_;
  StatementList list_;
  int abandoned_ = 0;
  // Holds the exit code once a RunEnd has reached Run, and stays empty otherwise.
  std::optional<int> ended_;
};

struct OptionCase {
  const char* text;
  int error;
};

class MenuOptionErrorTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MenuOptionErrorTest, Codes) {
  EXPECT_EQ(ParseMenuOptions(GetParam().text).errorCode, GetParam().error) << GetParam().text;
}

// An unknown word and an unknown colour pair share one code. A title needs both quotes, and a
// position fails alike for column 81, a missing comma and a missing closing bracket.
INSTANTIATE_TEST_SUITE_P(Table, MenuOptionErrorTest,
                         ::testing::Values(OptionCase{"", 0}, OptionCase{"AllowMultiple SpecialKeys", 0},
                                           OptionCase{"Sideways", menu_error::kBadOption},
                                           OptionCase{"YellowOnPlaid", menu_error::kBadOption},
                                           OptionCase{"UseHeader Title", menu_error::kBadHeader},
                                           OptionCase{"UseHeader \"Title", menu_error::kBadHeader},
                                           OptionCase{"UseHeader", menu_error::kBadHeader},
                                           OptionCase{"@xy(81,3)", menu_error::kBadPosition},
                                           OptionCase{"@xy(3 3)", menu_error::kBadPosition},
                                           OptionCase{"@xy(3,3", menu_error::kBadPosition}));

TEST(MenuOptionsTest, EveryOption) {
  const MenuOptionsResult parsed = ParseMenuOptions(
      "whiteONred @xy(5,CENTER) highlight 3 UseHeader \"Pick one\" AllowMultiple AllowIfNone SpecialKeys");
  ASSERT_EQ(parsed.errorCode, 0);
  const MenuOptions& o = parsed.options;
  EXPECT_EQ(o.style, "whiteONred");
  // The column comes first in @xy, then the row; either may be a word such as CENTER instead of a
  // number.
  EXPECT_EQ(o.column, 5);
  EXPECT_EQ(o.row, kCentred);
  EXPECT_EQ(o.highlight, 3);
  EXPECT_EQ(o.title, "Pick one");
  EXPECT_TRUE(o.multiple);
  EXPECT_FALSE(o.preselectAll);
  EXPECT_TRUE(o.allowNone);
}

TEST(MenuOptionsTest, DefaultsAndSpecialValues) {
  MenuOptions o = ParseMenuOptions("").options;
  EXPECT_EQ(o.style, "NONE");
  EXPECT_EQ(o.column, kCentred);
  EXPECT_EQ(o.row, kCentred);
  EXPECT_EQ(o.highlight, 1);
  EXPECT_FALSE(o.title.has_value());
  EXPECT_FALSE(o.multiple);
  EXPECT_FALSE(o.allowNone);
  o = ParseMenuOptions("highlight 0").options;
  // Zero and text that is not a number are no errors: the highlight falls back to the first item.
  EXPECT_EQ(o.highlight, 1);
  o = ParseMenuOptions("highlight many").options;
  EXPECT_EQ(o.highlight, 1);
  o = ParseMenuOptions("PreselectAll AllowIfNone ConfirmIfNone").options;
  // PreselectAll turns multiple selection on by itself, without AllowMultiple.
  EXPECT_TRUE(o.multiple);
  EXPECT_TRUE(o.preselectAll);
  // The later option wins: ConfirmIfNone, like DisallowIfNone below, takes back an AllowIfNone
  // that stands before it.
  EXPECT_FALSE(o.allowNone);
  o = ParseMenuOptions("AllowIfNone DisallowIfNone").options;
  EXPECT_FALSE(o.allowNone);
  o = ParseMenuOptions("UseHeader \"BlankString\"").options;
  // This quoted word means no title, so the result is an absent value and not the word itself.
  EXPECT_FALSE(o.title.has_value());
  o = ParseMenuOptions("@xy(WHERENOW, WHERENOW)").options;
  EXPECT_EQ(o.column, kAtCursorColumn);
  EXPECT_EQ(o.row, kAtCursorRow);
  o = ParseMenuOptions("UseHeader \"" + std::string(90, 't') + "\"").options;
  // A title of 90 characters is cut to the limit without an error.
  EXPECT_EQ(o.title->size(), kMenuTitleLimit);
}

TEST_F(MenuStatementTest, ChoiceTitleAndCursorAfterTheBlock) {
  Start("Down Enter");
  EXPECT_EQ(Run({"GetMenuChoice UseHeader \"Choose\"", "Basic", "\"Advanced\"", "EndGetMenuChoice", "Beep"}), 0);
  EXPECT_EQ(In().menuResults.lastChoice, 2);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "Advanced");
  EXPECT_EQ(machine_->ToneStarts(), 1u);  // the statement after EndGetMenuChoice ran
  // The first dump was made before Down took effect, so the mark is still on Basic. Rows count
  // from 0 here: two items start at screen row (25 - 2) / 2 = 11, which puts the border at index
  // 10. The quotes around the second item are gone.
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(dump.rows[10], "                                 ┌──Choose───┐");
  EXPECT_EQ(dump.rows[11], "                                 │ √Basic    │");
  EXPECT_EQ(dump.rows[12], "                                 │  Advanced │");
  EXPECT_EQ(Flags()[2], 1);
  EXPECT_EQ(Flags()[1], 0);
}

TEST_F(MenuStatementTest, ChoiceFlagsSelectTheInCaseLines) {
  // Branch n beeps n times: the tones tell which branch ran.
  const std::vector<std::string> script = {"GetMenuChoice", "One", "Two", "Three", "EndGetMenuChoice",
                                           "InCase choice is", "=1: Beep", "=2: Beep", "Beep", "=3: Beep", "Beep",
                                           "Beep", "EndInCase"};
  Start("Down Down Enter");
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(machine_->ToneStarts(), 3u);
  // A new machine counts its tones from 0, so two are expected here and not the three of the first
  // run added to them.
  Start("Down Enter");
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(machine_->ToneStarts(), 2u);
}

TEST_F(MenuStatementTest, MultipleSelectionRunsEveryMarkedBranch) {
  const std::vector<std::string> script = {"GetMenuChoice AllowMultiple", "One", "Two", "Three", "EndGetMenuChoice",
                                           "InCase choice is", "=1: Beep", "=2: Beep", "Beep", "=3: Beep", "Beep",
                                           "Beep", "EndInCase"};
  // Space marks an item without moving the highlight, so it takes two Downs to get from item 1 to
  // item 3. Branch 1 beeps once and branch 3 three times, four tones in all.
  Start("Space Down Down Space Enter");
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(machine_->ToneStarts(), 4u);  // branches 1 and 3
  EXPECT_EQ(In().menuResults.lastChoice, 3);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "Three");
}

TEST_F(MenuStatementTest, CuaMultipleSelectionSnapshot) {
  Start("Space Down Down Space Enter");
  EXPECT_EQ(Run({"SetDisplayModeTo CUA", "GetMenuChoice AllowMultiple UseHeader \"Components\"", "Program files",
                 "Examples", "Documentation", "EndGetMenuChoice"}),
            0);
  const std::vector<Dump> dumps = LogDumps();
  // Five keys give five dumps. The last one, at index 4, was made before Enter and so shows both
  // marks.
  ASSERT_EQ(dumps.size(), 5u);
  const std::vector<std::string> shown = {
      "                             ┌─────Components─────┐",
      "                             │  [■] Program files │",
      "                             │  [ ] Examples      │",
      "                             │  [■] Documentation │",
      "                             └────────────────────┘",
  };
  for (int r = 0; r < 5; ++r) EXPECT_EQ(dumps[4].rows[static_cast<std::size_t>(10 + r)], shown[static_cast<std::size_t>(r)]);
  EXPECT_EQ(Flags()[1], 1);
  EXPECT_EQ(Flags()[2], 0);
  EXPECT_EQ(Flags()[3], 1);
}

TEST_F(MenuStatementTest, OptionsLastForOneStatement) {
  // The second menu is a single choice without the title again.
  Start("Enter y Enter");
  EXPECT_EQ(Run({"GetMenuChoice AllowMultiple UseHeader \"First\"", "One", "Two", "EndGetMenuChoice", "GetMenuChoice",
                 "One", "Two", "EndGetMenuChoice"}),
            0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 3u);
  // The longest item has 3 characters; the mark column, a blank on each side and two borders make
  // 3 + 1 + 2 + 2 = 8 columns. A title left over from the first menu would widen the box.
  EXPECT_EQ(dumps[2].rows[10], "                                    ┌──────┐");  // no title: 8 columns
  EXPECT_EQ(In().menuResults.lastChoice, 1);
  EXPECT_EQ(Flags()[1], 1);
}

TEST_F(MenuStatementTest, NoneChosenClearsChoiceText) {
  // The first menu chooses "One" to leave a text and a flag behind. Without it the checks below
  // would pass even if the second menu cleared nothing.
  Start("Enter Enter y");
  EXPECT_EQ(Run({"GetMenuChoice", "One", "EndGetMenuChoice", "GetMenuChoice AllowMultiple", "One",
                 "EndGetMenuChoice"}),
            0);
  EXPECT_EQ(In().menuResults.lastChoice, kMenuNoneChosen);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "");
  EXPECT_EQ(Flags()[1], 0);
}

TEST_F(MenuStatementTest, EscapeWithAllowEscape) {
  Start("Esc");
  // The two branches beep a different number of times, so two tones show that the =ESC line
  // matched and the =1 line did not.
  EXPECT_EQ(Run({"SetAllowEscape on", "GetMenuChoice", "One", "Two", "EndGetMenuChoice", "InCase choice is",
                 "=1: Beep", "=ESC: Beep", "Beep", "EndInCase"}),
            0);
  EXPECT_EQ(In().menuResults.lastChoice, kMenuEscaped);
  EXPECT_TRUE(In().ui.settings.escaped);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "");
  EXPECT_EQ(machine_->ToneStarts(), 2u);  // the Escape branch
}

TEST_F(MenuStatementTest, EscapeWithoutAllowEscapeDoesNothing) {
  // The menu takes Escape without closing, so the Enter that follows still chooses the first item.
  Start("Esc Enter");
  EXPECT_EQ(Run({"GetMenuChoice", "One", "Two", "EndGetMenuChoice"}), 0);
  EXPECT_EQ(In().menuResults.lastChoice, 1);
  EXPECT_FALSE(In().ui.settings.escaped);
}

TEST_F(MenuStatementTest, HighlightOptionWithTenItems) {
  std::vector<std::string> script = {"GetMenuChoice highlight 10"};
  for (int i = 1; i <= 10; ++i) script.push_back("Item " + std::to_string(i));
  script.push_back("EndGetMenuChoice");
  Start("Enter");
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(In().menuResults.lastChoice, 10);
  // Eight of the ten items fit, so the list has to scroll until item 10 is visible, which leaves
  // items 3 to 10. The first is at index 8, since (25 - 8) / 2 = 8 is the border's row counted
  // from 1. The arrow below points to the two items above.
  EXPECT_EQ(LogDumps().at(0).rows[8], "                                  │  Item 3  │");
  EXPECT_EQ(LogDumps().at(0).rows[15], "                                  │ √Item 10 │");
  EXPECT_EQ(LogDumps().at(0).rows[16], "                                  └────  ↑ ──┘");
}

TEST_F(MenuStatementTest, DescriptionsAndHiddenLines) {
  Start("Down Enter");
  // A line with "!" is dropped and not counted, so one Down reaches "Complete" as item 2. Lines
  // with ";" describe the item before them, with or without quotes around the line.
  EXPECT_EQ(Run({"GetMenuChoice", "Minimal", "!hidden", "Complete", ";Everything.", "\";Examples too.\"",
                 ";three", ";four", ";five", "EndGetMenuChoice"}),
            0);
  const std::vector<Dump> dumps = LogDumps();
  // The second dump is the one to look at: the description follows the highlight, which is on
  // "Complete" only after Down.
  ASSERT_EQ(dumps.size(), 2u);
  std::string second;
  for (const std::string& row : dumps[1].rows) second += row + "\n";
  EXPECT_NE(second.find("Description"), std::string::npos);
  EXPECT_NE(second.find("│ Everything.  "), std::string::npos);
  EXPECT_NE(second.find("│ Examples too."), std::string::npos);
  EXPECT_NE(second.find("│ four "), std::string::npos);
  EXPECT_EQ(second.find("five"), std::string::npos);  // four lines are kept
  EXPECT_EQ(second.find("hidden"), std::string::npos);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "Complete");
}

TEST_F(MenuStatementTest, ItemsFromATextArray) {
  Start("Down Enter");
  VariableStore& store = In().variables;
  const std::optional<int> slot = store.AddTextArray(0, "[Parts]");
  ASSERT_TRUE(slot.has_value());
  // The absent third element ends the list, so "Gamma" never becomes an item. The box characters
  // in the others are there to be removed from the choice text.
  store.ArrayAt(*slot).elements = {std::string("\xC9\xCD Alpha"), std::string("\xBA Beta \xBA"), std::nullopt,
                                   std::string("Gamma")};
  EXPECT_EQ(Run({"GetMenuChoice highlight 2", "[Parts]", "EndGetMenuChoice"}), 0);
  // The highlight starts at 1; the elements up to the first empty one are the items.
  EXPECT_EQ(In().menuResults.lastChoice, 2);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, " Beta ");
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_FALSE(dumps.empty());
  std::string first;
  for (const std::string& row : dumps[0].rows) first += row + "\n";
  EXPECT_EQ(first.find("Gamma"), std::string::npos);
}

TEST_F(MenuStatementTest, ChoiceTextLeavesOutBoxDrawing) {
  Start("Enter");
  EXPECT_EQ(Run({"GetMenuChoice", "\xDB Full \xB1", "EndGetMenuChoice"}), 0);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, " Full ");
}

TEST_F(MenuStatementTest, ChoiceTextThroughTheSystemWord) {
  Start("Down Enter");
  EXPECT_EQ(Run({"GetMenuChoice", "Basic", "Advanced", "EndGetMenuChoice"}), 0);
  std::string text = "You chose CHOICETEXT.";
  // ExpandText replaces the word inside the string it is given, and the full stop right after it
  // does not keep it from being recognised.
  ASSERT_EQ(ExpandText(In().values, text), ExpandStatus::kOk);
  EXPECT_EQ(text, "You chose Advanced.");
}

struct ErrorCase {
  std::vector<std::string> script;
  int code;
};

// The fixture is already a gtest Test, so just the parameter interface is added; deriving from
// TestWithParam would bring in a second Test base.
class MenuStatementErrorTest : public MenuStatementTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MenuStatementErrorTest, ReportedAndNoMenuShown) {
  Start("Enter");
  EXPECT_EQ(Run(GetParam().script), GetParam().code);
  // A new installer starts with 0 here, so the value shows that no choice was stored. The search
  // below looks for the check mark, which a single-choice menu draws on its highlighted row.
  EXPECT_EQ(In().menuResults.lastChoice, 0);
  // The error report reads the key; no menu row was ever drawn.
  for (const Dump& dump : LogDumps()) EXPECT_EQ(Text(dump).find("\xE2\x88\x9A"), std::string::npos) << Text(dump);
}

// Lines that are empty or hold only blanks are not items, so the second script fails with the same
// code as a menu without lines.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuStatementErrorTest,
    ::testing::Values(ErrorCase{{"GetMenuChoice", "EndGetMenuChoice"}, menu_error::kNoItems},
                      ErrorCase{{"GetMenuChoice", "", "   ", "EndGetMenuChoice"}, menu_error::kNoItems},
                      ErrorCase{{"GetMenuChoice Sideways", "One", "EndGetMenuChoice"}, menu_error::kBadOption},
                      ErrorCase{{"GetMenuChoice UseHeader Title", "One", "EndGetMenuChoice"}, menu_error::kBadHeader},
                      ErrorCase{{"GetMenuChoice @xy(90,1)", "One", "EndGetMenuChoice"}, menu_error::kBadPosition}));

TEST_F(MenuStatementTest, TooManyItemsKeepTheFirst255) {
  std::vector<std::string> script = {"GetMenuChoice"};
  for (int i = 1; i <= 300; ++i) script.push_back("Item " + std::to_string(i));
  script.push_back("EndGetMenuChoice");
  Start("End Enter");
  EXPECT_EQ(Run(script), 0);
  // The menu shows 8 rows by default, so the last page begins at 255 - 8 + 1 = 248, and End
  // highlights its first row. Had all 300 items been kept, it would be 293.
  EXPECT_EQ(In().menuResults.lastChoice, 248);  // the last page of 255 starts at 248
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "Item 248");
}

TEST_F(MenuStatementTest, MaximumMenuLengthSetting) {
  std::vector<std::string> script = {"SetMaximumMenuLengthTo 3", "GetMenuChoice"};
  for (int i = 1; i <= 5; ++i) script.push_back("Item " + std::to_string(i));
  script.push_back("EndGetMenuChoice");
  Start("Enter");
  EXPECT_EQ(Run(script), 0);
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(dump.rows[10], "                                  ┌─────────┐");  // (25 - 3) / 2 = 11
  EXPECT_EQ(dump.rows[13], "                                  │  Item 3 │");
  // The arrow in the lower border stands for items 4 and 5, which do not fit into the three rows.
  EXPECT_EQ(dump.rows[14], "                                  └────  ↓──┘");
}

TEST_F(MenuStatementTest, BoundProcedureInsideTheMenuLeavesNoTrace) {
  // F5 shows a help popup; Enter closes it; the menu goes on as it was.
  Start("F5 Enter Down Enter");
  EXPECT_EQ(Run({"LetButton <F5> Do Help", "GetMenuChoice", "One", "Two", "EndGetMenuChoice", "Procedure Help",
                 "PopUp \"Help text\"", "EndProcedure"}),
            0);
  EXPECT_EQ(In().menuResults.lastChoice, 2);
  const std::vector<Dump> dumps = LogDumps();
  // One dump for each of the four keys: the menu at F5, the popup at Enter, the menu again at
  // Down, and the moved mark at the last Enter.
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_NE(Text(dumps[1]).find("Help text"), std::string::npos);
  // After the procedure the screen is exactly the one before F5.
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);
  EXPECT_EQ(dumps[3].rows[11], "                                    │  One │");
  EXPECT_EQ(dumps[3].rows[12], "                                    │ √Two │");
  EXPECT_EQ(Flags()[2], 1);
}

TEST_F(MenuStatementTest, MenuInsideABoundProcedureKeepsTheOuterMarks) {
  // The outer menu marks item 1, F5 runs a procedure with its own menu (item
  // 2 chosen there), then the outer menu ends: its marks are intact.
  Start("Space F5 Down Enter Enter");
  // After F5, Down and Enter choose Beta in the inner menu, and the last Enter ends the outer one.
  // Both use the same flag table, so flag 2 must be 0 again by the end and flag 1 set.
  EXPECT_EQ(Run({"LetButton <F5> Do Inner", "GetMenuChoice AllowMultiple", "One", "Two", "Three",
                 "EndGetMenuChoice", "Procedure Inner", "GetMenuChoice", "Alpha", "Beta", "EndGetMenuChoice",
                 "EndProcedure"}),
            0);
  EXPECT_EQ(In().menuResults.lastChoice, 1);
  EXPECT_EQ(In().systemValues.runState.dialog.choiceText, "One");
  EXPECT_EQ(Flags()[1], 1);
  EXPECT_EQ(Flags()[2], 0);
  EXPECT_EQ(Flags()[3], 0);
  // All keys being used up shows that each menu took exactly the keys meant for it.
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(MenuStatementTest, AnEmptyTextArrayEndsTheRun) {
  Start("y");
  ASSERT_TRUE(In().variables.AddTextArray(0, "[Nothing]").has_value());
  // Run gives 0 because this is not a script error: the hook is not called and a RunEnd comes out
  // instead. A block without lines behaves differently and reports kNoItems.
  EXPECT_EQ(Run({"GetMenuChoice", "[Nothing]", "EndGetMenuChoice", "Beep"}), 0);
  // Message 152 with the continue question, then the end with the ExitCode.
  ASSERT_TRUE(ended_.has_value());
  EXPECT_EQ(*ended_, In().run.exitCode);
  EXPECT_EQ(machine_->ToneStarts(), 0u);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(Text(dumps[0]).find("Unable to set up window."), std::string::npos) << Text(dumps[0]);
}

}  // namespace
}  // namespace qm::testing
