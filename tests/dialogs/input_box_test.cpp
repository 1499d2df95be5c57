// The input box and InputDriveLetter through the screen log.
#include "../prompts/prompts_test_support.h"
#include "tui/input_box.h"
#include "values/drive_map.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// Each test puts its settings in place, hands Start the keys to be pressed and then calls the box,
// which runs to its end on those keys. What was on the screen meanwhile is read from the log
// afterwards.
class InputBoxTest : public PromptTest {
 protected:
  InputBoxRequest Request(std::vector<std::string> lines, int length) {
    InputBoxRequest request;
    request.lines = std::move(lines);
    request.length = length;
    return request;
  }
  // Ends each row with a line break, so a search cannot match text that runs from one row into the
  // next.
  static std::string Join(const Dump& dump) {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }
};

TEST_F(InputBoxTest, FieldBelowTheLinesTakesTheTypedText) {
  // In the key script a quoted part is typed character by character, while a bare word such as
  // Enter names a key.
  Start("\"Quillmar\" Enter");
  std::string text;
  ASSERT_TRUE(InputBox(*prompts_, Request({".c Your name:"}, 10), text));
  EXPECT_EQ(text, "Quillmar");
  const std::vector<Dump> dumps = LogDumps();
  // There is one dump for each wait for a key: eight letters and Enter. dumps[0] is therefore the
  // box before the first letter and dumps[8] the box with the whole name, just before Enter.
  ASSERT_EQ(dumps.size(), 9u);
  // The first wait shows the empty field, the cursor in its first cell.
  EXPECT_THAT(std::vector<std::string>(dumps[0].rows.begin() + 10, dumps[0].rows.begin() + 15),
              ElementsAre("                                ┌──────────────┐",
                          "                                │  Your name:  │",
                          "                                │ [          ] │",
                          "                                │              │",
                          "                                └──────────────┘"));
  EXPECT_NE(dumps[8].rows[12].find("[Quillmar  ]"), std::string::npos);
  // The box has to take its window away again before it returns.
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(InputBoxTest, StartsWithTheDestinationAndRemovesTrailingBlanks) {
  // Backspace turns "ABC" into "AB", typing gives "ABX" and two blanks, and the blanks are cut off
  // on return.
  Start("Backspace \"X  \" Enter");
  std::string text = "ABC";
  ASSERT_TRUE(InputBox(*prompts_, Request({"Edit:"}, 8), text));
  EXPECT_EQ(text, "ABX");
}

TEST_F(InputBoxTest, UpperCaseAndFieldLength) {
  // The script reads a doubled backslash as one, so the typed text is c:\longname. Its first five
  // characters fill the first five cells, and the rest overwrite each other in the sixth until the
  // final "e" stays.
  Start("\"c:\\\\longname\" Enter");
  InputBoxRequest request = Request({"Directory:"}, 6);
  request.upperCase = true;
  std::string text;
  ASSERT_TRUE(InputBox(*prompts_, request, text));
  EXPECT_EQ(text, "C:\\LOE");  // the last cell takes every further character
}

TEST_F(InputBoxTest, PasswordModeShowsDotsOnly) {
  Start("\"secret\" Enter");
  InputBoxRequest request = Request({"Password:"}, 8);
  request.passwordMode = true;
  std::string text;
  ASSERT_TRUE(InputBox(*prompts_, request, text));
  EXPECT_EQ(text, "secret");
  const std::string log = machine_->ScreenLogText();
  EXPECT_EQ(log.find("secret"), std::string::npos);
  // The shorter search also catches a screen drawn before the last letter was typed, which the
  // search for the whole word would miss.
  EXPECT_EQ(log.find("secre"), std::string::npos);
  EXPECT_NE(LogDumps().back().rows[12].find("[∙∙∙∙∙∙  ]"), std::string::npos) << Join(LogDumps().back());
}

// Esc still returns true, so a caller must compare the text with kEscapedInput to tell it from an
// entry. Both the old value and the typed "abc" are gone.
TEST_F(InputBoxTest, EscLeavesTheEscCharacterWhenAllowed) {
  settings_.allowEscape = true;
  Start("\"abc\" Esc");
  std::string text = "old";
  ASSERT_TRUE(InputBox(*prompts_, Request({"Value:"}, 8), text));
  EXPECT_EQ(text, std::string(1, kEscapedInput));
  EXPECT_TRUE(settings_.escaped);
}

TEST_F(InputBoxTest, EscIsIgnoredWhenNotAllowed) {
  settings_.allowEscape = false;
  Start("Esc \"x\" Enter");
  std::string text;
  ASSERT_TRUE(InputBox(*prompts_, Request({"Value:"}, 8), text));
  EXPECT_EQ(text, "x");
  EXPECT_FALSE(settings_.escaped);
}

TEST_F(InputBoxTest, CtrlXAsksAndTheEditingGoesOn) {
  settings_.allowExit = true;
  // N answers the question that CtrlX brings up. The "c" typed after it lands behind "ab", so text
  // and cursor have survived the question.
  Start("\"ab\" CtrlX N \"c\" Enter");
  std::string text;
  ASSERT_TRUE(InputBox(*prompts_, Request({"Value:"}, 8), text));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(aborts_, 0);
  EXPECT_NE(machine_->ScreenLogText().find("Please confirm that you wish to quit installing."), std::string::npos);
}

TEST_F(InputBoxTest, DriveLetterMustBePresent) {
  // Drive X has no class in the map and is refused; Space answers the complaint, and the box then
  // takes "d". The small letter comes back as a capital although the request does not ask for
  // upper case.
  Start("x Enter Space d Enter");
  DriveMap drives;
  drives.SetClass('C', DriveClass::kLocal);
  drives.SetClass('D', DriveClass::kLocal);
  InputBoxRequest request = Request({"Drive:"}, 1);
  EXPECT_EQ(InputDriveLetter(*prompts_, request, 'C', drives), 'D');
  const std::vector<Dump> dumps = LogDumps();
  bool complained = false;
  // All dumps are searched, because the complaint is on the screen only for a while and gone by
  // the last wait.
  for (const Dump& dump : dumps) complained |= Join(dump).find("Drive X isn't present.  Try another?") != std::string::npos;
  EXPECT_TRUE(complained);
}

TEST_F(InputBoxTest, DriveLetterEscKeepsTheCurrentLetter) {
  settings_.allowEscape = true;
  // E is present and would be accepted with Enter. Esc drops it and returns the letter passed in.
  Start("e Esc");
  DriveMap drives;
  drives.SetClass('C', DriveClass::kLocal);
  drives.SetClass('E', DriveClass::kLocal);
  EXPECT_EQ(InputDriveLetter(*prompts_, Request({"Drive:"}, 1), 'C', drives), 'C');
}

}  // namespace
}  // namespace qm::testing
