/*
 * Checks the Screen object against the test machine's video memory: drawing the background, frame
 * and lines, turning screen coordinates into cells, and giving the user's screen back at exit.
 * Init fits the settings to the display kind, turns blinking off and, unless drawing is delayed,
 * paints the background. The setters then change the shared DisplaySettings and return 0 or an
 * error number, and the tests read the outcome from Video() or Settings(). Popups appear only
 * where their traces matter, for the exit and for comparing the two ways of writing to video.
 */
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/display_setters.h"
#include "tui_test_support.h"

namespace qm {
namespace {

using testing::AttributeRows;
using testing::CellText;

class ScreenTest : public testing::TuiTest {
 protected:
  // The helper returns void because the ASSERT macros leave the function with a plain return. A
  // failed assertion ends only this helper, not the test that called it.
  void DrawFramedScreen() {
    ASSERT_EQ(SetMainBorder(S(), "double"), 0);
    ASSERT_EQ(SetBackgroundCharacter(S(), "B1"), 0);
    SetTopLine(S(), "\"Quillmar Setup\"");
    SetBottomLine(S(), "Esc=Cancel  F1=Help");
  }
};

// The text is centred over the full 80 columns: 14 characters leave 66, so it starts at column 33
// and ends at 46. The 19 characters of the bottom line leave 61, which rounds down to a start at
// column 30.
const char* const kTop = "╔════════════════════════════════Quillmar Setup════════════════════════════════╗";
const char* const kMiddle = "║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒║";
const char* const kBottom = "╚═════════════════════════════Esc=Cancel  F1=Help══════════════════════════════╝";

TEST_F(ScreenTest, FramedBackgroundWithTopAndBottomLinesInTheScreenLog) {
  Start([] {
    TestMachineOptions options;
    options.keys = "Enter";
    return options;
  }());
  Init();
  DrawFramedScreen();
  // Waiting for a key is what adds the screen to the log, so the read must follow the drawing; the
  // queued Enter answers it.
  M().ReadKey();
  std::string expected = "--- screen 1: waiting for a key ---\n" + std::string(kTop) + "\n";
  for (int row = 1; row < 24; ++row) expected += std::string(kMiddle) + "\n";
  expected += std::string(kBottom) + "\n";
  EXPECT_EQ(machine_->ScreenLogText(), expected);
  // Frame and fill in the screen attribute, the lines in theirs.
  EXPECT_EQ(Video().At(0, 0).attribute, 0x17);
  // Column 32 is the last frame cell before the text and 47 the first after it, so the line's
  // attribute covers only the text.
  EXPECT_EQ(Video().At(0, 32).attribute, 0x17);
  EXPECT_EQ(Video().At(0, 33).attribute, 0x7F);
  EXPECT_EQ(Video().At(0, 46).attribute, 0x7F);
  EXPECT_EQ(Video().At(0, 47).attribute, 0x17);
  EXPECT_EQ(Video().At(24, 30).attribute, 0x7F);
  EXPECT_EQ(Video().At(12, 40).attribute, 0x17);
  EXPECT_EQ(Video().At(12, 79).attribute, 0x17);
}

TEST_F(ScreenTest, WithoutMainBorderTheFrameIsTheBackgroundCharacter) {
  Init();
  ASSERT_EQ(SetBackgroundCharacter(S(), "b0"), 0);
  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_EQ(CellText(Video(), row, 0, 80), std::string(80, '\xB0')) << "row " << row;
  }
  SetTopLine(S(), "Top");
  // 80 less 3 leaves 77, and the odd column goes to the right: 38 before the text, 39 after.
  EXPECT_EQ(CellText(Video(), 0, 0, 80), std::string(38, '\xB0') + "Top" + std::string(39, '\xB0'));
  SetTopLine(S(), "");
  EXPECT_EQ(CellText(Video(), 0, 0, 80), std::string(80, '\xB0'));
}

TEST_F(ScreenTest, DrawBackgroundPutsTheCursorAtOneOneInsideTheFrame) {
  Init();
  ASSERT_EQ(SetMainBorder(S(), "SINGLE"), 0);
  S().MoveCursor(20, 10);
  S().DrawBackground();
  EXPECT_EQ(Video().cursorRow, 1);
  EXPECT_EQ(Video().cursorColumn, 1);
  EXPECT_EQ(S().CursorColumn(), 1);
  EXPECT_EQ(S().CursorRow(), 1);
  EXPECT_TRUE(S().ScreenDrawn());
}

TEST_F(ScreenTest, SetMainBorderRedrawsTheFrameAndKeepsTheCursor) {
  Init();
  S().MoveCursor(30, 12);
  ASSERT_EQ(SetMainBorder(S(), "WIDE"), 0);
  EXPECT_EQ(CellText(Video(), 0, 0, 3), "\xDB\xDB\xDB");
  EXPECT_EQ(CellText(Video(), 24, 77, 3), "\xDB\xDB\xDB");
  // MoveCursor(30, 12) was made without a frame and landed on row 11, column 29. The redraw keeps
  // that cell, even though a frame now shifts the coordinates by one.
  EXPECT_EQ(Video().cursorRow, 11);
  EXPECT_EQ(Video().cursorColumn, 29);
  EXPECT_EQ(SetMainBorder(S(), "THICK"), 109);
  EXPECT_EQ(S().Settings().mainBorder, BorderStyle::kWide);
}

// MoveCursor takes the column first and starts at 1. Without a frame it subtracts 1, so (80, 25)
// is cell row 24, column 79; with a frame the border takes up that offset and (5, 7) is row 7,
// column 5.
TEST_F(ScreenTest, CursorCoordinatesCountFromInsideTheFrame) {
  Init();
  S().MoveCursor(1, 1);
  EXPECT_EQ(Video().cursorRow, 0);
  EXPECT_EQ(Video().cursorColumn, 0);
  S().MoveCursor(80, 25);
  EXPECT_EQ(Video().cursorRow, 24);
  EXPECT_EQ(Video().cursorColumn, 79);
  EXPECT_EQ(S().CursorColumn(), 80);
  EXPECT_EQ(S().CursorRow(), 25);
  ASSERT_EQ(SetMainBorder(S(), "single"), 0);
  S().MoveCursor(5, 7);
  EXPECT_EQ(Video().cursorRow, 7);
  EXPECT_EQ(Video().cursorColumn, 5);
  EXPECT_EQ(S().CursorColumn(), 5);
  EXPECT_EQ(S().CursorRow(), 7);
}

TEST_F(ScreenTest, MonochromeUsesPlainAndBrightAttributes) {
  Init(DisplayKind{true, false});
  const DisplaySettings& s = S().Settings();
  EXPECT_EQ(s.screenAttribute, 0x0F00);
  EXPECT_EQ(s.bottomLineAttribute, 0x0F00);
  EXPECT_EQ(s.attentionAttribute, 0x0F00);
  EXPECT_EQ(s.popupAttribute, 0x0F00);
  EXPECT_EQ(s.topLineAttribute, 0x0700);
  EXPECT_EQ(s.shadowAttribute, 0x0700);
  EXPECT_TRUE(S().Monochrome());
  EXPECT_EQ(Video().At(10, 10).attribute, 0x0F);
  // Colour texts do not count on a monochrome display.
  EXPECT_EQ(SetAttributeFromText(S(), AttributeSetting::kPopup, "YellowOnBlue"), 0);
  EXPECT_EQ(s.popupAttribute, 0x0700);
  EXPECT_EQ(SetAttributeFromText(S(), AttributeSetting::kPopup, "no colour at all"), 0);
}

TEST_F(ScreenTest, CgaClearsTheBrightBackgroundBit) {
  // Set before Init because Init does the clearing: the top bit of each word goes, which turns
  // 0xCF00 into 0x4F00 and 0x8700 into 0x0700.
  S().Settings().attentionAttribute = 0xCF00;
  S().Settings().shadowAttribute = 0x8700;
  S().Settings().topLineAttribute = 0xF000;
  Init(DisplayKind{false, true});
  EXPECT_EQ(S().Settings().attentionAttribute, 0x4F00);
  EXPECT_EQ(S().Settings().shadowAttribute, 0x0700);
  EXPECT_EQ(S().Settings().topLineAttribute, 0x7000);
  EXPECT_EQ(S().Settings().screenAttribute, 0x1700);
}

// One of three signs is enough for monochrome: the second argument, the monochrome flag in the
// facts, or an MDA adapter with that flag unset.
TEST_F(ScreenTest, DisplayKindComesFromTheAdapter) {
  MachineFacts facts;
  facts.video.adapter = VideoAdapter::kVga;
  EXPECT_FALSE(DisplayKindFromFacts(facts, false).monochrome);
  EXPECT_TRUE(DisplayKindFromFacts(facts, true).monochrome);
  facts.video.monochrome = true;
  EXPECT_TRUE(DisplayKindFromFacts(facts, false).monochrome);
  facts.video = {VideoAdapter::kMda, false};
  EXPECT_TRUE(DisplayKindFromFacts(facts, false).monochrome);
  facts.video = {VideoAdapter::kCga, false};
  EXPECT_FALSE(DisplayKindFromFacts(facts, false).monochrome);
  EXPECT_TRUE(DisplayKindFromFacts(facts, false).cga);
}

// With blinking on, the top attribute bit makes text blink; with it off, the same bit selects the
// eight bright backgrounds, which attributes such as 0xF100 rely on. The callbacks pin the order:
// background drawn, error box prepared, UiReady() true, uiReady called.
TEST_F(ScreenTest, InitWindowsTurnsBlinkingOffAndRunsItsStepsInOrder) {
  std::vector<std::string> steps;
  WindowStartup startup;
  startup.prepareCriticalErrorBox = [&] {
    steps.push_back(S().ScreenDrawn() ? "box after background" : "box before background");
  };
  startup.uiReady = [&] { steps.push_back(S().UiReady() ? "ready" : "not ready"); };
  EXPECT_TRUE(Video().blink);
  S().InitWindows(startup);
  EXPECT_FALSE(Video().blink);
  EXPECT_EQ(steps, (std::vector<std::string>{"box after background", "ready"}));
  EXPECT_EQ(Video().At(3, 3).attribute, 0x17);
}

TEST_F(ScreenTest, InitWindowsRunsOnce) {
  M().PutText(0, 0, "before", 0x07);
  Init();
  S().Settings().popupAttribute = 0x1E00;
  Init(DisplayKind{true, false});
  EXPECT_FALSE(S().Monochrome());
  EXPECT_EQ(S().Settings().popupAttribute, 0x1E00);
  // A second run that saved the screen again would have replaced the user's text, and this restore
  // would not bring it back.
  S().RestoreScreenAtExit(false);
  EXPECT_EQ(CellText(Video(), 0, 0, 6), "before");
}

TEST_F(ScreenTest, DelayScreenDrawLeavesTheScreenAlone) {
  M().PutText(5, 5, "user's prompt", 0x07);
  Init({}, true);
  // Delaying the drawing does not delay readiness, so UiReady() and ScreenDrawn() have to be asked
  // separately.
  EXPECT_TRUE(S().UiReady());
  EXPECT_FALSE(S().ScreenDrawn());
  EXPECT_EQ(CellText(Video(), 5, 5, 13), "user's prompt");
  // The first ClearScreen draws it.
  S().DrawBackground();
  EXPECT_EQ(CellText(Video(), 5, 5, 13), std::string(13, ' '));
  EXPECT_EQ(Video().At(5, 5).attribute, 0x17);
}

TEST_F(ScreenTest, AnsiProbeFindsTheDriverThatMovesTheCursor) {
  Init();
  EXPECT_FALSE(S().AnsiDetected());
  TestMachineOptions options;
  options.config.facts.devices.ansi = true;
  Start(std::move(options));
  Init();
  EXPECT_TRUE(S().AnsiDetected());
  // The probe must leave nothing behind in the console output.
  EXPECT_TRUE(machine_->ConsoleText().empty());
}

TEST_F(ScreenTest, ShowCursorHidesAndBringsBackTheFirstShape) {
  Init();
  M().SetCursorShape(0, 13);
  S().ShowCursor(false);
  EXPECT_TRUE(Video().CursorHidden());
  EXPECT_FALSE(S().CursorShown());
  M().SetCursorShape(3, 4);  // someone else changed it: the shape kept at first stays
  S().ShowCursor(true);
  EXPECT_FALSE(Video().CursorHidden());
  EXPECT_EQ(Video().cursorStartLine, 0);
  EXPECT_EQ(Video().cursorEndLine, 13);
  EXPECT_TRUE(S().CursorShown());
}

TEST_F(ScreenTest, ExitGivesBackTheScreenAndCursorOfTheStart) {
  M().PutText(3, 0, "C:\\>quillmar", 0x07);
  M().PutText(4, 0, "coloured", 0x1E);
  M().SetCursorPosition(4, 8);
  // Taken before Init, as the state that the exit must give back even with a window still open and
  // the cursor hidden.
  const VideoMemory before = Video();
  Init();
  ASSERT_EQ(SetMainBorder(S(), "double"), 0);
  std::vector<std::string> lines{"a window"};
  ASSERT_EQ(W().OpenPopup(kCentred, kCentred, lines, 0x3F00), OpenResult::kOpened);
  S().ShowCursor(false);
  EXPECT_FALSE(Video().usersScreen);
  S().RestoreScreenAtExit(false);
  EXPECT_EQ(testing::CellsDiffer(Video(), before), "");
  EXPECT_TRUE(Video().usersScreen);  // a terminal may show its own copy of it
  EXPECT_EQ(Video().cursorRow, 4);
  EXPECT_EQ(Video().cursorColumn, 8);
  EXPECT_TRUE(Video().blink);
  EXPECT_FALSE(Video().CursorHidden());
  // Only once.
  S().DrawBackground();
  // This second call must do nothing, so the background just drawn stays and the cells differ from
  // the start.
  S().RestoreScreenAtExit(false);
  EXPECT_NE(testing::CellsDiffer(Video(), before), "");
}

TEST_F(ScreenTest, ClearScreenOnExitBlanksTheScreen) {
  M().PutText(3, 0, "C:\\>quillmar", 0x07);
  Init();
  S().RestoreScreenAtExit(true);
  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_EQ(CellText(Video(), row, 0, 80), std::string(80, ' '));
    EXPECT_EQ(AttributeRows(Video(), row, 0, 1, 80)[0], [] {
      std::string plain;
      for (int i = 0; i < 80; ++i) plain += "07";
      return plain;
    }());
  }
  EXPECT_EQ(Video().cursorRow, 0);
  EXPECT_EQ(Video().cursorColumn, 0);
  EXPECT_FALSE(Video().usersScreen);  // the installer's own end screen
}

