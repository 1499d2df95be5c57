// The simple form of Dialog: its modes, each variable kind with its value
// checks, the options and their errors.
#include "dialog_test_support.h"

namespace qm::testing {
namespace {

// Runs small scripts around the simple Dialog statement and checks what the user sees, what is
// stored and how long it takes. The keys given to Start drive the input, Run executes the lines,
// and the screen log holds a dump for each key read, taken before that key acts. A dump therefore
// shows the state left by the keys before it, and dumps[0] is the untouched dialog. Two
// parameterized tests follow the same pattern for Esc by variable kind and for faulty options.
TEST_F(DialogStatementTest, TimedDialogShowsTheLinesForTheTime) {
  Start("");
  const std::uint32_t before = machine_->Get().Ticks();
  EXPECT_EQ(Run({"Dialog 3000", "Copying the files", "EndDialog"}), 0);
  const std::uint32_t waited = machine_->Get().Ticks() - before;
  // 3000 / 55 rounds down to 54 ticks, and the test accepts 54 to 56. The key script is empty, so
  // the dialog has to close by time alone.
  EXPECT_GE(waited, 3000u / 55);
  EXPECT_LE(waited, 3000u / 55 + 2);
  EXPECT_EQ(In().ui.windows.Count(), 0);
}

TEST_F(DialogStatementTest, PressAKeyIsTheDefaultMode) {
  Start("Enter Enter");
  EXPECT_EQ(Run({"Dialog", ".c Welcome", "EndDialog", "Dialog WhiteOnBlue", "Second", "EndDialog"}), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_NE(Text(dumps[0]).find("Welcome"), std::string::npos);
  EXPECT_NE(Text(dumps[0]).find("Press a key to continue."), std::string::npos);
  EXPECT_NE(Text(dumps[1]).find("Second"), std::string::npos);
  // Each of the two dialogs took exactly one key: a colour word without a mode still gives a
  // press-a-key box.
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(DialogStatementTest, LinesAreExpandedAndTextArraysGiveAllTheirElements) {
  Start("Enter");
  Add(VariableKind::kString, "[Product]").text = "Quillmar Demo";
  // AddTextArray gives the slot through which ArrayAt reaches the elements. The line [Notes] then
  // becomes two lines on the screen.
  const int slot = *In().variables.AddTextArray(0, "[Notes]");
  In().variables.ArrayAt(slot).elements = {"first note", "second note"};
  EXPECT_EQ(Run({"Dialog PressAKey", "\"Installing [Product]\"", "[Notes]", "EndDialog"}), 0);
  const std::string text = Text(LogDumps().at(0));
  EXPECT_NE(text.find("Installing Quillmar Demo"), std::string::npos);
  EXPECT_NE(text.find("first note"), std::string::npos);
  EXPECT_NE(text.find("second note"), std::string::npos);
}

TEST_F(DialogStatementTest, UseHeaderTitlesTheWindowOnce) {
  Start("Enter Enter");
  // The second Dialog has no title of its own, so a header kept from the first one would show up
  // in dumps[1].
  EXPECT_EQ(Run({"Dialog PressAKey UseHeader \"Setup\"", "Body", "EndDialog", "Dialog", "Again", "EndDialog"}), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_NE(Text(dumps[0]).find("Setup"), std::string::npos);
  EXPECT_EQ(Text(dumps[1]).find("Setup"), std::string::npos);
}

TEST_F(DialogStatementTest, BlankStringTitleIsNoTitleAndATitleWordIsNoMode) {
  Start("Enter Enter");
  // The quoted title must be taken out before the mode is looked for; otherwise the title
  // "Multiple" would turn the second dialog into a form.
  EXPECT_EQ(Run({"Dialog UseHeader \"BlankString\"", "Body", "EndDialog", "Dialog UseHeader \"Multiple\"", "Plain",
                 "EndDialog"}),
            0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(Text(dumps[0]).find("BlankString"), std::string::npos);
  // A press-a-key box, titled "Multiple".
  EXPECT_NE(Text(dumps[1]).find("Multiple"), std::string::npos);
  EXPECT_NE(Text(dumps[1]).find("Press a key to continue."), std::string::npos);
}

TEST_F(DialogStatementTest, MaxXYWidthBreaksTheLines) {
  Start("Enter");
  // At 30 characters the sentence breaks into "This sentence is long enough" (28), "to be broken
  // into several" (25) and "lines by the width." (19); one more word would make either of the
  // first two 31 long.
  EXPECT_EQ(Run({"Dialog PressAKey MaxXY(30,5)",
                 "\"This sentence is long enough to be broken into several lines by the width.\"", "EndDialog"}),
            0);
  const Dump dump = LogDumps().at(0);
  // The top frame's cells, counted as characters of the UTF-8 row.
  std::size_t frameCells = 0;
  int textRows = 0;
  for (const std::string& row : dump.rows) {
    if (row.find("┌") != std::string::npos) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a three-byte
      // frame glyph counts as one cell.
      for (unsigned char c : row.substr(row.find("┌"))) frameCells += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    // A row counts as text if it has both the side frame and a lower-case letter, which leaves out
    // blank rows and the top and bottom frames.
    if (row.find("│") != std::string::npos && row.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
      ++textRows;
    }
  }
  // Lines of at most 30 characters and a frame of 2 + 2 columns; three
  // text rows and the press-a-key line.
  EXPECT_GT(frameCells, 20u);
  EXPECT_LE(frameCells, 34u) << Text(dump);
  EXPECT_EQ(textRows, 4) << Text(dump);
}

TEST_F(DialogStatementTest, ScrollingModeUsesMaxXYHeightAndRestoresIt) {
  Start("PgDn Esc");
  std::vector<std::string> script = {"Dialog Scrolling MaxXY(40,6)"};
  for (int i = 1; i <= 20; ++i) script.push_back("Line " + std::to_string(i));
  script.push_back("EndDialog");
  EXPECT_EQ(Run(script), 0);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_NE(Text(dumps[0]).find("Line 6"), std::string::npos);
  EXPECT_EQ(Text(dumps[0]).find("Line 7"), std::string::npos);
  EXPECT_NE(Text(dumps[1]).find("Line 12"), std::string::npos);
  // MaxXY changes this setting for the one dialog only; a value left behind would limit later
  // scrolling windows.
  EXPECT_EQ(In().ui.settings.maxScrollingLines, 0);
}

TEST_F(DialogStatementTest, StringVariableIsStored) {
  Start("\"Jane Doe\" Enter");
  Add(VariableKind::kString, "[Name]").text = "";
  EXPECT_EQ(Run({"Dialog [Name]", "Your name:", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "Jane Doe");
  // The default field of a String is 25 cells.
  EXPECT_NE(Text(LogDumps().at(0)).find("[" + std::string(25, ' ') + "]"), std::string::npos);
}

TEST_F(DialogStatementTest, FieldLengthAndUpperCaseOptions) {
  Start("\"abc\" Enter");
  Add(VariableKind::kString, "[Code]").text = "";
  EXPECT_EQ(Run({"Dialog [Code] 5 UpperCase", "Code:", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Code]")->text, "ABC");
  // Length 5 replaces the default, so the empty field has exactly five blanks.
  EXPECT_NE(Text(LogDumps().at(0)).find("[     ]"), std::string::npos);
}

TEST_F(DialogStatementTest, NumberVariableRejectsADecimalPointAndAsksAgain) {
  // Backspace clears the 0 and 1.5 is refused. The second Enter closes the message, End and three
  // Backspaces remove the three characters of 1.5, and 15 is accepted.
  Start("Backspace \"1.5\" Enter Enter End Backspace Backspace Backspace \"15\" Enter");
  Add(VariableKind::kNumber, "[Count]").number = 0;
  EXPECT_EQ(Run({"Dialog [Count]", "How many?", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Count]")->number, 15);
  EXPECT_TRUE(LogHas("Invalid number.  Please enter again (digits only)."));
  // The field of a Number holds 9 digits.
  EXPECT_NE(Text(LogDumps().at(0)).find("[0        ]"), std::string::npos);
}

TEST_F(DialogStatementTest, DirectoryVariableMustBeAFullPath) {
  // The first Enter submits app, which has no drive, and the second closes the message. Typing
  // from Home replaces what is there: inserting would give C:\APPAPP. The result is in upper case
  // although the option is not given.
  Start("\"app\" Enter Enter Home \"c:\\\\app\" Enter");
  Add(VariableKind::kDirectory, "[Target]").text = "";
  EXPECT_EQ(Run({"Dialog [Target]", "Where?", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Target]")->text, "C:\\APP");
  EXPECT_TRUE(LogHas("Please choose a full path (include \":\\\")."));
}

TEST_F(DialogStatementTest, YesOrNoVariableAsksTheQuestion) {
  // The letter alone answers the question; no Enter follows.
  Start("y");
  Add(VariableKind::kYesOrNo, "[Agree]").flag = 0;
  EXPECT_EQ(Run({"Dialog [Agree]", "Do you agree?", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Agree]")->flag, 1);
}

TEST_F(DialogStatementTest, EscLeavesTheVariableAndSetsEscaped) {
  Start("\"new\" Esc");
  In().ui.settings.allowEscape = true;
  Add(VariableKind::kString, "[Name]").text = "old";
  EXPECT_EQ(Run({"Dialog [Name]", "Name:", "EndDialog"}), 0);
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "old");
  EXPECT_TRUE(In().ui.settings.escaped);
}

// Esc in a Yes/No question answers No; a String or Number keeps its value,
// since an Esc byte stored over it would corrupt it. ESCAPED is set in each.
struct EscCase {
  // The kind also decides which member of the variable the test checks afterwards.
  VariableKind kind;
  // Keys for Start, ending in Esc. The String and Number cases type something first, so that there
  // is an edit to discard.
  const char* keys;
};

class DialogEscTest : public DialogStatementTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(DialogEscTest, EscSetsEscapedAndStoresOnlyTheNoAnswer) {
  const EscCase c = GetParam();
  Start(c.keys);
  In().ui.settings.allowEscape = true;
  Variable& variable = Add(c.kind, "[Answer]");
  // All three members are set whatever the kind is, to values that differ from the answer No and
  // from the typed text. A wrong store therefore shows in the member that is checked.
  variable.flag = 1;
  variable.text = "old";
  variable.number = 42;
  EXPECT_EQ(Run({"Dialog [Answer]", "Install now?", "EndDialog"}), 0);
  EXPECT_TRUE(In().ui.settings.escaped);
  const Variable* after = In().variables.Lookup("[Answer]");
  ASSERT_NE(after, nullptr);
  switch (c.kind) {
    case VariableKind::kYesOrNo:
      EXPECT_EQ(after->flag, 0);
      // The script sees the answer as text, so the flag 0 must read as the catalog's letter for
      // No.
      EXPECT_EQ(In().variables.GetVariableText("[Answer]").value_or(""), std::string(1, In().catalog.NoLetter()));
      break;
    case VariableKind::kString:
      EXPECT_EQ(after->text, "old");
      break;
    // Reached by the Number case only; the 7 typed before Esc must not change the 42.
    default:
      EXPECT_EQ(after->number, 42);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogEscTest,
                         ::testing::Values(EscCase{VariableKind::kYesOrNo, "Esc"},
                                           EscCase{VariableKind::kString, "\"typed\" Esc"},
                                           EscCase{VariableKind::kNumber, "\"7\" Esc"}));

// The script of a product: a Yes/No variable set to Y, then Esc at its question.
TEST_F(DialogStatementTest, EscAtAYesNoQuestionLeavesTheNoLetterForTheScript) {
  Start("Esc");
  Add(VariableKind::kYesOrNo, "[YesOrNo1]");
  // The variable is Y before the question, so an N afterwards can only come from Esc. The script
  // allows Esc itself here instead of the test setting it.
  EXPECT_EQ(Run({"SetAllowEscape on", "[YesOrNo1] := Y", "Dialog [YesOrNo1]", "Continue?", "EndDialog"}), 0);
  EXPECT_TRUE(In().ui.settings.escaped);
  EXPECT_EQ(In().variables.GetVariableText("[YesOrNo1]").value_or(""), "N");
}

TEST_F(DialogStatementTest, PasswordModeHidesTheTextAndEndsWithTheStatement) {
  // The second dialog is a control: its text must be readable, which shows that the password mode
  // ended with its own statement.
  Start("\"hush\" Enter \"seen\" Enter");
  Add(VariableKind::kString, "[Secret]").text = "";
  Add(VariableKind::kString, "[Plain]").text = "";
  EXPECT_EQ(Run({"Dialog [Secret] PasswordMode", "Password:", "EndDialog", "Dialog [Plain]", "Plain:", "EndDialog"}),
            0);
  EXPECT_EQ(In().variables.Lookup("[Secret]")->text, "hush");
  // Searching for a part of the word also catches a dump taken halfway through the typing.
  EXPECT_FALSE(LogHas("hus"));
  EXPECT_TRUE(LogHas("[seen"));
}

TEST_F(DialogStatementTest, InstallationDirectorySetsTheDrive) {
  Start("Home \"d:\\\\games\" Enter");
  In().builtIns.installationDirectory = "C:\\OLD";
  EXPECT_EQ(Run({"Dialog [InstallationDirectory]", "Install to:", "EndDialog"}), 0);
  // The eight typed characters replace the six of C:\OLD from Home on, and the path is stored in
  // upper case.
  EXPECT_EQ(In().builtIns.installationDirectory, "D:\\GAMES");
  EXPECT_EQ(In().builtIns.installationDrive, 'D');
  // The field is 63 cells wide: six characters of the path and 57 blanks.
  EXPECT_NE(Text(LogDumps().at(0)).find("[C:\\OLD" + std::string(63 - 6, ' ') + "]"), std::string::npos);
}

TEST_F(DialogStatementTest, BootDriveAsksForAPresentLetter) {
  // Start sets up the drives A, C and D, so q is refused. The second Enter answers the message,
  // and d is then accepted and stored as a capital.
  Start("q Enter Enter d Enter");
  In().survey.profile.bootDrive = 'C';
  EXPECT_EQ(Run({"Dialog [BootDrive]", "Boot drive:", "EndDialog"}), 0);
  EXPECT_EQ(In().survey.profile.bootDrive, 'D');
  EXPECT_TRUE(LogHas("Drive Q isn't present.  Try another?"));
}

TEST_F(DialogStatementTest, InstallFromDriveSetsItsDirectory) {
  Start("d Enter");
  // The script sets only the drive; the directory must follow as the root of that drive.
  EXPECT_EQ(Run({"Dialog [InstallFromDrive] @xy(5,5)", "Source drive:", "EndDialog"}), 0);
  EXPECT_EQ(In().sources.installFromDrive, 'D');
  EXPECT_EQ(In().sources.installFromDirectory, "D:\\");
  // At column 5, row 5 of the screen (no main frame: cells 4 and 4).
  EXPECT_EQ(LogDumps().at(0).rows[4].find("┌"), 4u);
}

TEST_F(DialogStatementTest, ExecutionContinuesAfterEndDialog) {
  Start("Enter");
  Add(VariableKind::kNumber, "[After]").number = 0;
  // Between Dialog and EndDialog a line is text even if it looks like an assignment. The final 5
  // comes from the statement after EndDialog.
  EXPECT_EQ(Run({"Dialog", "Text", "[After] := 7", "EndDialog", "[After] := 5"}), 0);
  EXPECT_EQ(In().variables.Lookup("[After]")->number, 5);
}

TEST_F(DialogStatementTest, DialogMultipleIsIgnoredAndDialogResourceIsNotAvailable) {
  Start("Enter Enter");
  // The block is skipped without drawing or waiting, so both keys are still there for the next
  // run.
  EXPECT_EQ(Run({"DialogMultiple", "Anything", "EndDialogMultiple"}), 0);
  EXPECT_TRUE(LogDumps().empty());
  // The report of DialogResource waits for its key.
  EXPECT_EQ(Run({"DialogResource Setup", "EndDialogResource"}), 134);
}

// A single Dialog line with a faulty option, and the code that Run must return for it.
struct OptionErrorCase {
  const char* line;
  int code;
};

// Gives a failing case a readable name in GoogleTest's output instead of a dump of its bytes.
void PrintTo(const OptionErrorCase& error, std::ostream* out) { *out << error.line << " -> " << error.code; }

class DialogOptionErrorTest : public DialogStatementTest, public ::testing::WithParamInterface<OptionErrorCase> {};

// Enter closes the error report. [Name] starts empty and is assigned only after EndDialog, so it
// tells whether the script went on.
TEST_P(DialogOptionErrorTest, IsReported) {
  Start("Enter");
  Add(VariableKind::kString, "[Name]");
  EXPECT_EQ(Run({GetParam().line, "Text", "EndDialog", "[Name] := ran on"}), GetParam().code) << GetParam().line;
  EXPECT_EQ(In().ui.windows.Count(), 0);
  // The report abandoned the (nested) run: nothing after the dialog ran.
  EXPECT_EQ(In().variables.Lookup("[Name]")->text, "");
}

// A header needs both its quotes, so a title without any and one without the closing quote give
// the same code. MaxXY needs two numbers, and both must be within range, as must the position of
// @xy.
INSTANTIATE_TEST_SUITE_P(Codes, DialogOptionErrorTest,
                         ::testing::Values(OptionErrorCase{"Dialog [Name] 77", dialog_error::kFieldTooLong},
                                           OptionErrorCase{"Dialog [Name] UseHeader Title", dialog_error::kHeaderWithoutQuote},
                                           OptionErrorCase{"Dialog [Name] UseHeader \"Title", dialog_error::kHeaderWithoutQuote},
                                           OptionErrorCase{"Dialog PressAKey @xy(81,1)", dialog_error::kBadSize},
                                           OptionErrorCase{"Dialog Scrolling MaxXY(40)", dialog_error::kBadSize},
                                           OptionErrorCase{"Dialog Scrolling MaxXY(400,5)", dialog_error::kBadSize}));

}  // namespace
}  // namespace qm::testing
