// The drive map: both walks, the fill-in from the floppy count, the 440Eh
// remap, the phantom-drive marker and the D-Net check.
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Builds the drive map of a simulated machine and compares its rows as one line of text. Build
// reads the DOS version into the profile, BuildDriveMap fills the map from it, and Describe turns
// the rows into text. With MachineSurveyPort the test machine answers the interrupts; ScriptedPort
// replaces single answers and keeps the machine behind it for the rest. The checks then cover
// rows, drive counts, printed words and the state the machine is left in.
constexpr DriveRow kAbsentRow{DriveClass::kAbsent, DriveType::kUnknown};

DriveRow Row(DriveClass driveClass, DriveType type) { return DriveRow{driveClass, type}; }

// "C:LOCAL/FIXED_DRIVE" for every row that is not ABSENT/UNKNOWN.
std::string Describe(const DriveMap& drives) {
  std::string text;
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const DriveRow row = drives.RowAt(index);
    // Both fields have to match, so a row that lost its drive but kept a type is still listed, as
    // in B:ABSENT/FLOPPY_OR_REMOVABLE.
    if (row == kAbsentRow) continue;
    if (!text.empty()) text += ' ';
    text.push_back(static_cast<char>('A' + index));
    text += ':';
    text += DriveClassName(row.driveClass);
    text += '/';
    text += DriveTypeName(row.type);
  }
  return text;
}

struct Surveyed {
  MachineProfile profile;
  DriveMap drives;
  std::string output;
};

// ReadDosVersion has to come first, because the version in the profile decides which walk is
// taken: DOS 3.0 selects letters, the default version asks through IOCTL. The lambda refers to the
// local result, so it must not be kept beyond the BuildDriveMap call.
Surveyed Build(SurveyPort& port, SurveySettings settings = {}) {
  Surveyed result;
  ReadDosVersion(port, result.profile);
  result.drives = BuildDriveMap(port, result.profile, settings,
                                [&result](std::string_view text) { result.output.append(text); });
  return result;
}

// One floppy unit owns both A: and B:. B: gets the removable type but is absent, so it does not
// count: A: and C: make the 2 present drives.
TEST(DriveMapOnTheMachine, OneFloppyAndNoNetworkLeavesBAbsent) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), "A:LOCAL/FLOPPY_OR_REMOVABLE B:ABSENT/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE");
  EXPECT_EQ(s.profile.floppyCount, 1);
  EXPECT_EQ(s.profile.presentDriveCount, 2);
  EXPECT_EQ(s.profile.remoteDriveCount, 0);
  EXPECT_FALSE(s.profile.dnet);
}

// Local and remote letters both count as present, which gives 6, with E: and F: as the 2 remote
// ones. F: keeps type UNKNOWN because a remote drive turns the fill-in off.
TEST(DriveMapOnTheMachine, NetworkAndCdRomDrivesAreRemoteAndNothingIsFilledIn) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy},
                                {'B', DriveKind::kFloppy},
                                {'C'},
                                {'E', DriveKind::kRemote},
                                {'F', DriveKind::kCdRom},
                                {'G', DriveKind::kRam}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives),
            "A:LOCAL/FLOPPY_OR_REMOVABLE B:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE E:REMOTE/FIXED_DRIVE "
            "F:REMOTE/UNKNOWN G:LOCAL/FIXED_DRIVE");
  EXPECT_EQ(s.profile.floppyCount, 2);
  EXPECT_EQ(s.profile.presentDriveCount, 6);
  EXPECT_EQ(s.profile.remoteDriveCount, 2);
}

TEST(DriveMapOnTheMachine, TheCurrentDriveIsSelectedAgain) {
  TestMachineOptions options = MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D'}});
  // Starts on D: instead of the first fixed disk, so that a build ending on a different letter
  // shows up.
  options.config.currentDrive = 'D';
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Build(port);
  EXPECT_EQ(test.Get().Files().CurrentDrive(), 'D');
}

TEST(DriveMapOnTheMachine, OldDosFindsDrivesBySelectingThem) {
  TestMachineOptions options = MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D'}});
  options.config.facts.dos = DosVersionFacts{3, 0, 'C'};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // No answer is scripted here; this port is used for its log of calls, which the loop at the end
  // searches.
  ScriptedPort port(test.Get());
  Surveyed s = Build(port);
  // No type is read on this path: one floppy makes B: absent and the rest
  // fixed, from letter number 1 (A:) on.
  EXPECT_EQ(Describe(s.drives), "A:LOCAL/FIXED_DRIVE C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE");
  // Each probe of a letter can change the current drive, so the walk has to put C: back when it is
  // done.
  EXPECT_EQ(test.Get().Files().CurrentDrive(), 'C');
  // No drive was asked whether it is remote or removable.
  for (const auto& [vector, in] : port.calls) {
    EXPECT_FALSE(vector == 0x21 && (in.ax == 0x4408 || in.ax == 0x4409)) << std::hex << in.ax;
  }
}

