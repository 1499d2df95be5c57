// The form of Dialog with Multiple: its look in the screen log, its keys,
// the values stored on closing, ACTIVEBUTTON and the errors of its lines.
#include "dialog_test_support.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// Runs scripts with a Dialog Multiple block against a scripted series of keys and checks the
// screen dumps, the variables after closing and the stored button name. Start comes first in each
// test, because it creates the machine and the installer that the other helpers work on; settings
// and variables follow, and Run plays the script. WatchCells hooks into the key reading and fills
// seen_ during the run, so it belongs between Start and Run. A parameterized test at the end feeds
// faulty lines to the same statement and expects an error code, no open window and no further
// execution.
class DialogFormTest : public DialogStatementTest {
 protected:
  void Variables() {
    Add(VariableKind::kString, "[Name]").text = "Jane";
    Add(VariableKind::kDirectory, "[Dir]").text = "C:\\APP";
    Add(VariableKind::kYesOrNo, "[Extras]").flag = 0;
  }
  // The numbers of @xy count from the frame's top left corner as 0: with that corner at column 19,
  // row 8, @xy(13,1) puts the opening bracket of [Name] at column 32, row 9. The six text lines
  // set the window's height; the three empty ones make room for the buttons at y 5 and the shadow
  // below them.
  static std::vector<std::string> Form() {
    return {"Dialog Multiple UseHeader \"Options\"",
            "\"Name:                                \"",
            "\"Directory:\"",
            "\"Extras:\"",
            "",
            "",
            "",
            "InputVariable [Name] @xy(13,1) 20",
            "InputVariable [Dir] @xy(13,2) 20 UpperCase",
            "CheckBox [Extras] @xy(13,3)",
            "PushButton \"  OK  \" @xy(6,5) Shadow",
            "PushButton Cancel @xy(22,5) Shadow",
            "EndDialog"};
  }
  // The iterators are not checked, so first + count must stay within dump.rows.
  std::vector<std::string> Rows(const Dump& dump, int first, int count) {
    return std::vector<std::string>(dump.rows.begin() + first, dump.rows.begin() + first + count);
  }
  // At every key read, the attributes of the cells (row, column).
  void WatchCells(std::vector<std::pair<int, int>> cells) {
    // The runner is called before the key takes effect, so an entry shows the screen left by the
    // keys before it. It returns false and the form still gets the key, which is why the closing
    // Esc works in the tests that use this. The list of cells is copied into the lambda, which is
    // called long after this method has returned.
    In().ui.keys.SetBoundKeyRunner([this, cells](std::uint16_t) {
      std::vector<std::uint8_t> attributes;
      for (auto [row, column] : cells) attributes.push_back(AttributeAt(machine_->Get().Video(), row, column));
      seen_.push_back(std::move(attributes));
      return false;
    });
  }
  // Indexed by key and then by cell: seen_[3][1] is the second watched cell at the fourth key.
  std::vector<std::vector<std::uint8_t>> seen_;
  std::string ActiveButton() { return In().systemValues.runState.dialog.activeButton; }
};