TEST_F(ScreenTest, ExitLeavesAScreenThatWasNeverDrawn) {
  Init({}, true);
  M().PutText(0, 0, "the installer's console output", 0x07);
  // Nothing was drawn, so copying saved cells back would wipe out the text that was written after
  // Init.
  S().RestoreScreenAtExit(false);
  EXPECT_EQ(CellText(Video(), 0, 0, 30), "the installer's console output");
  EXPECT_TRUE(Video().blink);
}

TEST_F(ScreenTest, ASnapshotBringsBackCellsSettingsAndCursor) {
  Init();
  SetTopLine(S(), "Before");
  S().MoveCursor(10, 10);
  // The snapshot holds settings and cursor state as well as cells, since the changes below touch
  // all three.
  const ScreenSnapshot snapshot = S().Save();
  const VideoMemory before = Video();
  ASSERT_EQ(SetAttributeFromText(S(), AttributeSetting::kScreen, "WhiteOnRed"), 0);
  ASSERT_EQ(SetPopupBorder(S(), "double"), 0);
  ASSERT_EQ(SetShadows(S(), "off"), 0);
  SetTopLine(S(), "Inside the procedure");
  S().ShowCursor(false);
  S().Restore(snapshot);
  EXPECT_EQ(testing::CellsDiffer(Video(), before), "");
  EXPECT_EQ(Video().cursorRow, before.cursorRow);
  EXPECT_EQ(Video().cursorColumn, before.cursorColumn);
  EXPECT_EQ(S().Settings().screenAttribute, 0x1700);
  EXPECT_EQ(S().Settings().popupBorder, BorderStyle::kSingle);
  EXPECT_TRUE(S().Settings().shadows);
  EXPECT_EQ(S().Settings().topLine, "Before");
  EXPECT_TRUE(S().CursorShown());
}

