// GoToXY and the TextBox block run through a compiled script.
#include "installer_screen_test.h"
#include "prompts_test_support.h"

#include "main_script_lines.h"
#include "run/installer.h"
#include "run/user_interface.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/text_box.h"
#include "values/text_expansion.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// Checks the TextBox options by parsing them directly, then runs GoToXY and TextBox as compiled
// scripts on the test machine. ScriptTest's Run loads the lines, starts variable level 0, lets the
// test add variables and interprets the script; it gives no value when the script reaches its end
// and the exit code when an error ended the run. The results are read from the cursor, the
// variables, the console text and the video memory, where a text box stays painted after its block
// has ended.
TEST(TextBoxOptions, WordsPositionAndTitle) {
  const TextBoxOptions options = ParseTextBoxOptions("WhiteOnBlue @xy(5, 3) UseHeader \"Read me\"");
  EXPECT_EQ(options.error, 0);
  EXPECT_EQ(options.style, "WhiteOnBlue");
  EXPECT_EQ(options.column, 5);
  EXPECT_EQ(options.row, 3);
  EXPECT_EQ(options.title, "Read me");
}

TEST(TextBoxOptions, DefaultsAndErrors) {
  const TextBoxOptions plain = ParseTextBoxOptions("");
  EXPECT_EQ(plain.style, "none");
  // -1 stands for a coordinate the options do not give, and a missing title is an empty optional
  // rather than an empty text.
  EXPECT_EQ(plain.column, -1);
  EXPECT_EQ(plain.row, -1);
  EXPECT_FALSE(plain.title);
  // UseHeader needs a closed quoted text: none at all, a missing end quote and a bare word all
  // give 220.
  EXPECT_EQ(ParseTextBoxOptions("UseHeader").error, 220);
  EXPECT_EQ(ParseTextBoxOptions("UseHeader \"open").error, 220);
  EXPECT_EQ(ParseTextBoxOptions("UseHeader title").error, 220);
  // Column 81 is past the 80 of the screen. That has its own code, while a word the block does not
  // know gives 116.
  EXPECT_EQ(ParseTextBoxOptions("@xy(81,1)").error, 13);
  EXPECT_EQ(ParseTextBoxOptions("Sideways").error, 116);
}

class ScriptTest : public InstallerScreenTest {
 protected:
  void SetUp() override { Start("Enter"); }  // the key a console error report waits for
  // Compiles and runs the lines; the exit code when the run ended.
  std::optional<int> Run(const std::vector<std::string>& lines, const std::function<void()>& before = {}) {
    // The scripts with errors must compile too, so the codes those tests expect come up only while
    // the script runs.
    EXPECT_EQ(test_support::LoadMainScript(*installer_, lines, script_), CompileResult::kCompiled);
    installer_->variables.StartLevel(0);
    // The hook comes after StartLevel(0) because it adds its variables to that level, and before
    // the script that reads them.
    if (before) before();
    try {
      installer_->interpreter.RunScript(script_, *installer_);
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }
  // Reads the screen as it is after the run, not a logged dump.
  std::vector<std::string> Rows() { return ScreenRows(machine_->Get().Video()); }

  StatementList script_;
};

TEST_F(ScriptTest, GoToXYMovesTheCursor) {
  EXPECT_EQ(Run({"GoToXY @xy(12, 7)"}), std::nullopt);
  EXPECT_EQ(installer_->ui.screen.CursorColumn(), 12);
  EXPECT_EQ(installer_->ui.screen.CursorRow(), 7);
}

TEST_F(ScriptTest, GoToXYCentresAndKeepsTheCursorsCoordinate) {
  // The starting column differs from the centre, so the test can tell the replaced coordinate from
  // the kept one: column 5 becomes 40, row 9 stays.
  installer_->ui.screen.MoveCursor(5, 9);
  EXPECT_EQ(Run({"GoToXY @xy(CENTER, WHERENOW)"}), std::nullopt) << machine_->ConsoleText();
  EXPECT_EQ(installer_->ui.screen.CursorColumn(), 40);
  EXPECT_EQ(installer_->ui.screen.CursorRow(), 9);
}

TEST_F(ScriptTest, GoToXYOutsideTheScreenIsError13) {
  EXPECT_EQ(Run({"GoToXY @xy(81,1)"}), 31);
  // Script errors are shown with 2000 added, so error 13 reads 2013. This fixture finds the report
  // in the console text.
  EXPECT_NE(machine_->ConsoleText().find("Error Code 2013"), std::string::npos);
}

TEST_F(ScriptTest, GoToXYWithoutAPositionIsError116) {
  EXPECT_EQ(Run({"GoToXY 12,7"}), 31);
  EXPECT_NE(machine_->ConsoleText().find("Error Code 2116"), std::string::npos);
}

TEST_F(ScriptTest, TextBoxShowsItsLinesAndTheScriptGoesOn) {
  // The blanks inside the quotes count: 19 characters of text and 4 blanks set a width of 23. The
  // empty line stays as a blank row, and .c centres its text, with the odd blank on the left: 6
  // before and 5 after.
  EXPECT_EQ(Run({"[String1] := \"Quillmar\"", "TextBox @xy(3,2) UseHeader \"About\"", "\"  Welcome to [String1]  \"", "",
                 ".c Centred line",
                 "EndTextBox", "[Number1] := 4"}),
            std::nullopt)
      << machine_->ConsoleText();
  const std::vector<std::string> rows = Rows();
  // Position (3,2) counts from 1, so the frame starts on row index 1 after two blank columns.
  EXPECT_THAT(std::vector<std::string>(rows.begin() + 1, rows.begin() + 7),
              ElementsAre("  ┌──────────About──────────┐", "  │   Welcome to Quillmar   │",
                          "  │                         │", "  │       Centred line      │",
                          "  └─────────────────────────┘", ""));
  EXPECT_EQ(installer_->ui.windows.Count(), 0);  // painted, not kept
  // The assignment after EndTextBox shows that the interpreter went on behind the block and did
  // not run its lines as statements.
  EXPECT_EQ(installer_->variables.GetVariableText("[Number1]").value_or(""), "4");
}

TEST_F(ScriptTest, ATextArrayGivesAllItsElementsAsLines) {
  auto fill = [this] {
    const std::optional<int> slot = installer_->variables.AddTextArray(0, "[Notes]");
    // Inside the lambda a failed ASSERT leaves only the lambda; the script would still run,
    // without the elements.
    ASSERT_TRUE(slot);
    TextArray& notes = installer_->variables.ArrayAt(*slot);
    notes.elements = {std::string("First note"), std::string("Second note")};
  };
  EXPECT_EQ(Run({"TextBox @xy(1,1)", "Before", "[Notes]", "After", "EndTextBox"}, fill), std::nullopt)
      << machine_->ConsoleText();
  const std::vector<std::string> rows = Rows();
  // The array's name stands alone on its line and becomes one row per element. \"Second note\",
  // the longest at 11 characters, sets the width.
  EXPECT_THAT(std::vector<std::string>(rows.begin() + 1, rows.begin() + 5),
              ElementsAre("│ Before      │", "│ First note  │", "│ Second note │", "│ After       │"));
}

TEST_F(ScriptTest, TextBoxWithoutTitleTextIsError220) {
  EXPECT_EQ(Run({"TextBox UseHeader", "Hello", "EndTextBox"}), 31);
  EXPECT_NE(machine_->ConsoleText().find("Error Code 2220"), std::string::npos);
}

}  // namespace
}  // namespace qm::testing