TEST_F(DialogFormTest, SnapshotOfFieldsACheckBoxAndShadowedButtons) {
  Start("Esc");
  In().ui.settings.allowEscape = true;
  Variables();
  // In order: the O of OK (frame 19 + x 6 + two leading blanks = 27), the shadow right of the
  // six-cell button (25 + 6 = 31), the shadow under it, and the first letter of Jane just after
  // the bracket at column 32.
  WatchCells({{13, 27}, {13, 31}, {14, 27}, {9, 33}});
  EXPECT_EQ(Run(Form()), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // Rows 8 to 15: the top frame, six text rows and the bottom frame. Both buttons keep the exact
  // width of their text, blanks included, and their lower shadow starts one cell further right.
  EXPECT_THAT(Rows(dumps[0], 8, 8),
              ElementsAre("                   ┌────────────────Options────────────────┐",
                          "                   │ Name:      [Jane                ]     │",
                          "                   │ Directory: [C:\\APP              ]     │",
                          "                   │ Extras:    ( )                        │",
                          "                   │                                       │",
                          "                   │       OK  ▄         Cancel▄           │",
                          "                   │      ▀▀▀▀▀▀          ▀▀▀▀▀▀           │",
                          "                   └───────────────────────────────────────┘"));
  // The buttons are not focused: light grey on the window's background; the
  // shadows are black on it; the fields in the popup attribute.
  ASSERT_EQ(seen_.size(), 1u);
  // In an attribute byte the high digit is the background and the low one the foreground: 3 is
  // cyan, with 7 for light grey, 0 for black and F for white.
  EXPECT_EQ(seen_[0][0], 0x37);
  EXPECT_EQ(seen_[0][1], 0x30);
  EXPECT_EQ(seen_[0][2], 0x30);
  EXPECT_EQ(seen_[0][3], 0x3F);
  // Esc stored the fields as they were and left ACTIVEBUTTON alone.
  EXPECT_TRUE(In().ui.settings.escaped);
  EXPECT_EQ(ActiveButton(), "");
  EXPECT_EQ(In().ui.windows.Count(), 0);
}

TEST_F(DialogFormTest, TabOrderSpaceOnTheCheckBoxAndEnterOnAButton) {
  // Typing starts at the end of a field's text, so " Doe" extends Jane. The two Tabs after Space
  // pass over OK and reach Cancel.
  Start("\" Doe\" Tab \"\\\\DATA\" Tab Space Tab Tab Enter");
  Variables();
  // Five flashes of 200 ms make 1000 ms, and at about 55 ms a tick that is at least 1000 / 55 = 18
  // ticks.
  const std::uint32_t before = machine_->Get().Ticks();
  EXPECT_EQ(Run(Form()), 0);
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "Jane Doe");
  EXPECT_EQ(In().variables.Lookup("[Dir]")->text, "C:\\APP\\DATA");
  EXPECT_EQ(In().variables.Lookup("[Extras]")->flag, 1);
  // The label Cancel has no special meaning to the form: the edited values above are stored all
  // the same.
  EXPECT_EQ(ActiveButton(), "Cancel");
  EXPECT_FALSE(In().ui.settings.escaped);
  // The chosen button flashes five times for 200 ms.
  EXPECT_GE(machine_->Get().Ticks() - before, 1000u / 55);
  const std::vector<Dump> dumps = LogDumps();
  // One dump for each key: 4 for " Doe", 5 for "\DATA", then Tab three times more plus Space, the
  // first Tab and Enter bring it to 15.
  ASSERT_EQ(dumps.size(), 15u);
  // A dump is taken before its key acts, so dumps[12] is the first one that shows the effect of
  // Space, the twelfth key. Row 11 is the frame's row 8 plus y 3.
  EXPECT_NE(dumps[12].rows[11].find("Extras:    (\u2022)"), std::string::npos) << Text(dumps[12]);
  EXPECT_NE(dumps[14].rows[10].find("[C:\\APP\\DATA         ]"), std::string::npos) << Text(dumps[14]);
  EXPECT_EQ(In().ui.windows.Count(), 0);
}

TEST_F(DialogFormTest, FocusedButtonIsDrawnInItsAttribute) {
  Start("Tab Tab Tab Tab Esc");
  In().ui.settings.allowEscape = true;
  Variables();
  // The first letters that Tab can highlight: the O of OK at column 27 and the C of Cancel at 19 +
  // 22 = 41.
  WatchCells({{13, 27}, {13, 41}});
  EXPECT_EQ(Run(Form()), 0);
  // Focus on OK (the fourth key), then on Cancel (the fifth).
  ASSERT_EQ(seen_.size(), 5u);
  // Three Tabs lead from [Name] over [Dir] and [Extras] to OK, so the fourth key is the first one
  // read with a button in focus. White on cyan (0x3F) marks the focus, and the other button stays
  // at 0x37.
  EXPECT_EQ(seen_[3], (std::vector<std::uint8_t>{0x3F, 0x37}));
  EXPECT_EQ(seen_[4], (std::vector<std::uint8_t>{0x37, 0x3F}));
  EXPECT_FALSE(In().ui.screen.CursorShown());
  EXPECT_EQ(ActiveButton(), "");
}

