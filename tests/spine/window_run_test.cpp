// The window system inside whole runs: started by the start-up with the
// display kind, the direct-video setting and DelayScreenDraw; ClearScreen;
// the ON DRIVE question as a window; the screen given back at exit.
#include <gtest/gtest.h>

#include <sstream>

#include "machine/screen_log.h"
#include "messages/message_catalog.h"
#include "spine_test_support.h"
#include "startup/startup_run.h"

namespace qm {
namespace {

using testing::EnglishModule;
using testing::InstallerFile;


// What a run looked like when its Beep statement was reached.
struct Seen {
  // The other fields mean something only when this is true, so tests assert it before looking at
  // them.
  bool reached = false;
  bool reporterReady = false;
  bool screenReady = false;
  bool screenDrawn = false;
  bool screenTakenOver = false;
  // Starts as true because the tests expect false, which then has to come from the handler.
  bool cursorShown = true;
  bool directVideo = false;
  bool directVideoLocked = false;
  bool monochrome = false;
  // The colour byte sits in the high half: 0x0F00 is bright white on black.
  std::uint16_t screenAttribute = 0;
  std::uint16_t popupAttribute = 0;
  int messageLineWidth = 0;
  DriveRow forcedRow;
  std::string topRow;
};

// Statement handlers are plain functions: the look goes to the running test.
Seen* g_seen = nullptr;

// Blank rows are kept, so an index into the result is the row number on the screen; a newline at
// the end adds no extra row.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The rows of each screen the run waited on, in order.
std::vector<std::vector<std::string>> WaitingScreens(const std::string& log) {
  std::vector<std::vector<std::string>> screens;
  bool waiting = false;
  // A header line decides whether the rows after it are collected, up to the next header. Screens
  // that were not waited on are dropped with their rows.
  for (const std::string& line : Rows(log)) {
    if (line.rfind("--- screen ", 0) == 0) {
      waiting = line.find("waiting for a key") != std::string::npos;
      if (waiting) screens.emplace_back();
    } else if (waiting) {
      screens.back().push_back(line);
    }
  }
  return screens;
}

// Looks at the installer twice: from inside the run, when the script reaches Beep, and afterwards
// through the video memory the run leaves behind.
class WindowRunTest : public ::testing::Test {
 protected:
  void Machine(std::string keys = "") {
    machine_.emplace(testing::MachineWithKeys(std::move(keys)));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
  }
  void Product(const std::string& script) {
    ASSERT_TRUE(machine_->WriteHostFile('C', "SETUP.EXE", InstallerFile(EnglishModule(), script)));
  }
  // Runs the product with Beep replaced by a look at the installer.
  int Run(std::vector<std::string> words) {
    g_seen = &seen_;
    // Set anew on each call, so a prepare hook that a test puts in options_ itself would be lost.
    // The script needs a Beep at the point where the look is wanted.
    options_.prepare = [](Installer& installer) {
      installer.statements.Register(op::kBeep, [](Installer& in) {
        // The handler captures nothing, so it reaches the fixture's member through the global
        // pointer.
        Seen& seen_ = *g_seen;
        Screen& screen = in.ui.screen;
        seen_.reached = true;
        seen_.reporterReady = in.run.uiReady;
        seen_.screenReady = screen.UiReady();
        seen_.screenDrawn = screen.ScreenDrawn();
        seen_.screenTakenOver = in.exitState.screenTakenOver;
        seen_.cursorShown = screen.CursorShown();
        seen_.directVideo = screen.DirectVideo();
        seen_.directVideoLocked = screen.DirectVideoLocked();
        seen_.monochrome = screen.Monochrome();
        seen_.screenAttribute = screen.Settings().screenAttribute;
        seen_.popupAttribute = screen.Settings().popupAttribute;
        seen_.messageLineWidth = in.MessageLineWidth();
        seen_.forcedRow = in.survey.drives.Row('D');
        // Taken from video memory and not from the screen object, so it shows what was really
        // drawn.
        seen_.topRow = Rows(FormatScreenRows(in.machine.Video())).at(0);
      });
    };
    return RunInstaller(machine_->Get(), words, options_);
  }
  std::vector<std::string> ScreenNow() { return Rows(FormatScreenRows(machine_->Get().Video())); }

