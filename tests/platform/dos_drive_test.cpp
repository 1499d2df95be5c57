/*
 * Checks what a DOS program learns about its drives: free space, IOCTL answers, parameter blocks
 * and boot sectors, and the errors of an empty or failing removable drive. Drives are host folders
 * described by a HostDrive and registered with SetDrive before they are queried. Where exact
 * figures matter, a fixed space source or a set capacity replaces the real disk's numbers. The
 * removable drive tests begin with an empty A: and change its state through media, failures and
 * the critical error hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::MakeDrive;
using test::WriteHostFile;

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// Gives the same figures for whatever folder is asked about. Both numbers are captured by value,
// because the returned function is called long after this one has ended.
HostSpaceSource FixedSpace(std::uint64_t total, std::uint64_t free) {
  return [=](const fs::path&) { return std::optional<HostSpace>(HostSpace{total, free}); };
}

// One row of the table: the host's figures and the drive kind go in, the cluster size is what must
// come out.
struct SpaceCase {
  std::uint64_t total;
  std::uint64_t free;
  DriveKind kind;
  std::uint16_t sectorsPerCluster;
};

class FreeSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(FreeSpace, StaysWithinASigned32BitByteCount) {
  const SpaceCase& c = GetParam();
  DosFileSystemOptions options;
  // The source has to be in the options before the fixture is built from them.
  options.spaceSource = FixedSpace(c.total, c.free);
  DosFixture d(options);
  d.fs.SetDrive(MakeDrive('C', d.C(), c.kind));
  DiskFreeSpace s = d.fs.GetDiskFreeSpace('C');
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.error, DosError::kNone);
  EXPECT_EQ(s.bytesPerSector, 512);
  EXPECT_EQ(s.sectorsPerCluster, c.sectorsPerCluster);
  EXPECT_LE(s.TotalBytes(), kDosMaxBytes);
  EXPECT_LE(s.FreeBytes(), s.TotalBytes());
  // No more than one cluster is lost to rounding, unless the clamp took over.
  std::uint64_t cluster = std::uint64_t{s.sectorsPerCluster} * s.bytesPerSector;
  // The least of the three decides. With 58 GiB free it is the DOS limit, with 50 MiB free of 100
  // MiB it is the free space itself.
  std::uint64_t wantFree = std::min({c.free, c.total, kDosMaxBytes});
  // A RAM drive keeps one sector per cluster, so a 16-bit cluster count ends near 32 MiB (65535 *
  // 512). With 58 GiB behind it, far more than one cluster is lost.
  if (c.kind != DriveKind::kRam) {
    // The subtraction is unsigned, so an answer above the expected space would wrap to a huge
    // number and fail here too.
    EXPECT_LT(wantFree - s.FreeBytes(), cluster);
  }
  EXPECT_EQ(d.fs.GetDiskFreeSpace(0).freeClusters, s.freeClusters);  // 0 = current drive
}

// The cluster grows until the count fits in 16 bits. 100 MiB / 65535 is just over 1600 bytes, so
// two sectors are too few and four are used. A floppy's 2880 sectors fit with one.
INSTANTIATE_TEST_SUITE_P(
    Table, FreeSpace,
    ::testing::Values(SpaceCase{60 * kGiB, 58 * kGiB, DriveKind::kFixed, 64},  // a 60 GB disk
                      SpaceCase{4 * kGiB, 1 * kGiB, DriveKind::kFixed, 64},
                      SpaceCase{100ull * 1024 * 1024, 50ull * 1024 * 1024, DriveKind::kFixed, 4},
                      SpaceCase{1474560, 1474560, DriveKind::kFloppy, 1},
                      SpaceCase{0, 0, DriveKind::kFixed, 1},
                      SpaceCase{60 * kGiB, 58 * kGiB, DriveKind::kRam, 1}));

TEST(FreeSpace, ASixtyGigabyteDiskShowsJustUnderTwoGiB) {
  DiskFreeSpace s = FreeSpaceFromHost(HostSpace{60 * kGiB, 58 * kGiB}, DriveKind::kFixed);
  EXPECT_EQ(s.FreeBytes(), 65535ull * 32768);  // 2 GiB less one cluster
  EXPECT_GT(s.FreeBytes(), 2 * kGiB - 65536);
  // A program that keeps the count in a signed 32-bit number must not see it turn negative. The
  // limit is computed in 64 bits because adding 1 would overflow an int.
  EXPECT_LT(static_cast<std::int64_t>(s.FreeBytes()), std::int64_t{0x7FFFFFFF} + 1);
}

TEST(FreeSpace, StatvfsReportsTheRealFolder) {
  test::TempDir dir;
  // The real disk's figures vary from host to host, so just their relation to each other is
  // checked.
  auto space = StatvfsSpace(dir.Path());
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->totalBytes, 0u);
  EXPECT_LE(space->freeBytes, space->totalBytes);
  EXPECT_FALSE(StatvfsSpace(dir / "missing").has_value());
}

TEST(FreeSpace, AFloppyWithACapacityAnswersItsSize) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "a" / "SUB");
  HostDrive a = MakeDrive('A', d.root.Path() / "a", DriveKind::kFloppy);
  // With a capacity set, free space is worked out from what the folder holds, not from the host's
  // disk.
  a.capacity = 1457664;  // a 1.44 MB disk
  d.fs.SetDrive(a);
  DiskFreeSpace s = d.fs.GetDiskFreeSpace('A');
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.TotalBytes(), 1457664u);
  EXPECT_EQ(s.sectorsPerCluster, 1);
  EXPECT_EQ(s.FreeBytes(), 1457664u - 512);  // the subdirectory takes one cluster
  WriteHostFile(d.root.Path() / "a" / "SUB" / "DATA.BIN", std::string(1000, 'x'));
  // 1000 bytes take two clusters of 512. The file was added after SetDrive, so the use has to be
  // counted again on each call.
  EXPECT_EQ(d.fs.GetDiskFreeSpace('A').FreeBytes(), 1457664u - 512 - 1024);
}

TEST(FreeSpace, AnInvalidDriveAnswersFFFF) {
  DosFixture d;
  DiskFreeSpace s = d.fs.GetDiskFreeSpace('Q');
  EXPECT_EQ(s.sectorsPerCluster, 0xFFFF);
  EXPECT_EQ(s.error, DosError::kInvalidDrive);
  // The 0xFFFF marker must not enter the multiplication, so both byte counts answer 0.
  EXPECT_EQ(s.FreeBytes(), 0u);
  EXPECT_EQ(s.TotalBytes(), 0u);
}

TEST(Ioctl, RemovableAndRemoteAnswersFollowTheKind) {
  DosFixture d;
  for (char l : {'A', 'E', 'F', 'G'}) fs::create_directories(d.root.Path() / std::string(1, l));
  d.fs.SetDrive(MakeDrive('A', d.root.Path() / "A", DriveKind::kFloppy));
  d.fs.SetDrive(MakeDrive('E', d.root.Path() / "E", DriveKind::kCdRom));
  d.fs.SetDrive(MakeDrive('F', d.root.Path() / "F", DriveKind::kRemote));
  d.fs.SetDrive(MakeDrive('G', d.root.Path() / "G", DriveKind::kRam));
  EXPECT_EQ(*d.fs.IsRemovable('A'), true);
  EXPECT_EQ(*d.fs.IsRemovable('C'), false);
  EXPECT_EQ(*d.fs.IsRemovable('F'), false);
  EXPECT_EQ(*d.fs.IsRemovable('G'), false);
  EXPECT_EQ(d.fs.IsRemovable('Q').Error(), DosError::kInvalidDrive);
  // Only the remote bit is compared. The other bits of the attribute word are left open.
  EXPECT_EQ(*d.fs.DeviceAttributes('C') & kDeviceRemote, 0);
  EXPECT_EQ(*d.fs.DeviceAttributes('A') & kDeviceRemote, 0);
  EXPECT_EQ(*d.fs.DeviceAttributes('F') & kDeviceRemote, kDeviceRemote);
  // DOS reaches CD-ROM drives through the network redirector interface, which is why they answer
  // as remote.
  EXPECT_EQ(*d.fs.DeviceAttributes('E') & kDeviceRemote, kDeviceRemote);
  EXPECT_EQ(d.fs.DeviceAttributes('Q').Error(), DosError::kInvalidDrive);
  EXPECT_TRUE(d.fs.IsCdRom('E'));
  EXPECT_FALSE(d.fs.IsCdRom('C'));
  EXPECT_FALSE(d.fs.IsCdRom('Q'));
}

TEST(Ioctl, ASingleFloppyAnswersTheLogicalDriveMap) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "a");
  d.fs.SetDrive(MakeDrive('A', d.root.Path() / "a", DriveKind::kFloppy));
  // The map answers 0 when the unit has a single letter, otherwise the number of the letter used
  // last, with 1 for A: and 2 for B:.
  EXPECT_EQ(*d.fs.LogicalDriveMap('A'), 0);  // one letter for the unit
  ASSERT_EQ(d.fs.SetDriveAlias('B', 'A'), DosError::kNone);
  EXPECT_EQ(*d.fs.LogicalDriveMap('A'), 1);  // A: was used last
  // Asking about B: does not count as using it, so the answer is still A:.
  EXPECT_EQ(*d.fs.LogicalDriveMap('B'), 1);
  WriteHostFile(d.root.Path() / "a" / "X.TXT", "x");
  EXPECT_EQ(*test::DosReadFile(d.fs, "B:\\X.TXT"), "x");  // B: reads the same disk
  // Reading through B: moved the unit to that letter, whichever of the two is asked about.
  EXPECT_EQ(*d.fs.LogicalDriveMap('A'), 2);
  EXPECT_EQ(*d.fs.LogicalDriveMap('C'), 0);
  // The alias takes on the kind of the drive behind it.
  EXPECT_EQ(*d.fs.IsRemovable('B'), true);
  EXPECT_EQ(d.fs.SetDriveAlias('D', 'Q'), DosError::kInvalidDrive);
}

TEST(DriveParameters, ARamDriveLooksLikeOne) {
  DosFileSystemOptions options;
  options.spaceSource = FixedSpace(4ull * 1024 * 1024, 2ull * 1024 * 1024);
  DosFixture d(options);
  fs::create_directories(d.root.Path() / "r");
  HostDrive ram = MakeDrive('D', d.root.Path() / "r", DriveKind::kRam);
  ram.label = "VDISK";
  d.fs.SetDrive(ram);
  auto dpb = d.fs.GetDriveParameterBlock('D');
  ASSERT_TRUE(dpb.Ok());
  // Drive numbers count from 0 here, so A: is 0 and D: is 3.
  EXPECT_EQ(dpb->drive, 3);
  EXPECT_EQ(dpb->unit, 0);
  EXPECT_EQ(dpb->numberOfFats, 1);
  EXPECT_EQ(dpb->sectorsPerCluster, 1);
  auto boot = d.fs.ReadBootSector('D');
  ASSERT_TRUE(boot.Ok());
  // The raw bytes are checked because a program reads the sector by offset. Two-byte fields have
  // their low byte first, so 512 is stored as 0x00, 0x02.
  auto bytes = boot->Bytes();
  EXPECT_EQ(bytes[0x10], 1);                         // one FAT
  EXPECT_EQ(bytes[0x1A] | (bytes[0x1B] << 8), 1);    // one head
  EXPECT_EQ(bytes[0x0D], 1);                         // one sector per cluster
  EXPECT_EQ(bytes[0x0B] | (bytes[0x0C] << 8), 512);
  // 0x55 and 0xAA are the last two bytes of the 512-byte sector and mark it as a boot sector.
  EXPECT_EQ(bytes[0x1FE], 0x55);
  EXPECT_EQ(bytes[0x1FF], 0xAA);
  EXPECT_EQ(d.fs.GetDiskFreeSpace('D').sectorsPerCluster, 1);
  EXPECT_EQ(*d.fs.VolumeLabel('D'), std::optional<std::string>("VDISK"));
}

TEST(DriveParameters, AHardDiskDoesNotLookLikeARamDrive) {
  DosFileSystemOptions options;
  options.spaceSource = FixedSpace(60 * kGiB, 30 * kGiB);
  DosFixture d(options);
  fs::create_directories(d.root.Path() / "d");
  d.fs.SetDrive(MakeDrive('D', d.root.Path() / "d"));
  auto c = d.fs.GetDriveParameterBlock('C');
  auto dd = d.fs.GetDriveParameterBlock('D');
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(dd.Ok());
  EXPECT_EQ(c->unit, 0);
  // Beside the hard disk C:, this one is the second unit. The RAM drive in the test above answered
  // unit 0 at the same letter.
  EXPECT_EQ(dd->unit, 1);
  EXPECT_EQ(c->numberOfFats, 2);
  EXPECT_EQ(c->sectorsPerCluster, 64);
  auto boot = d.fs.ReadBootSector('C');
  ASSERT_TRUE(boot.Ok());
  EXPECT_GT(boot->heads, 1);
}

TEST(DriveParameters, NetworkAndCdRomDrivesHaveNone) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "n");
  d.fs.SetDrive(MakeDrive('N', d.root.Path() / "n", DriveKind::kRemote));
  // Both drives may share one folder, since the refusal depends on the kind and not on the
  // content.
  d.fs.SetDrive(MakeDrive('E', d.root.Path() / "n", DriveKind::kCdRom));
  EXPECT_EQ(d.fs.GetDriveParameterBlock('N').Error(), DosError::kInvalidDrive);
  EXPECT_EQ(d.fs.GetDriveParameterBlock('E').Error(), DosError::kInvalidDrive);
  EXPECT_EQ(d.fs.GetDriveParameterBlock('Q').Error(), DosError::kInvalidDrive);
  // A CD-ROM has no room for new files, whatever the host folder's disk could still take.
  EXPECT_EQ(d.fs.GetDiskFreeSpace('E').freeClusters, 0);
}

// Gives A: two disks and leaves it empty. The disk1 folder passed to MakeDrive is medium 0, and
// disk2, added to the list, is medium 1.
class RemovableDrive : public ::testing::Test {
 protected:
  RemovableDrive() {
    fs::create_directories(d.root.Path() / "disk1");
    fs::create_directories(d.root.Path() / "disk2");
    WriteHostFile(d.root.Path() / "disk1" / "DISK1.ID", "1");
    WriteHostFile(d.root.Path() / "disk2" / "DISK2.ID", "2");
    HostDrive a = MakeDrive('A', d.root.Path() / "disk1", DriveKind::kFloppy);
    a.media.push_back(d.root.Path() / "disk2");
    a.currentMedium.reset();  // empty
    d.fs.SetDrive(a);
  }
  DosFixture d;
};

TEST_F(RemovableDrive, WithoutAHookAnEmptyDriveFailsNotReady) {
  EXPECT_EQ(d.fs.Open("A:\\DISK1.ID", DosAccess::kRead).Error(), DosError::kDriveNotReady);
  // With no hook to ask, the call fails at once, but the error is still recorded with its drive.
  ASSERT_TRUE(d.fs.LastCriticalError().has_value());
  EXPECT_EQ(d.fs.LastCriticalError()->drive, 'A');
  EXPECT_EQ(d.fs.LastCriticalError()->error, DosError::kDriveNotReady);
  EXPECT_EQ(d.fs.GetDiskFreeSpace('A').sectorsPerCluster, 0xFFFF);
  // The 0xFFFF marker is the same as for an unknown drive, so the error field is what tells the
  // two apart.
  EXPECT_EQ(d.fs.GetDiskFreeSpace('A').error, DosError::kDriveNotReady);
  FindData data;
  EXPECT_EQ(d.fs.FindFirst("A:\\*.*", 0, data), DosError::kDriveNotReady);
  EXPECT_EQ(d.fs.VolumeLabel('A').Error(), DosError::kDriveNotReady);
  EXPECT_EQ(d.fs.LastError(), DosError::kDriveNotReady);
  // The IOCTL answers need no disk.
  EXPECT_EQ(*d.fs.IsRemovable('A'), true);
}

TEST_F(RemovableDrive, TheHookIsAskedAndMayInsertTheDiskAndRetry) {
  std::vector<CriticalError> asked;
  // The hook runs in the middle of the DOS call and changes the drive from there, so the retry has
  // to look up the medium afresh. It captures by reference, and asked and d outlive the calls made
  // here.
  d.fs.SetCriticalErrorHook([&](const CriticalError& e) {
    asked.push_back(e);
    d.fs.InsertMedium('A', 1);  // the user puts disk 2 in and answers retry
    return CriticalAction::kRetry;
  });
  auto text = test::DosReadFile(d.fs, "A:\\DISK2.ID");
  ASSERT_TRUE(text.Ok());
  EXPECT_EQ(*text, "2");
  // One question is enough, because the retry finds the disk inserted.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].drive, 'A');
  EXPECT_EQ(asked[0].error, DosError::kDriveNotReady);
  EXPECT_EQ(asked[0].operation, DiskOperation::kRead);
}

TEST_F(RemovableDrive, FailAfterRetriesEndsTheCall) {
  int calls = 0;
  d.fs.SetCriticalErrorHook([&](const CriticalError&) {
    // The first two calls answer retry and the third answers fail, which gives the count of 3
    // below.
    return ++calls < 3 ? CriticalAction::kRetry : CriticalAction::kFail;
  });
  EXPECT_EQ(d.fs.Create("A:\\NEW.TXT").Error(), DosError::kDriveNotReady);
  EXPECT_EQ(calls, 3);
  // Create is reported to the hook as a write, while the read in the test above was reported as a
  // read.
  EXPECT_EQ(d.fs.LastCriticalError()->operation, DiskOperation::kWrite);
}

TEST_F(RemovableDrive, ChangingDisksChangesWhatTheDriveShows) {
  ASSERT_EQ(d.fs.InsertMedium('A', 0), DosError::kNone);
  EXPECT_EQ(*test::DosReadFile(d.fs, "A:\\DISK1.ID"), "1");
  ASSERT_EQ(d.fs.InsertMedium('A', 1), DosError::kNone);
  EXPECT_EQ(test::DosReadFile(d.fs, "A:\\DISK1.ID").Error(), DosError::kFileNotFound);
  EXPECT_EQ(*test::DosReadFile(d.fs, "A:\\DISK2.ID"), "2");
  // The drive has media 0 and 1, so 2 lies past the end of the list.
  EXPECT_EQ(d.fs.InsertMedium('A', 2), DosError::kInvalidData);
  fs::create_directories(d.root.Path() / "disk2" / "SUB");
  // The current directory belongs to the disk. If it were kept over the change, A: would point to
  // a SUB that disk 1 does not have.
  ASSERT_EQ(d.fs.ChangeDirectory("A:\\SUB"), DosError::kNone);
  ASSERT_EQ(d.fs.InsertMedium('A', 0), DosError::kNone);
  EXPECT_EQ(*d.fs.GetCurrentDirectory('A'), "");  // a new disk starts at its root
  ASSERT_EQ(d.fs.InsertMedium('A', 1), DosError::kNone);
  ASSERT_EQ(d.fs.EjectMedium('A'), DosError::kNone);
  EXPECT_EQ(test::DosReadFile(d.fs, "A:\\DISK2.ID").Error(), DosError::kDriveNotReady);
}

TEST_F(RemovableDrive, AFailedDriveRaisesItsError) {
  d.fs.InsertMedium('A', 0);
  // Write protection stops just the writing calls. The general failure set further down also stops
  // a plain read.
  d.fs.SetDriveFailure('A', DosError::kWriteProtected);
  EXPECT_EQ(*test::DosReadFile(d.fs, "A:\\DISK1.ID"), "1");  // reading still works
  EXPECT_EQ(d.fs.Create("A:\\NEW.TXT").Error(), DosError::kWriteProtected);
  // The error has to come before anything is created on the host.
  EXPECT_FALSE(fs::exists(d.root.Path() / "disk1" / "NEW.TXT"));
  d.fs.SetDriveFailure('A', DosError::kGeneralFailure);
  EXPECT_EQ(d.fs.Open("A:\\DISK1.ID", DosAccess::kRead).Error(), DosError::kGeneralFailure);
  // An empty optional clears the failure, and the drive works again without being set up anew.
  d.fs.SetDriveFailure('A', std::nullopt);
  EXPECT_TRUE(d.fs.Open("A:\\DISK1.ID", DosAccess::kRead).Ok());
}

// Spot checks of the class and locus numbers that go with a DOS error code; success has class 0.
TEST(ExtendedError, ClassesMatchTheCodes) {
  EXPECT_EQ(DescribeDosError(DosError::kNone).errorClass, 0);
  ExtendedError e = DescribeDosError(DosError::kFileNotFound);
  EXPECT_EQ(e.code, DosError::kFileNotFound);
  EXPECT_EQ(e.errorClass, 8);  // not found
  EXPECT_EQ(e.locus, 2);       // block device
  EXPECT_EQ(DescribeDosError(DosError::kDriveNotReady).errorClass, 5);  // hardware
  EXPECT_EQ(DescribeDosError(DosError::kFileExists).errorClass, 12);    // already exists
}

}  // namespace
}  // namespace qm