TEST_F(DialogFormTest, LoneFieldClosesOnEnterWithAValidValue) {
  // Backspace removes the 7 first; without it the field would hold 742.
  Start("Backspace \"42\" Enter");
  Add(VariableKind::kNumber, "[Count]").number = 7;
  EXPECT_EQ(Run({"Dialog Multiple", "\"How many copies?\"", "InputVariable [Count] @xy(2,2) 5", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Count]")->number, 42);
  // No button took part in the closing, so the name stays empty.
  EXPECT_EQ(ActiveButton(), "");
}

TEST_F(DialogFormTest, NumberFieldWithALetterShowsMessage88AndKeepsTheFocus) {
  // The a makes 12a, and Tab is refused with the message. Enter closes the message, Backspace
  // restores 12 in the field that still has the focus, and the next Tab gets through to [Note].
  // The last two Enters move to Done and press it.
  Start("a Tab Enter Backspace Tab \"x\" Enter Enter");
  Add(VariableKind::kNumber, "[Count]").number = 12;
  Add(VariableKind::kString, "[Note]").text = "";
  EXPECT_EQ(Run({"Dialog Multiple", "\"Count and note:          \"", "", "InputVariable [Count] @xy(2,1) 5",
                 "InputVariable [Note] @xy(2,2) 10", "PushButton Done @xy(2,3)", "EndDialog"}),
            0);
  EXPECT_TRUE(LogHas("Invalid number.  Please enter again (digits only)."));
  EXPECT_EQ(In().variables.Lookup("[Count]")->number, 12);
  EXPECT_EQ(In().variables.Lookup("[Note]")->text, "x");
  // Enter on a field among others moves on like Tab; on the button it closes.
  EXPECT_EQ(ActiveButton(), "Done");
}

TEST_F(DialogFormTest, EscKeepsANumberThatWasLeftInvalid) {
  // The field holds 12a when Esc arrives. The form closes without the message, and the variable
  // keeps the last valid number.
  Start("\"a\" Esc");
  In().ui.settings.allowEscape = true;
  Add(VariableKind::kNumber, "[Count]").number = 12;
  Add(VariableKind::kString, "[Note]").text = "";
  EXPECT_EQ(Run({"Dialog Multiple", "\"Count and note:          \"", "", "InputVariable [Count] @xy(2,1) 5",
                 "InputVariable [Note] @xy(2,2) 10", "EndDialog"}),
            0);
  EXPECT_EQ(In().variables.Lookup("[Count]")->number, 12);
  EXPECT_TRUE(In().ui.settings.escaped);
}

TEST_F(DialogFormTest, DirectoryFieldMustBeAFullPath) {
  // Six Backspaces empty C:\APP, so the first Tab meets an empty directory and is refused. Enter
  // closes the message, and the path typed next is accepted.
  Start("Backspace Backspace Backspace Backspace Backspace Backspace Tab Enter \"c:\\\\x\" Tab Enter");
  Add(VariableKind::kDirectory, "[Dir]").text = "C:\\APP";
  EXPECT_EQ(Run({"Dialog Multiple UpperCase", "\"Directory:                 \"", "",
                 "InputVariable [Dir] @xy(2,1) 20", "PushButton OK @xy(2,2)", "EndDialog"}),
            0);
  EXPECT_TRUE(LogHas("Please choose a full path (include \":\\\")."));
  EXPECT_EQ(In().variables.Lookup("[Dir]")->text, "C:\\X");
  EXPECT_EQ(ActiveButton(), "OK");
}

TEST_F(DialogFormTest, SynchronizedDirectoriesFollowTheFirst) {
  // With OverStrike the six characters of D:\NEW cover the six of C:\APP, which leaves nothing for
  // the two Del keys. Tab then leaves the first field with its new value.
  Start("Home \"D:\\\\NEW\" Del Del Tab Esc");
  In().ui.settings.allowEscape = true;
  Add(VariableKind::kDirectory, "[Main]").text = "C:\\APP";
  Add(VariableKind::kDirectory, "[Data]").text = "C:\\APP\\DATA";
  EXPECT_EQ(Run({"Dialog Multiple SynchronizeInputs OverStrike", "\"Program:                        \"",
                 "\"Data:\"", "InputVariable [Main] @xy(10,1) 20", "InputVariable [Data] @xy(10,2) 20",
                 "EndDialog"}),
            0);
  EXPECT_EQ(In().variables.Lookup("[Main]")->text, "D:\\NEW");
  // Only the part shared with the old first directory is replaced: C:\APP\DATA loses C:\APP, gains
  // D:\NEW and keeps \DATA. Esc stores this as well.
  EXPECT_EQ(In().variables.Lookup("[Data]")->text, "D:\\NEW\\DATA");
}

TEST_F(DialogFormTest, OverstrikeShowsTheBlockInTheCursorCell) {
  Start("Esc");
  In().ui.settings.allowEscape = true;
  Add(VariableKind::kString, "[Name]").text = "Ann";
  EXPECT_EQ(Run({"Dialog Multiple OverStrike", "\"Name:                  \"", "InputVariable [Name] @xy(8,1) 10",
                 "EndDialog"}),
            0);
  const std::string row = LogDumps().at(0).rows[12];
  // The field has 10 cells: three letters, the block in the cursor's cell and six blanks. The
  // block is drawn only and must not reach the stored text.
  EXPECT_NE(row.find("[Ann■      ]"), std::string::npos) << row;
  // Gone again once the form is closed.
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "Ann");
}

TEST_F(DialogFormTest, CtrlXAsksAndTheFormGoesOn) {
  // N answers the question about quitting. The cursor is still behind Hi afterwards, so the
  // exclamation mark is appended.
  Start("CtrlX N \"!\" Enter");
  Add(VariableKind::kString, "[Name]").text = "Hi";
  EXPECT_EQ(Run({"Dialog Multiple", "\"Name:                  \"", "InputVariable [Name] @xy(8,1) 10", "EndDialog"}), 0);
  EXPECT_TRUE(LogHas("Please confirm that you wish to quit installing."));
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "Hi!");
}