  // seen_ goes away with the fixture, so the pointer must not outlast it.
  void TearDown() override { g_seen = nullptr; }

  std::optional<TestMachine> machine_;
  StartupOptions options_;
  Seen seen_;
};

TEST_F(WindowRunTest, StartUpReadiesTheWindowsAndDrawsTheBackground) {
  Machine();
  Product("TestMode\r\nSetMainBorderTo SINGLE\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_TRUE(seen_.reporterReady);
  EXPECT_TRUE(seen_.screenReady);
  EXPECT_TRUE(seen_.screenDrawn);
  EXPECT_TRUE(seen_.screenTakenOver);
  EXPECT_FALSE(seen_.cursorShown);  // hidden at start, before the module was read
  EXPECT_TRUE(seen_.directVideo);
  EXPECT_FALSE(seen_.monochrome);
  EXPECT_EQ(seen_.screenAttribute, 0x1700);
  EXPECT_EQ(seen_.topRow, "┌" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "─"; return s; }() + "┐");
  // Two borders shown: the main one and the popup one.
  EXPECT_EQ(seen_.messageLineWidth, MessageWidth(2));
  // The exit gives back the screen the installer started on.
  std::vector<std::string> end = ScreenNow();
  // Row 0 is blank and row 1 holds the name because the console output starts with a newline.
  EXPECT_EQ(end[1], "SETUP");
  for (std::size_t row = 2; row < end.size(); ++row) EXPECT_EQ(end[row], "") << row;
  EXPECT_TRUE(machine_->Get().Video().blink);
}

TEST_F(WindowRunTest, CursorComesBackWhenTheRunEndsBeforeTheWindows) {
  Machine();
  Product("TestMode\r\nFooBar\r\n");  // a compile error ends the run before the window system starts
  EXPECT_EQ(Run({}), 31);
  EXPECT_FALSE(seen_.reached);
  const VideoMemory& video = machine_->Get().Video();
  // Bit 0x20 of the cursor start line turns the cursor off, so it has to be clear again after the
  // run.
  EXPECT_NE(video.cursorStartLine & 0x20, 0x20);
  // The windows had not started, so the console text is still there: a blank row, SETUP, a blank
  // row, then the error on row 3.
  EXPECT_EQ(ScreenNow()[3], "Error Code 2025 on line 2");
}

TEST_F(WindowRunTest, MessageWidthFollowsTheBordersShown) {
  Machine();
  Product("TestMode\r\nSetPopupBorderTo NONE\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  // The script sets no main border and takes the popup border away, so the count is 0, against 2
  // in the first test.
  EXPECT_EQ(seen_.messageLineWidth, MessageWidth(0));
}

// DelayScreenDraw holds back the drawing, not the window system: the reporter is ready while the
// screen is neither drawn nor taken over. ClearScreen then does both.
TEST_F(WindowRunTest, DelayScreenDrawLeavesTheBackgroundToClearScreen) {
  Machine();
  Product("TestMode\r\nDelayScreenDraw\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_TRUE(seen_.reporterReady);
  EXPECT_FALSE(seen_.screenDrawn);
  EXPECT_FALSE(seen_.screenTakenOver);
  EXPECT_EQ(seen_.topRow, "");

  Machine();
  Product("TestMode\r\nDelayScreenDraw\r\nSetBackgroundCharTo B1\r\nClearScreen\r\nBeep\r\n");
  // Drops what the first run recorded, so the checks below depend on the second run.
  seen_ = Seen{};
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_TRUE(seen_.screenDrawn);
  EXPECT_TRUE(seen_.screenTakenOver);
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "▒";
  EXPECT_EQ(seen_.topRow, shade);
  EXPECT_EQ(ScreenNow()[1], "SETUP");  // given back at exit
}

// With -C the script's SetDirectVideo On has no effect; the lock is what separates this from a
// script that merely turns direct video off.
TEST_F(WindowRunTest, CompatibleVideoLocksDirectVideoOff) {
  Machine();
  Product("TestMode\r\nSetDirectVideo On\r\nBeep\r\n");
  EXPECT_EQ(Run({"-C"}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_FALSE(seen_.directVideo);
  EXPECT_TRUE(seen_.directVideoLocked);
}

TEST_F(WindowRunTest, ScriptReadSettingOfDirectVideoReachesTheScreen) {
  Machine();
  Product("SetDirectVideo Off\r\nTestMode\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_FALSE(seen_.directVideo);
  EXPECT_FALSE(seen_.directVideoLocked);
}

// LoadScript runs after the windows have started, so the setting has to reach a screen that is
// already in use, not just the values read at start-up.
TEST_F(WindowRunTest, LoadedScriptSettingOfDirectVideoReachesTheScreen) {
  Machine();
  ASSERT_TRUE(machine_->WriteHostFile('C', "MORE.SCR", "SetDirectVideo Off\r\nTestMode\r\n"));
  Product("TestMode\r\nLoadScript C:\\MORE.SCR\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_FALSE(seen_.directVideo);
}

TEST_F(WindowRunTest, MonochromeSwitchUsesBrightWhiteOnBlack) {
  Machine();
  Product("TestMode\r\nBeep\r\n");
  EXPECT_EQ(Run({"-M"}), 31);
  ASSERT_TRUE(seen_.reached);
  EXPECT_TRUE(seen_.monochrome);
  EXPECT_EQ(seen_.screenAttribute, 0x0F00);
  EXPECT_EQ(seen_.popupAttribute, 0x0F00);
}

// The same script without ON DRIVE leaves the screen untouched, so here it is the question's
// window that takes it over and makes the exit restore it.
TEST_F(WindowRunTest, OnDriveQuestionIsAWindowAndTheScreenComesBack) {
  for (const char* keys : {"y", "n"}) {
    Machine(keys);
    Product("TestMode\r\nDelayScreenDraw\r\nBeep\r\n");
    seen_ = Seen{};
    EXPECT_EQ(Run({"ON", "DRIVE", "d"}), 31);
    ASSERT_TRUE(seen_.reached);
    const bool yes = keys[0] == 'y';
    EXPECT_EQ(seen_.forcedRow,
              (DriveRow{DriveClass::kPresent, yes ? DriveType::kFloppyOrRemovable : DriveType::kFixedDrive}));
    EXPECT_TRUE(seen_.screenTakenOver);
    EXPECT_EQ(seen_.popupAttribute, 0x3F00);  // the attention colours were lent for the question only
    const std::vector<std::vector<std::string>> screens = WaitingScreens(machine_->ScreenLogText());
    ASSERT_EQ(screens.size(), 1u);
    std::string question;
    for (const std::string& row : screens[0]) {
      if (row.find("Is drive D a removeable disk type") != std::string::npos) question = row;
    }
    // The frame character before the text shows that the question stands inside a bordered window.
    EXPECT_NE(question.find("│ Is drive D a removeable disk type"), std::string::npos) << question;
    EXPECT_EQ(machine_->ConsoleText().find("removeable"), std::string::npos);
    // The question's window is gone and, the screen having been taken over,
    // the exit put back the screen of the start.
    const std::vector<std::string> end = ScreenNow();
    EXPECT_EQ(end[1], "SETUP");
    for (std::size_t row = 2; row < end.size(); ++row) EXPECT_EQ(end[row], "") << row;
  }
}

// Unlike the other exits, this one does not bring the starting screen back: even the SETUP row is
// blank, and a cell in the middle has the plain 0x07 attribute.
TEST_F(WindowRunTest, ClearScreenOnExitBlanksWhatClearScreenDrew) {
  Machine();
  Product("TestMode\r\nSetClearScreenOnExit On\r\nSetBackgroundCharTo B1\r\nClearScreen\r\nBeep\r\n");
  EXPECT_EQ(Run({}), 31);
  ASSERT_TRUE(seen_.reached);
  for (const std::string& row : ScreenNow()) EXPECT_EQ(row, "");
  EXPECT_EQ(machine_->Get().Video().At(12, 40).attribute, 0x07);
}

}  // namespace
}  // namespace qm