TEST(DriveMapOnTheMachine, OldDosWithoutDriveAKeepsTheCurrentDrive) {
  // Selecting a missing A: leaves C: current; that must not make A: a drive,
  // nor C: (current all along) an absent one.
  TestMachineOptions options = MachineWith({{'C'}, {'D'}});
  options.config.facts.dos = DosVersionFacts{2, 11, 'C'};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), "C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE");
  EXPECT_TRUE(s.profile.oldDos);
}

TEST(DriveMapOnTheMachine, DriveALastUsedAsBMovesToB) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // Part of the set-up and not just a check: it has to run before Build. The row then moves from
  // A: to B: and leaves A: absent with its type, the mirror image of the one-floppy test.
  ASSERT_TRUE(test.Get().Files().GetDiskFreeSpace('B').Valid());  // the unit now answers as B:
  MachineSurveyPort port(test.Get());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), "A:ABSENT/FLOPPY_OR_REMOVABLE B:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE");
}

// ---- fill-in rules, on scripted IOCTL answers whose types stay unknown ----

struct FillCase {
  const char* name;
  int floppyCount;
  const char* present;  // letters whose 4409h answers a local drive
  const char* remote;   // letters that answer a remote drive
  const char* expected;
};

class FillIn : public testing::TestWithParam<FillCase> {};

TEST_P(FillIn, TypesComeFromTheFloppyCount) {
  const FillCase& c = GetParam();
  TestMachineOptions options = MachineWith({{'C'}});
  options.config.facts.bios.floppyCount = c.floppyCount;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const char letter = static_cast<char>('A' + index);
    const bool local = std::string(c.present).find(letter) != std::string::npos;
    // A letter found in both strings would answer as remote; one found in neither gets the
    // invalid-drive error, which leaves its row absent.
    const bool remote = std::string(c.remote).find(letter) != std::string::npos;
    // 4408h fails for every drive, so no type is read.
    port.Drive(index, remote ? RemoteDrive() : local ? LocalDrive() : InvalidDrive(), InvalidFunction());
  }
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), c.expected);
  EXPECT_EQ(s.profile.floppyCount, c.floppyCount);
}