TEST_F(DialogFormTest, BoundProcedureInsideTheFormLeavesNoTrace) {
  // F5 shows a help popup; Enter closes it; the editing goes on as it was.
  Start("\"ab\" F5 Enter \"c\" Enter");
  Add(VariableKind::kString, "[Name]").text = "";
  EXPECT_EQ(Run({"LetButton <F5> Do Help", "Dialog Multiple", "\"Name:                  \"",
                 "InputVariable [Name] @xy(8,1) 10", "EndDialog", "Procedure Help", "PopUp \"Help text\"",
                 "EndProcedure"}),
            0);
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "abc");
  const std::vector<Dump> dumps = LogDumps();
  // One dump for each of a, b, F5, Enter, c and Enter. dumps[2] is the form before F5, dumps[3]
  // the popup, and dumps[4] the form after the popup has closed.
  ASSERT_EQ(dumps.size(), 6u);
  EXPECT_NE(Text(dumps[3]).find("Help text"), std::string::npos);
  // Comparing whole rows proves that the popup restored what it covered, outside the form too.
  EXPECT_EQ(dumps[4].rows, dumps[2].rows);
}

TEST_F(DialogFormTest, InstallationDirectoryFieldSetsTheDrive) {
  // OverStrike makes D replace the C at the start; inserting it would give DC:\GAMES.
  Start("Home \"D\" Enter");
  In().builtIns.installationDirectory = "C:\\GAMES";
  EXPECT_EQ(Run({"Dialog Multiple OverStrike", "\"Install to:               \"",
                 "InputVariable [InstallationDirectory] @xy(2,1) 20", "EndDialog"}),
            0);
  EXPECT_EQ(In().builtIns.installationDirectory, "D:\\GAMES");
  EXPECT_EQ(In().builtIns.installationDrive, 'D');
}

