/*
 * Runs settings statements through the fixture and checks which values a nested run hands back and
 * which it leaves changed. The first tests save and restore directly, through the saver function
 * or the Save and Restore pair, with changes made in between. The later ones load and execute an
 * inner script, so that the control flow itself has to do the saving and restoring. The last test
 * covers the exit path, where the screen is blanked or left according to a setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_support.h"
#include "statements/control_flow.h"

namespace qm {
namespace {

using NestedRunSettingsTest = testing::SettingsFixture;

TEST_F(NestedRunSettingsTest, DisplayCheckMarksAndSoundComeBackOtherSettingsStay) {
  // The saver is called at once: that call takes the values now in force and returns the function
  // that puts them back. It must come before the statements below.
  auto restore = NestedRunSettingsSaver(installer())();
  ASSERT_EQ(Run(std::vector<std::string>{
                "SetPopupAttrTo BLACKonWHITE", "SetScreenAttrTo WHITEonBLACK", "SetMainBorderTo DOUBLE",
                "SetPopupBorderTo NONE", "SetShadows off", "SetBackgroundCharTo B0", "SetShadowAttrTo DARKGRAYonBLACK",
                "SetCheckMarks off", "SetSound off", "SetAllowExit off", "SetTopLineTo Inside", "SetBackupModeTo bak",
                "SetExitMessageTo Bye", "SetMaximumMenuLengthTo 3", "SetAllowEscape on", "SetTraceMode on"}),
            0);
  // Proves that the statements took effect; otherwise the checks after restore would pass without
  // anything having been restored.
  ASSERT_EQ(installer().ui.screen.Settings().popupAttribute, 0xF000);
  // These two flags are set by hand to the opposite of what restore has to bring back.
  installer().ui.settings.escaped = true;
  installer().ui.settings.oneMoment = false;
  restore();

  const DisplaySettings& display = installer().ui.screen.Settings();
  EXPECT_EQ(display.popupAttribute, 0x3F00);
  EXPECT_EQ(display.screenAttribute, 0x1700);
  EXPECT_EQ(display.shadowAttribute, 0x0700);
  EXPECT_EQ(display.mainBorder, BorderStyle::kNone);
  EXPECT_EQ(display.popupBorder, BorderStyle::kSingle);
  // The characters follow from the border style, so both must come back together or the popup
  // would be drawn with the wrong frame.
  EXPECT_EQ(display.popupBorderCharacters, BorderCharactersFor(BorderStyle::kSingle));
  EXPECT_TRUE(display.shadows);
  EXPECT_EQ(display.backgroundCharacter, 0x20);
  EXPECT_TRUE(installer().runSettings.checkMarks);
  EXPECT_TRUE(installer().sound);
  // Sound is held in two places, and restoring has to bring back both.
  EXPECT_TRUE(installer().ui.settings.sound);
  EXPECT_EQ(installer().runSettings.maximumMenuLength, 8);
  EXPECT_FALSE(installer().ui.settings.escaped);
  EXPECT_TRUE(installer().ui.settings.oneMoment);
  // Outside the saved set: what the nested run chose holds.
  EXPECT_FALSE(installer().ui.settings.allowExit);
  EXPECT_TRUE(installer().ui.settings.allowEscape);
  EXPECT_TRUE(installer().ui.settings.traceMode);
  EXPECT_EQ(display.topLine, "Inside");
  EXPECT_EQ(installer().runSettings.backupMode, BackupMode::kBak);
  EXPECT_EQ(installer().exitState.exitMessage, "Bye");
}

TEST_F(NestedRunSettingsTest, SavedValuesAreTheOnesInForceWhenTheRunStarts) {
  ASSERT_EQ(Run(std::vector<std::string>{"SetPopupAttrTo YELLOWonBLUE", "SetSound off"}), 0);
  // Saved after the first run, so yellow on blue (0x1E00) and sound off are what must return, not
  // the values the fixture started with. Check marks were still on at this point.
  const NestedRunSettings saved = SaveNestedRunSettings(installer());
  ASSERT_EQ(Run(std::vector<std::string>{"SetPopupAttrTo WHITEonRED", "SetSound on", "SetCheckMarks off"}), 0);
  RestoreNestedRunSettings(installer(), saved);
  EXPECT_EQ(installer().ui.screen.Settings().popupAttribute, 0x1E00);
  EXPECT_FALSE(installer().sound);
  EXPECT_TRUE(installer().runSettings.checkMarks);
}

TEST_F(NestedRunSettingsTest, CursorVisibilityComesBack) {
  installer().ui.screen.ShowCursor(true);
  const NestedRunSettings saved = SaveNestedRunSettings(installer());
  installer().ui.screen.ShowCursor(false);
  RestoreNestedRunSettings(installer(), saved);
  EXPECT_TRUE(installer().ui.screen.CursorShown());
}

TEST_F(NestedRunSettingsTest, RestoreKeepsTheDisplayKind) {
  const NestedRunSettings saved = SaveNestedRunSettings(installer());
  // Changed after saving. Copying the whole display settings back would reset it, so restore has
  // to leave the display kind out.
  installer().ui.screen.Settings().kind.monochrome = true;
  RestoreNestedRunSettings(installer(), saved);
  EXPECT_TRUE(installer().ui.screen.Settings().kind.monochrome);
}

// The whole road: an executed script changes settings; after ExecuteScript
// the saved ones are back.
TEST_F(NestedRunSettingsTest, ExecuteScriptUndoesThePopupAttributeButNotAllowExit) {
  ASSERT_TRUE(machine_.WriteHostFile('C', "INNER.SCR",
                                     "SetPopupAttrTo BLACKonWHITE\r\nSetAllowExit off\r\nSetCheckMarks off\r\n"
                                     "SetSound off\r\n"));
  // LoadScript takes the full path, ExecuteScript just the name. The last statement belongs to the
  // main script and shows that it continues after the inner one ends.
  ASSERT_EQ(Run(std::vector<std::string>{"LoadScript C:\\INNER.SCR", "ExecuteScript INNER.SCR",
                                         "SetAllowEscape on"}),
            0);
  EXPECT_TRUE(installer().ui.settings.allowEscape);  // the main script went on
  EXPECT_EQ(installer().ui.screen.Settings().popupAttribute, 0x3F00);
  EXPECT_TRUE(installer().runSettings.checkMarks);
  EXPECT_TRUE(installer().sound);
  EXPECT_FALSE(installer().ui.settings.allowExit);
}

// The run's wiring: the nested runs of the control flow save and restore
// the settings without further set-up.
TEST_F(NestedRunSettingsTest, ConnectedSettingsAreRestoredAfterExecuteScript) {
  ASSERT_TRUE(machine_.WriteHostFile('C', "INNER.SCR", "SetShadows off\r\nSetReadOnlyInquiry off\r\n"));
  ASSERT_EQ(Run(std::vector<std::string>{"LoadScript C:\\INNER.SCR", "ExecuteScript INNER.SCR"}), 0);
  EXPECT_TRUE(installer().ui.screen.Settings().shadows);
  // This setting ends as the inner script left it, while the shadows came back.
  EXPECT_FALSE(installer().runSettings.readOnlyInquiry);
}

class ClearScreenOnExitTest : public testing::SettingsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ClearScreenOnExitTest, ExitPathBlanksTheScreenOnlyWhenAsked) {
  const bool clear = GetParam();
  ASSERT_EQ(Run(std::vector<std::string>{"SetBackgroundCharTo B1", clear ? "SetClearScreenOnExit on" : "SetClearScreenOnExit off"}), 0);
  installer().ui.screen.NoteScreenDrawn();
  // The cell must hold the background character first, or the check after restoring could not tell
  // blanked from untouched.
  ASSERT_EQ(machine_.Get().GetCell(12, 40).character, 0xB1);
  // The function has to be set before it can be called on the next line.
  ASSERT_TRUE(installer().exitState.restoreScreen);
  installer().exitState.restoreScreen();
  // Without a screen saved at start, restoring leaves the cells as drawn.
  EXPECT_EQ(machine_.Get().GetCell(12, 40).character, clear ? ' ' : 0xB1);
}

// Runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(BothWays, ClearScreenOnExitTest, ::testing::Bool());

}  // namespace
}  // namespace qm