// With one floppy, B: goes absent and the other drives become fixed, even A:. With more, A: stays
// UNKNOWN and B: becomes removable; the rest depends on the totals. Three floppies and three
// drives (A:, B:, D:) make D: removable too, while three floppies and six drives make the letters
// from number 3, C:, fixed. With no floppy the drives are all fixed. One remote drive leaves the
// types UNKNOWN whatever the floppy count.
INSTANTIATE_TEST_SUITE_P(
    Rules, FillIn,
    testing::Values(
        FillCase{"OneFloppy", 1, "ABCD", "", "A:LOCAL/FIXED_DRIVE C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE"},
        FillCase{"FloppiesOnly", 2, "AB", "", "A:LOCAL/UNKNOWN B:LOCAL/FLOPPY_OR_REMOVABLE"},
        FillCase{"CountEqualsPresentFromB", 3, "ABD", "",
                 "A:LOCAL/UNKNOWN B:LOCAL/FLOPPY_OR_REMOVABLE D:LOCAL/FLOPPY_OR_REMOVABLE"},
        FillCase{"OneMoreThanFloppiesWithC", 2, "ABC", "",
                 "A:LOCAL/UNKNOWN B:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE"},
        FillCase{"SeveralFloppiesAndB", 2, "ABCDE", "",
                 "A:LOCAL/UNKNOWN B:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE "
                 "E:LOCAL/FIXED_DRIVE"},
        FillCase{"NoFloppyOneDrive", 0, "C", "", "C:LOCAL/FIXED_DRIVE"},
        FillCase{"NoFloppyManyDrives", 0, "CDE", "", "C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE E:LOCAL/FIXED_DRIVE"},
        FillCase{"ThreeFloppiesFromLetterThree", 3, "ABCDEF", "",
                 "A:LOCAL/UNKNOWN B:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE D:LOCAL/FIXED_DRIVE "
                 "E:LOCAL/FIXED_DRIVE F:LOCAL/FIXED_DRIVE"},
        FillCase{"ARemoteDriveStopsTheFillIn", 1, "ABC", "E",
                 "A:LOCAL/UNKNOWN B:LOCAL/UNKNOWN C:LOCAL/UNKNOWN E:REMOTE/UNKNOWN"}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(FillIn, OneFloppyLowersThePresentCount) {
  TestMachineOptions options = MachineWith({{'C'}});
  options.config.facts.bios.floppyCount = 1;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  for (int index = 0; index < kDriveLetterCount; ++index) {
    // A:, B: and C: answer as local, so the walk alone would count 3. The fill-in for one floppy
    // takes B: out, and the count has to follow it down to 2.
    port.Drive(index, index < 3 ? LocalDrive() : InvalidDrive(), InvalidFunction());
  }
  Surveyed s = Build(port);
  EXPECT_EQ(s.profile.presentDriveCount, 2);  // A: and C:; B: was the second letter of A:
}

// ---- the 4409h answers ----

TEST(IoctlAnswers, ClassesFromTheRemoteQuery) {
  TestMachine test(MachineWith({{'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  // Silences the letters first; the calls that follow replace the answer for single ones. The
  // index is zero-based, so 2 is C: and 7 is H:.
  for (int index = 0; index < kDriveLetterCount; ++index) port.Drive(index, InvalidDrive());
  port.Drive(2, LocalDrive(), Fixed());
  port.Drive(3, SubstDrive(), Fixed());             // DX bit 15: PRESENT
  port.Drive(4, Answer(0x4409, 0x4000), Fixed());   // DX bit 14: PRESENT
  port.Drive(5, Answer(0x4409, 0x9000), Fixed());   // remote wins over bit 15
  port.Drive(6, InvalidFunction(), Removable());    // error 1: PRESENT
  // The third argument of Answer sets carry. H: is missing from the expected text, so error 5 gave
  // it neither a class nor a type.
  port.Drive(7, Answer(0x0005, 0, true));           // another error: left as it was (ABSENT)
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives),
            "C:LOCAL/FIXED_DRIVE D:PRESENT/FIXED_DRIVE E:PRESENT/FIXED_DRIVE F:REMOTE/FIXED_DRIVE "
            "G:PRESENT/FLOPPY_OR_REMOVABLE");
}

TEST(IoctlAnswers, AnotherErrorKeepsTheCurrentDrivesPresentRow) {
  TestMachineOptions options = MachineWith({{'C'}, {'D'}});
  // D: has to be current: error 5 does not write the class, and H: in the test above shows that
  // another letter then stays ABSENT.
  options.config.currentDrive = 'D';
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  for (int index = 0; index < kDriveLetterCount; ++index) port.Drive(index, InvalidDrive());
  port.Drive(2, LocalDrive(), Fixed());
  port.Drive(3, Answer(0x0005, 0, true), Fixed());  // D: stays PRESENT from the current-drive step
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), "C:LOCAL/FIXED_DRIVE D:PRESENT/FIXED_DRIVE");
}

TEST(PhantomMarker, LaterFixedDrivesBecomeAbsent) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  for (int index = 0; index < kDriveLetterCount; ++index) port.Drive(index, InvalidDrive());
  port.Drive(0, LocalDrive(), Removable());
  port.Drive(2, LocalDrive(), Fixed());
  // AX 0300h and DX 6000h without carry. From D: on, fixed drives turn absent even if they
  // answered properly: E: was local and G: remote. F: is removable and keeps its row, and C: comes
  // before the marker.
  port.Drive(3, Answer(0x0300, 0x6000), Fixed());  // the marker's answer
  port.Drive(4, LocalDrive(), Fixed());
  port.Drive(5, LocalDrive(), Removable());
  port.Drive(6, RemoteDrive(), Fixed());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives),
            "A:LOCAL/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE D:ABSENT/FIXED_DRIVE E:ABSENT/FIXED_DRIVE "
            "F:LOCAL/FLOPPY_OR_REMOVABLE G:ABSENT/FIXED_DRIVE");
}

TEST(PhantomMarker, NotSetWithTheDnetDriver) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  port.dnetBytes = "D-Net";
  for (int index = 0; index < kDriveLetterCount; ++index) port.Drive(index, InvalidDrive());
  port.Drive(0, LocalDrive(), Removable());
  port.Drive(2, LocalDrive(), Fixed());
  port.Drive(3, Answer(0x0300, 0x6000), Fixed());
  Surveyed s = Build(port);
  // D: reaches the D-Net check, where its free-space query fails (no such drive).
  EXPECT_EQ(s.drives.Row('D'), Row(DriveClass::kAbsent, DriveType::kFixedDrive));
  // C: passes the same free-space query because the test machine behind the port has that disk.
  EXPECT_EQ(s.drives.Row('C'), Row(DriveClass::kLocal, DriveType::kFixedDrive));
  EXPECT_TRUE(s.profile.dnet);
}

