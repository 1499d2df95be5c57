// The message box, the press-a-key box, the timed box, the static box and
// the one-moment notice.
#include "prompts_test_support.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// These tests show one kind of box at a time with scripted keys, then compare the dumps, the live
// screen, the window count and the clock. The key runner installed by Start counts the keys and
// notes how many windows are open at that moment, which tells a box that waits in a window from
// one that has closed or never opened one. Start rebuilds the machine and windows but keeps
// settings_, aborts_ and the key counter, so counts add up over several Start calls in one test.
class BoxesTest : public PromptTest {
 protected:
  void Start(const std::string& keys) {
    PromptTest::Start(keys);
    // The runner goes in after the base Start has made the new reader, and returns false so that
    // the box still gets the key.
    keyReader_->SetBoundKeyRunner([this](std::uint16_t) {
      ++keysRead_;
      windowsWhileWaiting_ = windows_->Count();
      return false;
    });
  }
  std::vector<std::string> RowsOf(const Dump& dump, int first, int count) {
    return std::vector<std::string>(dump.rows.begin() + first, dump.rows.begin() + first + count);
  }
  int keysRead_ = 0;
  int windowsWhileWaiting_ = 0;
};

TEST_F(BoxesTest, MessageBoxIsCentredWithThePressAKeyLine) {
  Start("Space");
  prompts_->ShowMessageBox("The installation process is not complete.");
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_THAT(RowsOf(dumps[0], 10, 4),
              ElementsAre("                ┌─────────────────────────────────────────────┐",
                          "                │  The installation process is not complete.  │",
                          "                │           Press a key to continue.          │",
                          "                └─────────────────────────────────────────────┘"));
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(BoxesTest, CtrlXNeverClosesTheMessageBox) {
  settings_.allowExit = false;
  Start("CtrlX Enter");
  prompts_->ShowMessageBox("Some files were selected but not installed.");
  // Ctrl-X is read and passed over, then Enter closes the box: two keys and two dumps. This check
  // must precede the next Start, after which the counter runs on from 2.
  EXPECT_EQ(keysRead_, 2);
  EXPECT_EQ(LogDumps().size(), 2u);

  settings_.allowExit = true;
  // N refuses the confirmation and Enter closes the box, giving the order box, confirmation, box.
  Start("CtrlX N Enter");
  prompts_->ShowMessageBox("Some files were selected but not installed.");
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_NE(dumps[1].rows[11].find("Please confirm that you wish to quit installing."), std::string::npos);
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);  // back to the same box
  EXPECT_EQ(aborts_, 0);
}

TEST_F(BoxesTest, PressKeyBoxReturnsTheKeyThatClosedIt) {
  Start("F7");
  // Row and column count from 1 here, while dump rows count from 0: position 3, 5 puts the top
  // left corner in row 2 after four blanks. The .c mark centres its line and is not shown; an
  // unmarked line stays at the left.
  const std::uint16_t key = prompts_->ShowPressKeyBox(3, 5, "NONE", {"First line", ".c Second"});
  EXPECT_EQ(key, key::F(7));
  const Dump dump = LogDumps().at(0);
  EXPECT_THAT(RowsOf(dump, 2, 6), ElementsAre("    ┌───────────────────────────┐",
                                               "    │ First line                │",
                                               "    │           Second          │",
                                               "    │                           │",
                                               "    │  Press a key to continue. │",
                                               "    └───────────────────────────┘"));
  EXPECT_EQ(windowsWhileWaiting_, 1);
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(BoxesTest, EscapeInThePressKeyBoxSetsEscapedOnlyWhenAllowed) {
  Start("Esc");
  // Esc closes the box and is returned whether or not it is allowed; only the escaped flag depends
  // on allowEscape.
  EXPECT_EQ(prompts_->ShowPressKeyBox(kCentred, kCentred, "NONE", {"x"}), key::kEsc);
  EXPECT_FALSE(settings_.escaped);
  settings_.allowEscape = true;
  Start("Esc");
  EXPECT_EQ(prompts_->ShowPressKeyBox(kCentred, kCentred, "NONE", {"x"}), key::kEsc);
  EXPECT_TRUE(settings_.escaped);
}

TEST_F(BoxesTest, PressKeyBoxKeepsThePendingTitle) {
  Start("Enter");
  // The title must be set after Start, which makes a new window stack, and before the box that is
  // to take it.
  windows_->SetPendingTitle("Notice");
  prompts_->ShowPressKeyBox(kCentred, kCentred, "NONE", {"Disk two is next."});
  const Dump dump = LogDumps().at(0);
  std::string all;
  for (const std::string& row : dump.rows) all += row;
  EXPECT_NE(all.find("Notice"), std::string::npos);
}

TEST_F(BoxesTest, TimedBoxWaitsItsTimeInTicksAndCloses) {
  Start("");
  const std::uint32_t before = M().Ticks();
  std::vector<std::string> seen;
  prompts_->ShowTimedBox(kCentred, kCentred, "NONE", {".c Copying"}, 1000);
  // 1000 ms are 19 timer ticks of 55 ms (the last one partly).
  EXPECT_EQ(M().Ticks() - before, 19u);
  EXPECT_EQ(windows_->Count(), 0);
  // The script is empty, so the box can close only by the passing of time and not by a key.
  EXPECT_EQ(keysRead_, 0);
  EXPECT_EQ(Rows()[12], "");
}

TEST_F(BoxesTest, StaticBoxStaysPaintedWithoutAWindow) {
  Start("");
  // The cursor is turned on first so that the later check can tell whether the box put it back.
  screen_->ShowCursor(true);
  prompts_->ShowStaticBox(kCentred, kCentred, "NONE", {".c Welcome", ".c to the product"});
  // No window is left to close, yet the text is still on the screen; closing a window would have
  // restored what lay beneath.
  EXPECT_EQ(windows_->Count(), 0);
  EXPECT_TRUE(screen_->CursorShown());
  const std::vector<std::string> rows = Rows();
  EXPECT_NE(rows[11].find("Welcome"), std::string::npos);
  EXPECT_NE(rows[12].find("to the product"), std::string::npos);
}

TEST_F(BoxesTest, OneMomentWaitsOnlyAfterTheInterpreterStarted) {
  Start("");
  const std::uint32_t before = M().Ticks();
  prompts_->ShowOneMoment(true);
  EXPECT_EQ(windows_->Count(), 0);
  // Before the interpreter has started the call neither opens a window nor waits, so the starting
  // tick is still good for the measurement below.
  EXPECT_EQ(M().Ticks(), before);

  settings_.interpreterStarted = true;
  prompts_->ShowOneMoment(true);
  EXPECT_EQ(windows_->Count(), 1);
  EXPECT_NE(Rows()[12].find("│ One moment, please... │"), std::string::npos);
  EXPECT_EQ(AttributeAt(Video(), 12, 40), 0x3F);
  // 750 / 55 is about 13.6, so at least 13 whole ticks must have passed.
  EXPECT_GE(M().Ticks() - before, 13u);  // 750 ms
  prompts_->ShowOneMoment(false);
  EXPECT_EQ(windows_->Count(), 0);

  // With this switch off the notice stays away even though the interpreter has started.
  settings_.oneMoment = false;
  prompts_->ShowOneMoment(true);
  EXPECT_EQ(windows_->Count(), 0);
}

}  // namespace
}  // namespace qm::testing
