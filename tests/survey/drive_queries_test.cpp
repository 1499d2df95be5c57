// The drive queries: free and total space, CD-ROM, RAM score, Bernoulli,
// volume label, network rights and the network test.
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/drive_queries.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Asks the drive queries about simulated machines. Most tests build the machine with WithDrives,
// survey it through Surveyed, and pass the resulting port, profile and map on to a query. The
// profile and map are a snapshot, while the port keeps answering from the live machine, so a test
// can change either side alone. Where a query must stay quiet, CountCriticalErrors tells how often
// the critical-error hook was called.
constexpr std::uint64_t kMegabyte = 1024 * 1024;

// Fixed space figures, so that cluster sizes do not depend on the host.
TestMachineOptions WithDrives(std::vector<TestDriveSpec> drives) {
  TestMachineOptions options = MachineWith(std::move(drives));
  // The path is ignored, so a drive without a capacity of its own reports 200 MB in total and 120
  // MB free.
  options.fileOptions.spaceSource = [](const std::filesystem::path&) {
    return std::optional<HostSpace>(HostSpace{200 * kMegabyte, 120 * kMegabyte});
  };
  return options;
}

TestDriveSpec Sized(char letter, DriveKind kind, std::uint64_t capacity, std::optional<std::string> label = {}) {
  TestDriveSpec spec(letter, kind, std::move(label));
  // Replaces the 200 MB total; free space is then this capacity less the clusters that files on
  // the drive take.
  spec.capacity = capacity;
  return spec;
}

// The survey's map and profile of a machine.
struct Surveyed {
  // Members are initialised in the order of their declaration, so port is ready when the body
  // surveys the machine through it.
  explicit Surveyed(Machine& machine) : port(machine) {
    SurveyResults results = SurveyMachine(port, SurveySettings{}, nullptr);
    profile = results.profile;
    drives = results.drives;
  }
  MachineSurveyPort port;
  MachineProfile profile;
  DriveMap drives;
};

// Counts how often the installer's critical-error handler is asked.
int* CountCriticalErrors(Machine& machine) {
  // The hook's copy of the pointer keeps the counter alive, so the returned raw pointer is good
  // while the hook stays installed. The tests install it after Surveyed, which keeps the survey's
  // own calls out of the count.
  auto count = std::make_shared<int>(0);
  int* raw = count.get();
  machine.Files().SetCriticalErrorHook([count](const CriticalError&) {
    ++*count;
    return CriticalAction::kFail;
  });
  return raw;
}

TEST(RamDrive, AVdiskWithOneFatScoresAtLeastThree) {
  TestMachine test(WithDrives({{'C'}, Sized('D', DriveKind::kRam, 4 * kMegabyte, "VDISK")}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  // Unit 0, one FAT, one head, one sector per cluster (boot sector and 36h), the label.
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'D'), 7);
  // The 7 points are 1 + 1 + 1 for unit, FAT and head, 2 for the cluster size found in two places,
  // and 2 for the label. C: with its 1 point stays below the limit.
  EXPECT_TRUE(DriveIsRam(s.port, s.profile, s.drives, 'D'));
  // The fixed disk has only its unit number 0 for it.
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'C'), 1);
  EXPECT_FALSE(DriveIsRam(s.port, s.profile, s.drives, 'C'));
}

TEST(RamDrive, OnlyTheKnownLabelsCountTwo) {
  struct LabelCase {
    const char* label;
    int bonus;
  };
  const LabelCase cases[] = {{"VDISK", 2},      {"MS-RAMDRIVE", 2}, {"RDV", 2},   {"NIFTYS_DISK", 2},
                             {"PC-KWIK DR", 2}, {"VDISK2", 0},      {"RAMDISK", 0}, {"RDVX", 0}};
  for (const LabelCase& c : cases) {
    // D: and E: are alike but for the label, so the difference of their scores is the label's
    // bonus alone. VDISK2 and RDVX get 0, which shows that the whole label is compared and not
    // just its start.
    TestMachine test(WithDrives({{'C'}, Sized('D', DriveKind::kRam, 4 * kMegabyte, c.label), Sized('E', DriveKind::kRam, 4 * kMegabyte)}));
    ASSERT_TRUE(test.Ok()) << test.Error();
    Surveyed s(test.Get());
    EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'D') - RamDriveScore(s.port, s.profile, s.drives, 'E'),
              c.bonus)
        << c.label;
  }
}

