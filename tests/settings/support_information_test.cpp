/*
 * Runs support information blocks and checks which lines the installer keeps, when it counts the
 * information as defined, and where the script goes on afterwards. Block() builds numbered blocks
 * for the size tests; the others spell out their script lines. Tests that run two blocks rely on
 * the installer keeping its state between calls of Run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_support.h"

namespace qm {
namespace {

using SupportInformationTest = testing::SettingsFixture;

// Numbers start at 1, so the last line names the size of the block.
std::vector<std::string> Block(int lineCount) {
  std::vector<std::string> lines{"SetSupportInformation"};
  for (int n = 1; n <= lineCount; ++n) lines.push_back("Call support line " + std::to_string(n));
  lines.push_back("EndSetSupportInformation");
  return lines;
}

TEST_F(SupportInformationTest, NotDefinedUntilABlockRuns) {
  EXPECT_FALSE(installer().run.supportInformationDefined);
  EXPECT_TRUE(installer().run.supportInformation.empty());
}

TEST_F(SupportInformationTest, LinesAreKeptAsWrittenAndExecutionGoesOnAfterTheBlock) {
  std::vector<std::string> lines{"SetSupportInformation", "Call [Phone] for help", "", "Quote \"Q-17\"",
                                 "EndSetSupportInformation", "SetAllowEscape on"};
  EXPECT_EQ(Run(lines), 0);
  EXPECT_TRUE(installer().run.supportInformationDefined);
  // The bracketed name is not replaced by a value and the quotes stay. The empty line is kept as
  // one blank, so it still takes up a line.
  EXPECT_EQ(installer().run.supportInformation,
            (std::vector<std::string>{"Call [Phone] for help", " ", "Quote \"Q-17\""}));
  EXPECT_TRUE(installer().ui.settings.allowEscape);
}

TEST_F(SupportInformationTest, TenLinesAreTheLimit) {
  EXPECT_EQ(Run(Block(10)), 0);
  ASSERT_EQ(installer().run.supportInformation.size(), 10u);
  EXPECT_EQ(installer().run.supportInformation.back(), "Call support line 10");
}

TEST_F(SupportInformationTest, EleventhLineIsError212AndNothingChanges) {
  // Two lines are stored first, so that ten lines taken over before the error would show.
  ASSERT_EQ(Run(Block(2)), 0);
  EXPECT_EQ(Run(Block(11)), 212);
  EXPECT_EQ(installer().run.supportInformation,
            (std::vector<std::string>{"Call support line 1", "Call support line 2"}));
}

TEST_F(SupportInformationTest, LaterBlockReplacesTheLines) {
  ASSERT_EQ(Run(Block(3)), 0);
  // The second block is shorter on purpose: lines left over from the first would make the result
  // longer than one.
  ASSERT_EQ(Run(Block(1)), 0);
  EXPECT_EQ(installer().run.supportInformation, (std::vector<std::string>{"Call support line 1"}));
}

TEST_F(SupportInformationTest, EmptyBlockDefinesNothing) {
  // SetSound off follows the block to show that an empty one is no error and the script goes on.
  EXPECT_EQ(Run(std::vector<std::string>{"SetSupportInformation", "EndSetSupportInformation", "SetSound off"}), 0);
  EXPECT_FALSE(installer().run.supportInformationDefined);
  EXPECT_TRUE(installer().run.supportInformation.empty());
  EXPECT_FALSE(installer().sound);
}

TEST_F(SupportInformationTest, KeywordsInsideTheBlockAreLinesNotStatements) {
  EXPECT_EQ(Run(std::vector<std::string>{"SetSupportInformation", "SetAllowExit off", "EndSetSupportInformation"}), 0);
  EXPECT_EQ(installer().run.supportInformation, (std::vector<std::string>{"SetAllowExit off"}));
  // Exit is allowed by default, so it would be off now if the inner line had been run.
  EXPECT_TRUE(installer().ui.settings.allowExit);
}

TEST_F(SupportInformationTest, ForceErrorShowsTheDefinedLines) {
  ASSERT_EQ(Run(std::vector<std::string>{"SetSupportInformation", "Phone 555-0100", "EndSetSupportInformation"}), 0);
  // Called on the reporter directly, outside a script run, so only the lines stored by the block
  // before can supply the text.
  installer().reporter.ForceError(4);
  EXPECT_NE(machine_.ConsoleText().find("Phone 555-0100"), std::string::npos) << machine_.ConsoleText();
}

}  // namespace
}  // namespace qm