TEST_F(DialogFormTest, PlacementWordsForButtons) {
  Start("Esc");
  In().ui.settings.allowEscape = true;
  EXPECT_EQ(Run({"Dialog Multiple @xy(11,5)", "\"                              \"", "", "",
                 "PushButton Left @xy(LEFT,1)", "PushButton Mid @xy(CENTER,2)", "PushButton Right @xy(RIGHT,3)",
                 "EndDialog"}),
            0);
  const Dump dump = LogDumps().at(0);
  // The window: 34 columns from screen column 10, rows 4 to 8. Offsets in the
  // UTF-8 rows count the frame's glyph (3 bytes) two more than its one cell.
  constexpr std::size_t kFrameBytes = 2;
  // LEFT is the first text column: the frame at 10, one blank, then column 12. The frame's glyph
  // moves the byte offset to 14.
  EXPECT_EQ(dump.rows[5].find("Left"), 10u + 2 + kFrameBytes) << Text(dump);
  // Half the window minus half the word, both rounded down: 10 + 17 - 1 = 26, found at byte 28.
  EXPECT_EQ(dump.rows[6].find("Mid"), 10u + 34 / 2 - 3 / 2 + kFrameBytes);
  // RIGHT ends the word in the last text column: the five letters take columns 37 to 41, with a
  // blank at 42 and the frame at 43. The byte offset is 39.
  EXPECT_EQ(dump.rows[7].find("Right"), 10u + 34 + 1 - 5 - 3 + kFrameBytes);
}

// A faulty form without its EndDialog, which the test adds, and the code expected from Run.
struct FormErrorCase {
  std::vector<std::string> lines;
  int code;
};

// Found by GoogleTest when it prints a parameter. It reads the last line, so a case needs at least
// one line.
void PrintTo(const FormErrorCase& error, std::ostream* out) {
  *out << error.lines.back() << " -> " << error.code;
}

class DialogFormErrorTest : public DialogStatementTest, public ::testing::WithParamInterface<FormErrorCase> {};

// Esc is there for the error report, which waits for a key. The assignment after EndDialog is the
// probe: if the error did not abandon the script, [Name] would hold "ran on" instead of staying
// empty.
TEST_P(DialogFormErrorTest, IsReported) {
  Start("Esc");
  Add(VariableKind::kString, "[Name]");
  Add(VariableKind::kDirectory, "[Dir]");
  std::vector<std::string> script = GetParam().lines;
  script.push_back("EndDialog");
  script.push_back("[Name] := ran on");
  EXPECT_EQ(Run(script), GetParam().code) << script.front();
  EXPECT_EQ(In().ui.windows.Count(), 0);
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "");
}

// Produces 26 text lines, a number the form must refuse.
std::vector<std::string> TooManyLines() {
  std::vector<std::string> lines = {"Dialog Multiple"};
  for (int i = 0; i < 26; ++i) lines.push_back("Line");
  return lines;
}

// The same word can be valid on one line and an error on another: Shadow belongs to buttons, not
// to InputVariable or WriteText. A field length of 81 counts as a bad word, while a position of 90
// is a bad size. The last case mixes a directory with a string under SynchronizeInputs.
INSTANTIATE_TEST_SUITE_P(
    Codes, DialogFormErrorTest,
    ::testing::Values(FormErrorCase{{"Dialog Multiple Sideways", "Text"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple UseHeader"}, dialog_error::kHeaderWithoutQuote},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Name] 10"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Name] @xy(1,1)"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Name] @xy(1,1) 81"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Name] @xy(1,1) 8 Shadow"},
                                    dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "PushButton OK @xy(1,1) Locked"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "WriteText Hi @xy(1,1) Shadow"}, dialog_error::kBadWord},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Nobody] @xy(1,1) 8"},
                                    dialog_error::kUnknownVariable},
                      FormErrorCase{{"Dialog Multiple", "InputVariable [Name] @xy(90,1) 8"}, dialog_error::kBadSize},
                      FormErrorCase{TooManyLines(), dialog_error::kTooManyTextLines},
                      FormErrorCase{{"Dialog Multiple SynchronizeInputs", "InputVariable [Dir] @xy(1,1) 8",
                                     "InputVariable [Name] @xy(1,2) 8"},
                                    dialog_error::kSynchronizeMix}));

}  // namespace
}  // namespace qm::testing