TEST_F(ScreenTest, SetScreenAttrRedrawsAndBadColoursChangeNothing) {
  Init();
  EXPECT_EQ(SetAttributeFromText(S(), AttributeSetting::kScreen, "YellowOnBlack"), 0);
  EXPECT_EQ(Video().At(12, 40).attribute, 0x0E);
  EXPECT_EQ(SetAttributeFromText(S(), AttributeSetting::kScreen, "Yellow On Black"), 107);
  EXPECT_EQ(S().Settings().screenAttribute, 0x0E00);
  struct Case {
    AttributeSetting which;
    std::uint16_t DisplaySettings::*field;
  };
  for (const Case& c : {Case{AttributeSetting::kPopup, &DisplaySettings::popupAttribute},
                        Case{AttributeSetting::kAttention, &DisplaySettings::attentionAttribute},
                        Case{AttributeSetting::kShadow, &DisplaySettings::shadowAttribute},
                        Case{AttributeSetting::kMonoMenu, &DisplaySettings::monoMenuAttribute},
                        Case{AttributeSetting::kTopLine, &DisplaySettings::topLineAttribute},
                        Case{AttributeSetting::kBottomLine, &DisplaySettings::bottomLineAttribute}}) {
    EXPECT_EQ(SetAttributeFromText(S(), c.which, "LightCyanOnMagenta"), 0);
    // LIGHTCYAN is 11 and MAGENTA 5, giving 0x5B00; the text without ON is refused and must leave
    // that value.
    EXPECT_EQ(S().Settings().*c.field, 0x5B00);
    EXPECT_EQ(SetAttributeFromText(S(), c.which, "LightCyan"), 107);
    EXPECT_EQ(S().Settings().*c.field, 0x5B00);
  }
  // Only the screen attribute redraws.
  EXPECT_EQ(Video().At(12, 40).attribute, 0x0E);
}

