// DetermineInstallationDrive and DetermineInstallationDirectory: which drives
// the menu lists and how, the questions that follow a choice, the write probe,
// and the drive and directory the script is left with.
#include "install_test_support.h"

#include "install/scratch_directory.h"
#include "install/target_choice.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "screen_dumps.h"

namespace qm::install_test {
namespace {

class TargetRun : public InstallRun {
 protected:
  // The installation directory after the lines, with [InstallationDirectory]
  // probed by the Beep that ends them.
  std::string DirectoryAfter(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\r\n";
    script += "Beep\r\n";
    Product(script);
    probes_ = {"[InstallationDirectory]"};
    Run();
    return seen_.empty() ? std::string("(no Beep)") : seen_.back()[0];
  }
  std::string FirstScreen() const {
    const std::vector<qm::test_support::Dump> dumps = qm::test_support::Dumps(Screens());
    std::string screen;
    if (!dumps.empty()) {
      for (const std::string& row : dumps[0].rows) screen += row + "\n";
    }
    return screen;
  }
};

TEST_F(TargetRun, OneFixedDriveWithRequireFixedAsksNothing) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}});
  EXPECT_EQ(DirectoryAfter({"DetermineInstallationDrive RequireFixed"}), "C:\\");
  EXPECT_FALSE(Shown("SELECT A DRIVE FOR INSTALLATION"));
}