TEST(PhantomMarker, OtherAnswersSetNoMarker) {
  TestMachine test(MachineWith({{'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  for (int index = 0; index < kDriveLetterCount; ++index) port.Drive(index, InvalidDrive());
  port.Drive(2, LocalDrive(), Fixed());
  port.Drive(3, Answer(0x0300, 0x6000, true), Fixed());  // with carry: an error 300h, no marker
  // AX is one off 0300h, so this counts as an ordinary answer. DX 6000h has bit 14 (4000h) set,
  // which makes E: PRESENT; F: staying LOCAL shows that no marker was set.
  port.Drive(4, Answer(0x0301, 0x6000), Fixed());
  port.Drive(5, LocalDrive(), Fixed());
  Surveyed s = Build(port);
  EXPECT_EQ(Describe(s.drives), "C:LOCAL/FIXED_DRIVE E:PRESENT/FIXED_DRIVE F:LOCAL/FIXED_DRIVE");
}

// ---- 440Eh ----

TEST(LogicalDriveMap, ARowMovesToTheLetterTheUnitNames) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ScriptedPort port(test.Get());
  // The key holds the function and a zero-based drive, but the low byte of the answer counts from
  // 1: 4403h means letter 3, C:, and 4404h letter 4, D:. The two answers form a chain, and a
  // removable row ends at D: while C: has a fixed one.
  port.ioctl[{0x440E, 0}] = Answer(0x4403);  // A: names C:
  port.ioctl[{0x440E, 2}] = Answer(0x4404);  // C: names D:
  Surveyed s = Build(port);
  EXPECT_EQ(s.drives.Row('A'), Row(DriveClass::kAbsent, DriveType::kFloppyOrRemovable));
  EXPECT_EQ(s.drives.Row('D'), Row(DriveClass::kLocal, DriveType::kFloppyOrRemovable));
  EXPECT_EQ(s.drives.Row('C'), Row(DriveClass::kLocal, DriveType::kFixedDrive));
}

TEST(LogicalDriveMap, NoMoveForASingleLetterOrAnError) {
  // Low byte 0 says that the unit has a single letter, 1 names A: itself, and the last one is
  // error 0Fh with carry. None of them may move the row of A:.
  for (Registers first : {Answer(0x4400), Answer(0x4401), Answer(0x000F, 0, true)}) {
    TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}}));
    ASSERT_TRUE(test.Ok()) << test.Error();
    ScriptedPort port(test.Get());
    port.ioctl[{0x440E, 0}] = first;
    Surveyed s = Build(port);
    EXPECT_EQ(Describe(s.drives), "A:LOCAL/FLOPPY_OR_REMOVABLE B:ABSENT/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE") << std::hex << first.ax;
  }
}

// ---- D-Net ----

TEST(DnetCheck, DrivesFailingTheFreeSpaceQueryBecomeAbsent) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // The failure must be in place before the survey, since the D-Net check asks for free space
  // during the build. D: loses its class there but keeps its fixed type.
  test.Get().Files().SetDriveFailure('D', DosError::kDriveNotReady);
  test.Get().Facts().devices.dnet = true;
  MachineSurveyPort port(test.Get());
  Surveyed s = Build(port);
  EXPECT_TRUE(s.profile.dnet);
  EXPECT_EQ(Describe(s.drives), "A:LOCAL/FLOPPY_OR_REMOVABLE B:ABSENT/FLOPPY_OR_REMOVABLE C:LOCAL/FIXED_DRIVE D:ABSENT/FIXED_DRIVE");
  // Without -Q only the ABSENT and FLOPPY words are printed.
  std::string expected = " FLOPPY ABSENT";
  // A: prints FLOPPY and B: ABSENT. C: and D: print nothing, because D: is still local when the
  // words come out and fails the D-Net check later. E: to Z: are the remaining 26 - 4 = 22
  // letters.
  for (int i = 0; i < 22; ++i) expected += " ABSENT";
  EXPECT_EQ(s.output, expected);
  // The handler was quiet during the check and is back afterwards.
  EXPECT_FALSE(port.CriticalErrorsQuiet());
}

}  // namespace
}  // namespace qm