TEST_F(ScreenTest, DirectVideoSwitchAndTheCommandLineLock) {
  EXPECT_TRUE(S().DirectVideo());
  EXPECT_EQ(SetDirectVideoFromText(S(), "off"), 0);
  EXPECT_FALSE(S().DirectVideo());
  EXPECT_EQ(SetDirectVideoFromText(S(), "ON"), 0);
  EXPECT_TRUE(S().DirectVideo());
  EXPECT_EQ(SetDirectVideoFromText(S(), "maybe"), 146);
  S().LockDirectVideoOff();
  // After the lock the text is not even checked: On and maybe both answer 0, where maybe gave 146
  // before, and direct video stays off.
  EXPECT_EQ(SetDirectVideoFromText(S(), "On"), 0);
  EXPECT_FALSE(S().DirectVideo());
  EXPECT_EQ(SetDirectVideoFromText(S(), "maybe"), 0);  // ignored entirely
}

// Draws a busy screen: background, frame, lines, windows with shadows, title,
// tag, grey text and teletype output.
void DrawBusyScreen(Screen& screen, WindowStack& windows) {
  ASSERT_EQ(SetMainBorder(screen, "double"), 0);
  SetTopLine(screen, "Top line");
  SetBottomLine(screen, "Bottom line");
  screen.MoveCursor(4, 20);
  windows.WriteWindowText("on the background\n");
  std::vector<std::string> lines{".cFirst window", "plain line", ".rright", "\xFFgrey item"};
  // The pending title is set before OpenPopup, while the tag goes to the window already open, so
  // it is drawn before the second popup.
  windows.SetPendingTitle("Title");
  ASSERT_EQ(windows.OpenPopup(3, 5, lines, 0x3F00), OpenResult::kOpened);
  windows.DrawWindowTag("\x19");
  std::vector<std::string> more{"second", "window"};
  ASSERT_EQ(windows.OpenPopup(kCentred, kCentred, more, 0x4F00), OpenResult::kOpened);
  windows.WriteWindowText("teletype text that is long enough to wrap around");
}

TEST(DirectVideo, BothFormsLeaveTheSameScreen) {
  VideoMemory screens[2];
  for (int form = 0; form < 2; ++form) {
    // A fresh machine for each form keeps the first drawing out of the second. Screen is built on
    // the machine and WindowStack on the screen, so they are declared in this order and destroyed
    // in reverse.
    TestMachine machine;
    ASSERT_TRUE(machine.Ok());
    Screen screen(machine.Get());
    WindowStack windows(screen);
    screen.InitWindows({});
    if (form == 1) screen.SetDirectVideo(false);
    DrawBusyScreen(screen, windows);
    screens[form] = machine.Get().Video();
  }
  EXPECT_EQ(testing::CellsDiffer(screens[0], screens[1]), "");
  EXPECT_EQ(screens[0].cursorRow, screens[1].cursorRow);
  EXPECT_EQ(screens[0].cursorColumn, screens[1].cursorColumn);
}

}  // namespace
}  // namespace qm