TEST_F(TargetRun, AllowSingleSelectionShowsTheOneEntryMenu) {
  Machine("Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}});
  EXPECT_EQ(DirectoryAfter({"DetermineInstallationDrive RequireFixed AllowSingleSelection"}), "C:\\");
  const std::string screen = FirstScreen();
  EXPECT_NE(screen.find("SELECT A DRIVE FOR INSTALLATION"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:  a local fixed drive  ("), std::string::npos) << screen;
  EXPECT_EQ(screen.find("A:  a removeable drive"), std::string::npos) << screen;
}

TEST_F(TargetRun, TheMenuListsEveryKindAndTheChoiceKeepsTheDirectory) {
  // D:\GAMES is the script's; the user picks C: (the first entry after A:).
  Machine("Down Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, TestDriveSpec{'D'}});
  EXPECT_EQ(DirectoryAfter({"[InstallationDirectory] := D:\\GAMES", "DetermineInstallationDrive"}), "C:\\GAMES");
  const std::string screen = FirstScreen();
  EXPECT_NE(screen.find("A:  a removeable drive"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:  a local fixed drive  ("), std::string::npos) << screen;
  EXPECT_NE(screen.find("D:  a local fixed drive  ("), std::string::npos) << screen;
}

TEST_F(TargetRun, TooLittleSpaceEverywhereWithShowAdequateDrivesEndsWithMessage27) {
  TestDriveSpec c{'C'};
  TestDriveSpec d{'D'};
  c.capacity = d.capacity = 1048576;
  Machine("Enter Enter", {c, d});
  Product("DetermineInstallationDrive 5000000 ShowAdequateDrives RequireFixed\r\nBeep\r\n");
  EXPECT_EQ(Run(), 31);
  EXPECT_TRUE(seen_.empty()) << Screens();
  EXPECT_TRUE(Shown("Sorry, no suitable installation drive is present."));
}

TEST_F(TargetRun, ARemovableEntryShowsNoSpaceWhateverIsRequired) {
  // More space required than either drive has.
  TestDriveSpec c{'C'};
  c.capacity = 1048576;
  Machine("Enter Y Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, c});
  Product("DetermineInstallationDrive 5000000\r\nBeep\r\n");
  EXPECT_EQ(Run(), 31);
  const std::string screen = FirstScreen();
  // The grey mark is not a glyph; grey entries are drawn dimmed.
  EXPECT_NE(screen.find("A:  a removeable drive"), std::string::npos) << screen;
  const std::size_t a = screen.find("A:  a removeable drive");
  EXPECT_EQ(screen.substr(a, screen.find('\n', a) - a).find("bytes available"), std::string::npos);
}

TEST_F(TargetRun, TheDirectoryQuestionMakesTheDirectoryUnlessNoCreate) {
  Machine("Enter");
  EXPECT_EQ(DirectoryAfter({"DetermineInstallationDirectory C:\\GAMES\\NEW"}), "C:\\GAMES\\NEW");
  EXPECT_TRUE(HostExists('C', "GAMES/NEW"));
  Machine("Enter");
  EXPECT_EQ(DirectoryAfter({"DetermineInstallationDirectory C:\\GAMES\\NEW NoCreate"}), "C:\\GAMES\\NEW");
  EXPECT_FALSE(HostExists('C', "GAMES"));
}

TEST_F(TargetRun, ABadPathIsAskedAgain) {
  Machine("Home Del Del Del \"GAMES\" Enter Enter Home \"C:\\\\GAMES\" Enter");
  EXPECT_EQ(DirectoryAfter({"DetermineInstallationDirectory C:\\X"}), "C:\\GAMES");
  EXPECT_TRUE(Shown("Please choose a full path (include \":\\\")."));
}

// The drive menu's entries, read in a run: a fixed drive without the space
// is greyed (FFh at the end), a removable one never, and NoGray greys none.
TEST_F(TargetRun, ARemovableEntryIsNeverGreyAndNoGrayGreysNone) {
  TestDriveSpec c{'C'};
  c.capacity = 1048576;
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, c, TestDriveSpec{'D'}});
  std::vector<std::vector<std::string>> entries;
  onBeep_ = [&entries](Installer& installer) {
    InstallContext context = MakeInstallContext(installer);
    TargetQuestions questions = MakeTargetQuestions(installer, context);
    entries.push_back(DriveMenuEntries(questions, 5000000));
    installer.install.driveOptions = drive_option::kNoGray;
    entries.push_back(DriveMenuEntries(questions, 5000000));
  };
  Product("Beep\r\n");
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_EQ(entries[0].size(), 3u);
  EXPECT_EQ(entries[0][0], "A:  a removeable drive");
  EXPECT_TRUE(entries[0][1].starts_with("C:  a local fixed drive  (")) << entries[0][1];
  EXPECT_EQ(entries[0][1].back(), '\xFF');
  EXPECT_NE(entries[0][2].back(), '\xFF');  // D: has the host's space
  for (const std::string& entry : entries[1]) EXPECT_NE(entry.back(), '\xFF') << entry;
}

TEST(DriveOptions, NoCreateClearsNoRightsCheckOnlyWhenItComesAfter) {
  std::uint16_t options = 0;
  ASSERT_TRUE(ApplyDriveOption(options, "NoCreate"));
  ASSERT_TRUE(ApplyDriveOption(options, "norightscheck"));
  EXPECT_EQ(options, drive_option::kNoCreate | drive_option::kNoRightsCheck);
  options = 0;
  ApplyDriveOption(options, "NoRightsCheck");
  ApplyDriveOption(options, "NOCREATE");
  EXPECT_EQ(options, drive_option::kNoCreate);
  EXPECT_FALSE(ApplyDriveOption(options, "NoCreat"));
}

TEST_F(TargetRun, TheWriteProbeLeavesOnlyWhatExisted) {
  Machine();
  ASSERT_TRUE(machine_->WriteHostFile('C', "A/KEEP.TXT", "k"));
  EXPECT_TRUE(ProbeWriteRights(Files(), "C:\\A\\B\\C"));
  EXPECT_TRUE(HostExists('C', "A/KEEP.TXT"));
  EXPECT_FALSE(HostExists('C', "A/B"));
  EXPECT_EQ(HostNames('C', "A"), std::vector<std::string>{"KEEP.TXT"});
}

// A directory that does not exist is allowable when the probe can make it
// and write there; the probe leaves nothing behind.
TEST_F(TargetRun, DirectoryAllowableProbesAMissingDirectory) {
  Machine();
  Product("If DIRECTORYALLOWABLE C:\\NEW\\SUB\r\nBeep\r\nEndIf\r\n");
  EXPECT_EQ(Run(), 31);
  EXPECT_EQ(seen_.size(), 1u) << Screens();
  EXPECT_FALSE(HostExists('C', "NEW"));
}

TEST_F(TargetRun, TheCopyEngineAsksForTheTargetWhenTheScriptDidNot) {
  // C: is the second entry of the drive menu, after A:.
  Machine("Down Enter Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}});
  LibraryHeader header = Header();
  header.defaultDirectory = "PRODUCT2";
  Library({Member{.name = "APP.EXE", .bytes = "app"}}, header);
  Product("QueAllFiles\r\nGetQuedFiles NoInterruption\r\nBeep\r\n");
  probes_ = {"[InstallationDirectory]"};
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(seen_.size(), 1u) << Screens();
  EXPECT_EQ(seen_[0][0], "C:\\PRODUCT2");
  EXPECT_EQ(HostText('C', "PRODUCT2/APP.EXE"), "app");
  EXPECT_TRUE(Shown("PLEASE CHOOSE YOUR INSTALLATION DIRECTORY"));
}

}  // namespace
}  // namespace qm::install_test
