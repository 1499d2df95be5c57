// The Yes/No question and the Ctrl-X exit confirmation.
#include "prompts_test_support.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// Each test scripts the keys for a fresh machine with Start, calls AskYesNo through Ask, then
// judges the answer, the screen dumps in the log and the count of aborts. The log gains one dump
// per key waited for, so the number of dumps tells how many keys a prompt took and what stood on
// the screen at each. Start must come before Ask, because it builds the prompts. It leaves
// settings_, run_ and aborts_ alone, so a switch set before or between two Start calls holds for
// what follows in the same test.
class AskYesNoTest : public PromptTest {
 protected:
  void Start(const std::string& keys) {
    // The base call comes first because it replaces keyReader_; a runner set earlier would be lost
    // with the old reader.
    PromptTest::Start(keys);
    // Looks at the window each time a key is read, before it is handled.
    keyReader_->SetBoundKeyRunner([this](std::uint16_t) {
      // Row 11, column 30 counted from 0 falls inside the question box for both styles tested
      // here. A later key overwrites the sample, so the last one read counts.
      attributeWhileWaiting_ = AttributeAt(Video(), 11, 30);
      // False leaves the key to the prompt, so the scripted letters still answer the question.
      return false;
    });
  }
  std::uint8_t attributeWhileWaiting_ = 0;
  bool Ask(std::string_view style = "NONE") {
    return prompts_->AskYesNo(kCentred, kCentred, style, {".c Install the product now?"});
  }
};

// The longest line has 50 characters; with its margins and borders the box is 55 wide and starts
// at column 12 of 80. Rows carry no trailing blanks, which is why a blank row equals an empty
// string.
const std::vector<std::string> kQuestionRows = {
    "            ┌─────────────────────────────────────────────────────┐",
    "            │               Install the product now?              │",
    "            │                                                     │",
    "            │  Press \"Y\" for Yes, \"N\" for No or <Ctrl X> to quit. │",
    "            └─────────────────────────────────────────────────────┘",
};

std::vector<std::string> RowsOf(const Dump& dump, int first, int count) {
  // There is no range check: first + count must not exceed the 25 rows of a dump.
  return std::vector<std::string>(dump.rows.begin() + first, dump.rows.begin() + first + count);
}

TEST_F(AskYesNoTest, AnsweredYesShowsTheQuestionWithTheQuitKey) {
  Start("Y");
  EXPECT_TRUE(Ask());
  EXPECT_EQ(attributeWhileWaiting_, 0x3F);  // the popup attribute
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(RowsOf(dumps[0], 10, 5), kQuestionRows);
  // Closed again: the screen is blank.
  EXPECT_EQ(Rows()[11], "");
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(AskYesNoTest, LowerCaseLettersAnswerAndOtherKeysAreIgnored) {
  Start("x Enter F3 y");
  EXPECT_TRUE(Ask());
  // One dump per wait: x, Enter and F3 are passed over and y answers, which makes 4.
  EXPECT_EQ(LogDumps().size(), 4u);
  Start("n");
  EXPECT_FALSE(Ask());
  Start("N");
  EXPECT_FALSE(Ask());
}

TEST_F(AskYesNoTest, TheAttentionStyleOffersNoQuitKey) {
  Start("N");
  EXPECT_FALSE(Ask("attn"));
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(dump.rows[13], "                      │  Press \"Y\" for Yes or \"N\" for No │");
  EXPECT_EQ(attributeWhileWaiting_, 0x4F);  // the attention attribute
}

TEST_F(AskYesNoTest, WithoutAllowExitTheQuitKeyIsNotOffered) {
  settings_.allowExit = false;
  Start("CtrlX Y");
  EXPECT_TRUE(Ask());
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);  // Ctrl-X did nothing: the same question again
  EXPECT_EQ(dumps[1].rows, dumps[0].rows);
  EXPECT_NE(dumps[0].rows[13].find("Press \"Y\" for Yes or \"N\" for No"), std::string::npos);
  EXPECT_EQ(aborts_, 0);
}

TEST_F(AskYesNoTest, EscapeAnswersNoOnlyWhenAllowed) {
  Start("Esc Y");
  EXPECT_TRUE(Ask());
  EXPECT_FALSE(settings_.escaped);

  // The second Start keeps this switch, since settings_ belongs to the fixture and not to the
  // rebuilt prompts.
  settings_.allowEscape = true;
  Start("Esc");
  EXPECT_FALSE(Ask());
  EXPECT_TRUE(settings_.escaped);
}

TEST_F(AskYesNoTest, CtrlXAsksToQuitAndNoReturnsToTheQuestion) {
  // N answers the confirmation and Y the question beneath it, so the dumps run question,
  // confirmation, question.
  Start("CtrlX N Y");
  EXPECT_TRUE(Ask());
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 3u);
  // The confirmation stands over the question, centred, in the attention attribute.
  EXPECT_THAT(RowsOf(dumps[1], 10, 4),
              ElementsAre("            ┌┌───────────────────────────────────────────────────┐┐",
                          "            ││  Please confirm that you wish to quit installing. ││",
                          "            ││          Press \"Y\" for Yes or \"N\" for No          ││",
                          "            │└───────────────────────────────────────────────────┘│"));
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);
  EXPECT_EQ(aborts_, 0);
}

TEST_F(AskYesNoTest, CtrlXConfirmedEndsTheInstallation) {
  // An exit code other than 0 shows that the abort hook passes on the value held in run_.
  run_.exitCode = 7;
  Start("CtrlX y");
  try {
    Ask();
    FAIL() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 7);
  }
  EXPECT_EQ(aborts_, 1);
}

TEST_F(AskYesNoTest, WithoutTheConfirmationCtrlXEndsAtOnce) {
  run_.exitConfirmation = false;
  Start("CtrlX");
  EXPECT_THROW(Ask(), RunEnd);
  EXPECT_EQ(aborts_, 1);
  EXPECT_EQ(LogDumps().size(), 1u);  // only the question was shown
}

TEST_F(AskYesNoTest, EscapeLeavesTheConfirmationWhenAllowed) {
  settings_.allowEscape = true;
  // Three dumps show that Esc closed the confirmation alone. Had it answered the question too, n
  // would never have been waited for and there would be two.
  Start("CtrlX Esc n");
  EXPECT_FALSE(Ask());
  EXPECT_EQ(aborts_, 0);
  EXPECT_EQ(LogDumps().size(), 3u);
}

TEST_F(AskYesNoTest, AtMostTwentyOneLinesOfTheCallerAreShown) {
  Start("Y");
  std::vector<std::string> lines;
  for (int i = 1; i <= 23; ++i) lines.push_back("line " + std::to_string(i));
  EXPECT_TRUE(prompts_->AskYesNo(1, 1, "NONE", lines));
  const Dump dump = LogDumps().at(0);
  const std::string all = [&] {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }();
  EXPECT_NE(all.find("line 21"), std::string::npos);
  EXPECT_EQ(all.find("line 22"), std::string::npos);
}

}  // namespace
}  // namespace qm::testing