// A VDISK label is worth 2 points by itself, so the zeros for A:, E: and F: show that these drives
// are ruled out whatever their label says.
TEST(RamDrive, RemovableAndUnreadableDrivesScoreNothing) {
  TestMachine test(WithDrives({{'A', DriveKind::kFloppy, "VDISK"},
                               {'C'},
                               {'E', DriveKind::kRemote, "VDISK"},
                               {'F', DriveKind::kCdRom, "VDISK"}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'A'), 0);  // FLOPPY_OR_REMOVABLE
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'E'), 0);  // 32h fails
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'F'), 0);
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'Q'), 0);  // no drive
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, '1'), 0);  // no letter
}

TEST(RamDrive, ANotReadyDriveScoresNothingAndRaisesNoBox) {
  TestMachine test(WithDrives({{'C'}, Sized('D', DriveKind::kRam, 4 * kMegabyte, "VDISK")}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  // Set after the survey, so the map still has D: as a usable fixed drive and the query gets as
  // far as the disk.
  test.Get().Files().SetDriveFailure('D', DosError::kDriveNotReady);
  int* asked = CountCriticalErrors(test.Get());
  EXPECT_EQ(RamDriveScore(s.port, s.profile, s.drives, 'D'), 0);
  EXPECT_EQ(*asked, 0);
  // The handler is the installer's again afterwards.
  test.Get().Files().GetDiskFreeSpace('D');
  // Also proves that the counter works, so the 0 above means that the query was quiet.
  EXPECT_EQ(*asked, 1);
}

TEST(CdRom, MscdexAnswersForItsDrives) {
  TestMachine test(WithDrives({{'C'}, {'F', DriveKind::kCdRom}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  EXPECT_TRUE(DriveIsCdRom(s.port, s.profile, 'F'));
  EXPECT_TRUE(DriveIsCdRom(s.port, s.profile, 'f'));
  EXPECT_FALSE(DriveIsCdRom(s.port, s.profile, 'C'));
  EXPECT_FALSE(DriveIsCdRom(s.port, s.profile, 'Z'));
  EXPECT_FALSE(DriveIsCdRom(s.port, s.profile, '*'));

  test.Get().Facts().devices.mscdex = false;
  EXPECT_FALSE(DriveIsCdRom(s.port, s.profile, 'F'));
  // Back on before the DOS 2 check, so that the version is the sole reason for the last refusal.
  test.Get().Facts().devices.mscdex = true;
  MachineProfile oldDos = s.profile;
  oldDos.dosMajor = 2;
  EXPECT_FALSE(DriveIsCdRom(s.port, oldDos, 'F'));
}

// 9437184 bytes are 9 MB, and four more sectors put Y: just above that; the 1457664 bytes of A:
// stay far below. Size is not enough: C: has 20 MB but is fixed.
TEST(Bernoulli, LargeRemovableDrivesFromAToY) {
  TestMachine test(WithDrives({Sized('A', DriveKind::kFloppy, 1457664),
                               Sized('B', DriveKind::kFloppy, 20 * kMegabyte),
                               Sized('C', DriveKind::kFixed, 20 * kMegabyte),
                               Sized('Y', DriveKind::kFloppy, 9437184 + 512 * 4),
                               Sized('Z', DriveKind::kFloppy, 20 * kMegabyte)}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  EXPECT_FALSE(DriveIsBernoulli(s.port, s.profile, s.drives, 'A'));
  EXPECT_TRUE(DriveIsBernoulli(s.port, s.profile, s.drives, 'B'));
  EXPECT_FALSE(DriveIsBernoulli(s.port, s.profile, s.drives, 'C'));  // fixed
  EXPECT_TRUE(DriveIsBernoulli(s.port, s.profile, s.drives, 'Y'));
  EXPECT_FALSE(DriveIsBernoulli(s.port, s.profile, s.drives, 'Z'));  // Z: is never one
}

TEST(Bernoulli, AnEmptyDriveIsNotOneAndRaisesNoBox) {
  TestDriveSpec empty = Sized('B', DriveKind::kFloppy, 20 * kMegabyte);
  empty.ready = false;
  TestMachine test(WithDrives({{'A', DriveKind::kFloppy}, empty, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  int* asked = CountCriticalErrors(test.Get());
  EXPECT_FALSE(DriveIsBernoulli(s.port, s.profile, s.drives, 'B'));
  EXPECT_EQ(*asked, 0);
}

TEST(Space, FreeAndTotalBytes) {
  TestMachine test(WithDrives({{'C'}, Sized('D', DriveKind::kFixed, 10 * kMegabyte)}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // 100000 / 512 is 195.3, so 196 one-sector clusters are in use: 196 * 512 = 100352.
  ASSERT_TRUE(test.WriteHostFile('D', "DATA.BIN", std::string(100000, 'x')));
  Surveyed s(test.Get());
  DiskFreeSpace c = test.Get().Files().GetDiskFreeSpace('C');
  EXPECT_EQ(FreeSpaceOnDrive(s.port, s.profile, 'C'), c.FreeBytes());
  EXPECT_EQ(FreeSpaceOnDrive(s.port, s.profile, 'C'), 120 * kMegabyte);
  EXPECT_EQ(TotalSpaceOnDrive(s.port, 'C'), 200 * kMegabyte);
  EXPECT_EQ(TotalSpaceOnDrive(s.port, 'D'), 10 * kMegabyte);
  // The file takes whole clusters: 100000 bytes in 512-byte sectors, one per cluster at this size.
  EXPECT_EQ(FreeSpaceOnDrive(s.port, s.profile, 'D'), 10 * kMegabyte - 100352);
  EXPECT_EQ(FreeSpaceOnDrive(s.port, s.profile, 'K'), 0u);
  EXPECT_EQ(TotalSpaceOnDrive(s.port, 'K'), 0u);
}

TEST(Space, ANotReadyDriveHasNoFreeSpaceAndRaisesNoBox) {
  TestDriveSpec empty('A', DriveKind::kFloppy);
  empty.ready = false;
  TestMachine test(WithDrives({empty, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  int* asked = CountCriticalErrors(test.Get());
  // This answer keeps apart what FreeSpaceOnDrive returns as a plain 0: a full disk and a query
  // that failed.
  FreeSpaceAnswer answer = QueryFreeSpace(s.port, s.profile, 'A');
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.criticalError);
  EXPECT_EQ(answer.bytes, 0u);
  EXPECT_EQ(*asked, 0);
  // Under OS/2 the installer has no quiet mode: the handler is asked.
  MachineProfile os2 = s.profile;
  // Major version 20 is what marks OS/2 here. The change is made in a copy, so the machine behind
  // the port stays as it was.
  os2.dosMajor = 20;
  EXPECT_EQ(FreeSpaceOnDrive(s.port, os2, 'A'), 0u);
  EXPECT_EQ(*asked, 1);
}

TEST(VolumeLabel, UpperCasedOrNone) {
  TestMachine test(WithDrives({{'C', DriveKind::kFixed, "disk1"}, {'D'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(VolumeLabelOf(port, 'C'), std::optional<std::string>("DISK1"));
  EXPECT_EQ(VolumeLabelOf(port, 'D'), std::nullopt);
  // A missing drive gives the same nullopt as an unlabelled one.
  EXPECT_EQ(VolumeLabelOf(port, 'M'), std::nullopt);
}

TEST(Network, RemoteDrivesThatAreNotCdRoms) {
  TestMachine test(WithDrives({{'C'}, {'E', DriveKind::kRemote}, {'F', DriveKind::kCdRom}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Surveyed s(test.Get());
  EXPECT_TRUE(NetworkPresent(s.port, s.profile, s.drives));
  // Edits the map, not the machine: the answer follows the class in the row, so changing E: is
  // enough to lose the network.
  s.drives.SetClass('E', DriveClass::kLocal);
  EXPECT_FALSE(NetworkPresent(s.port, s.profile, s.drives));  // F: is REMOTE but a CD-ROM drive
}

TEST(Network, RightsFromTheShell) {
  TestMachineOptions options = WithDrives({{'C'}, {'E', DriveKind::kRemote}});
  options.config.facts.networkRights[4] = 0x3F;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  // The rights of E: (index 4, with A: as 0) are already set, but without the shell they are not
  // reported.
  EXPECT_EQ(NetworkRightsOf(port, 'E'), 0);  // no shell
  test.Get().Facts().devices.netware = true;
  EXPECT_EQ(NetworkRightsOf(port, 'E'), 0x3F);
  EXPECT_EQ(NetworkRightsOf(port, 'C'), 0);
}

}  // namespace
}  // namespace qm
