// VerifyCorrectMedia and InstallSeries: the disk in a drive proven by its
// label and a file, the dialog that asks for it, and the switch to another
// library set with an empty queue.
#include "install_test_support.h"

namespace qm::install_test {
namespace {

// Scripts run on a simulated machine, and the tests then check what is left behind: the entries in
// seen_, one for each Beep reached, the text shown and the files on disk. The keys are handed over
// before the run, so their order has to match the order of the dialogs. A run that stops at an
// error returns 31 just as a full one does, so it is the empty seen_ that proves a statement ended
// the script before its Beep.
class MediaRun : public InstallRun {
 protected:
  // A: holds two disks labelled DISK1 and DISK2; disk 1 is in the drive.
  void TwoDisks(const std::string& keys) {
    TestDriveSpec a{'A', DriveKind::kFloppy};
    a.disks = 2;
    a.diskLabels = {std::string("DISK1"), std::string("DISK2")};
    Machine(keys, {a, TestDriveSpec{'C'}});
    ASSERT_TRUE(machine_->WriteHostFile('A', "FIRST.TXT", "1"));
  }
};

TEST_F(MediaRun, TheRightLabelPassesWithoutADialog) {
  TwoDisks("");
  Product(Lines({"VerifyCorrectMedia A VOLUMELABEL=DISK1 FILENAME=FIRST.TXT Product Disk", "Beep"}));
  probes_ = {"[InstallFromDrive]"};
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][0], "A");
  EXPECT_FALSE(Shown("Please insert the following disk"));
}

TEST_F(MediaRun, AWrongLabelAsksUntilTheDiskIsInTheDrive) {
  TwoDisks("Enter Insert:A:2 Enter");
  // Spaces around the equals sign are accepted, and the words after the label become the disk
  // name, which the dialog shows in capitals.
  Product(Lines({"VerifyCorrectMedia A VOLUMELABEL = DISK2 Product Disk 2", "Beep"}));
  EXPECT_EQ(Run(), 31);
  EXPECT_EQ(seen_.size(), 1u);
  // Asked twice: once with disk 1 in the drive, once more after Enter left it there.
  EXPECT_EQ(Count("Please insert the following disk"), 2u);
  EXPECT_TRUE(Shown("Disk name: PRODUCT DISK 2"));
  EXPECT_TRUE(Shown("Volume Label: DISK2"));
}

TEST_F(MediaRun, EscThenYesAcceptsTheDiskAndNoEndsTheInstallation) {
  TwoDisks("Esc Y");
  Product(Lines({"VerifyCorrectMedia A FILENAME=NOTHERE.TXT", "Beep"}));
  EXPECT_EQ(Run(), 31);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(Shown("With file: NOTHERE.TXT"));
  TwoDisks("Esc N Enter Enter Enter");
  seen_.clear();
  EXPECT_EQ(Run(), 31);
  EXPECT_TRUE(seen_.empty());
}

// With neither a label nor a file given there is nothing to compare, so the dialog comes up
// whatever disk is in the drive, and one Enter ends it.
TEST_F(MediaRun, OnlyADriveLetterShowsTheDialogOnce) {
  TwoDisks("Enter");
  Product(Lines({"VerifyCorrectMedia A", "Beep"}));
  EXPECT_EQ(Run(), 31);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(Count("Please insert the following disk"), 1u);
}

// The screen shows the error number plus 2000, so 116 appears as 2116.
TEST_F(MediaRun, ALabelWithoutItsEqualsSignIsError116) {
  TwoDisks("Enter");
  Product(Lines({"VerifyCorrectMedia A VOLUMELABEL DISK1", "Beep"}));
  EXPECT_EQ(Run(), 31);
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(Shown("Error Code 2116"));
}

TEST_F(MediaRun, InstallSeriesSwitchesLibrariesWithAnEmptyQueue) {
  Machine("");
  Library({Member{.name = "FIRST.TXT", .bytes = "first"}});
  Put('C', "PRODUCT/NEXT.PVL", PvlLibrary({Member{.name = "SECOND.TXT", .bytes = "second"}}, Header()));
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueAllFiles", "Beep", "InstallSeries NEXT", "Beep",
                 "QueAllFiles", "GetQuedFiles NoInterruption", "Beep"}));
  probes_ = {"QUESIZE"};
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0][0], "2048");
  // FIRST.TXT, 5 bytes, counted as 2048 until the switch to NEXT.PVL dropped it uncopied. The 0
  // after this one has another cause: SECOND.TXT was queued and then copied.
  EXPECT_EQ(seen_[1][0], "0");
  EXPECT_EQ(seen_[2][0], "0");
  EXPECT_EQ(HostText('C', "APP/SECOND.TXT"), "second");
  EXPECT_FALSE(HostExists('C', "APP/FIRST.TXT"));
}

struct BadSeries {
  const char* statement;
  const char* shown;
};

class InstallSeriesErrors : public MediaRun, public ::testing::WithParamInterface<BadSeries> {};

TEST_P(InstallSeriesErrors, AreReported) {
  Machine("Enter");
  Library({Member{.name = "FIRST.TXT", .bytes = "first"}});
  Product(Lines({GetParam().statement, "Beep"}));
  EXPECT_EQ(Run(), 31);
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(Shown(GetParam().shown)) << Screens();
}

// The first three fail on their arguments: a base name of ten characters where DOS allows eight,
// an extension other than PVL, and a label left empty. MISSING is well formed and fails only when
// the library is looked for, hence the different code.
INSTANTIATE_TEST_SUITE_P(Items, InstallSeriesErrors,
                         ::testing::Values(BadSeries{"InstallSeries LONGERTHAN.PVL", "Error Code 2116"},
                                           BadSeries{"InstallSeries NEXT.ZIP", "Error Code 2116"},
                                           BadSeries{"InstallSeries NEXT VOLUMELABEL=", "Error Code 2116"},
                                           // Not found on the fixed source drive, escape not allowed.
                                           BadSeries{"InstallSeries MISSING", "Error Code 2024"}));

}  // namespace
}  // namespace qm::install_test
