// The product library at run time: a directory larger than the window of
// 200 records goes through SWAPFILE.HDR in the scratch directory; a volume
// set on drive A: is asked for disk by disk and each disk proved; -X
// extracts members into the current directory.
#include <gtest/gtest.h>

#include <cstdio>

#include "host_process.h"
#include "install_test_support.h"
#include "library/disk_identification.h"

namespace qm::install_test {
namespace {

std::string Name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "M%03d.TXT", n);
  return name;
}

// n members M000.TXT ...; M205 is in group 9 and brings group 10 (M010).
std::vector<Member> ManyMembers(int n) {
  std::vector<Member> members;
  for (int i = 0; i < n; ++i) {
    Member m{.name = Name(i), .bytes = "member " + std::to_string(i) + "\r\n", .implode = false};
    if (i == 205) {
      m.groups = {9};
      m.together = {10};
    }
    if (i == 10) m.groups = {10};
    members.push_back(m);
  }
  return members;
}

class LargeDirectory : public InstallRun {};

TEST_F(LargeDirectory, MoreThan200MembersGoThroughTheSwapFileWhichGoesAtTheEnd) {
  Machine();
  Library(ManyMembers(230));
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "M003.TXT", "M227.TXT", "EndQueFiles",
                 "QueFileGroup 9", "Beep", "UnQueFiles", "M227.TXT", "EndUnQueFiles", "Beep",
                 "GetQuedFiles NoInterruption", "Beep"}));
  probes_ = {"QUESIZE"};
  std::vector<std::uintmax_t> swapSizes;
  onBeep_ = [this, &swapSizes](Installer&) {
    std::error_code code;
    swapSizes.push_back(std::filesystem::file_size(Host('C', "ISFYZQVO.TWJ/SWAPFILE.HDR"), code));
    if (code) swapSizes.back() = 0;
  };
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0][0], "8192");  // M003, M227, M205 and M010
  EXPECT_EQ(seen_[1][0], "6144");
  EXPECT_EQ(seen_[2][0], "0");
  EXPECT_EQ(swapSizes, (std::vector<std::uintmax_t>{230 * 55, 230 * 55, 230 * 55}));
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"M003.TXT", "M010.TXT", "M205.TXT"}));
  EXPECT_EQ(HostText('C', "APP/M205.TXT"), "member 205\r\n");
  EXPECT_EQ(HostText('C', "APP/M010.TXT"), "member 10\r\n");
  EXPECT_EQ(HostText('C', "APP/M003.TXT"), "member 3\r\n");
  EXPECT_FALSE(HostExists('C', "ISFYZQVO.TWJ"));
}

TEST_F(LargeDirectory, QueueStatesSurviveTheWindowMovingBackAndForth) {
  Machine();
  Library(ManyMembers(450));
  // Members of all three windows, queued in an order that moves the window
  // each time; then all installed.
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "M449.TXT", "M001.TXT", "M250.TXT", "M199.TXT",
                 "M200.TXT", "M400.TXT", "EndQueFiles", "UnQueFiles", "M250.TXT", "EndUnQueFiles", "Beep",
                 "GetQuedFiles NoInterruption"}));
  probes_ = {"QUESIZE"};
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][0], "10240");
  EXPECT_EQ(HostNames('C', "APP"),
            (std::vector<std::string>{"M001.TXT", "M199.TXT", "M200.TXT", "M400.TXT", "M449.TXT"}));
  EXPECT_EQ(HostText('C', "APP/M449.TXT"), "member 449\r\n");
  EXPECT_FALSE(HostExists('C', "ISFYZQVO.TWJ"));
}

TEST_F(LargeDirectory, A200MemberDirectoryNeedsNoScratchDirectory) {
  Machine();
  Library(ManyMembers(200));
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "M199.TXT", "EndQueFiles", "Beep",
                 "GetQuedFiles"}));
  bool scratch = true;
  onBeep_ = [this, &scratch](Installer&) { scratch = HostExists('C', "ISFYZQVO.TWJ"); };
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  EXPECT_FALSE(scratch);
  EXPECT_EQ(HostText('C', "APP/M199.TXT"), "member 199\r\n");
}

// Three volumes on three disks in A:, each with DISK.ID; members cross the
// volume ends. A fourth disk belongs to another product.
class VolumeSet : public InstallRun {
 protected:
  void SetUp() override {
    TestDriveSpec a{'A', DriveKind::kFloppy};
    a.disks = 4;
    drives_ = {a, TestDriveSpec{'C'}};
    for (int i = 0; i < 6; ++i) {
      members_.push_back(Member{.name = "PART" + std::to_string(i) + ".DAT", .bytes = Noise(3000, 40 + i),
                                .implode = false});
    }
  }
  void Prepare(const std::string& keys, bool diskId = true, std::vector<std::string> labels = {"", "", ""}) {
    Machine(keys, drives_);
    LibraryHeader header = Header();
    header.diskIdMode = diskId ? 1 : 0;
    header.volumes = {VolumeEntry{"Disk 1", labels[0], 0, 0}, VolumeEntry{"Disk 2", labels[1], 0, 0},
                      VolumeEntry{"Disk 3", labels[2], 0, 0}};
    std::vector<MemberData> data;
    for (const Member& m : members_) data.push_back(ToMemberData(m));
    // Volume 1 holds the directory, the header and the start of the data.
    const std::uint64_t capacities[] = {6500, 7000, kNoCapacityLimit};
    BuiltLibrary built = BuildLibraryFiles(header, data, capacities);
    ASSERT_EQ(built.status, BuildStatus::kOk) << built.detail;
    ASSERT_EQ(built.files.size(), 3u);
    for (unsigned v = 1; v <= 3; ++v) {
      const std::filesystem::path disk = machine_->DrivePath('A', v - 1);
      test_support::WriteFile(disk / ("TEST.00" + std::to_string(v)), AsText(built.files[v - 1]));
      test_support::WriteFile(disk / "DISK.ID", MakeDiskIdText("Install Test", "1.0", "Disk " + std::to_string(v)));
    }
    const std::filesystem::path wrong = machine_->DrivePath('A', 3);
    test_support::WriteFile(wrong / (std::string("TEST.00") + (diskId ? "2" : "9")), AsText(built.files[1]));
    test_support::WriteFile(wrong / "DISK.ID", MakeDiskIdText("Another Product", "1.0", "Disk 2"));
    // Members whose data runs on from their first volume into the next.
    crossing_ = 0;
    const std::vector<VolumeEntry>& volumes = built.header.volumes;
    for (const MemberRecord& m : built.members) {
      const std::uint64_t end = volumes[m.volume - 1].dataStart + std::uint64_t{m.dataOffset} + m.packedSize;
      if (m.volume < volumes.size() && end > volumes[m.volume].dataStart) ++crossing_;
    }
    test_support::WriteFile(machine_->DrivePath('A', 0) / "SETUP.EXE",
                            testing::InstallerFile(testing::EnglishModule(),
                                                   Lines({"[InstallationDirectory] := C:\\APP", "QueAllFiles",
                                                          "GetQuedFiles NoInterruption", "Beep"})));
  }
  int RunFromA() {
    StartupOptions options;
    return RunInstaller(machine_->Get(), {"-DPA:\\SETUP.EXE"}, options);
  }
  void ExpectAllInstalled() {
    for (const Member& m : members_) EXPECT_EQ(HostText('C', "APP/" + m.name), m.bytes) << m.name;
  }

  std::vector<TestDriveSpec> drives_;
  std::vector<Member> members_;
  int crossing_ = 0;
};

TEST_F(VolumeSet, EachDiskIsAskedForOnceWhenTheRightOneIsThere) {
  Prepare("Enter Enter");
  EXPECT_EQ(crossing_, 2);  // one member crosses each volume end
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 1u) << Screens();
  EXPECT_EQ(Count("Please insert the Disk 3"), 1u);
  EXPECT_TRUE(Shown("Please insert the Disk 2\ndisk into drive A.\nPlease insert the Disk 3\ndisk into drive A."));
  EXPECT_EQ(Count("Please insert the Disk 1"), 0u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(VolumeSet, AWrongDiskIsAskedForAgain) {
  // The user puts the other product's disk in for disk 2, then leaves the
  // choice to the drive, which finds disk 2.
  Prepare("Insert:A:4 Enter Enter Enter");
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 2u) << Screens();
  EXPECT_EQ(Count("Please insert the Disk 3"), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(VolumeSet, ADiskPutInByHandIsTaken) {
  Prepare("Insert:A:2 Enter Insert:A:3 Enter");
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 1u) << Screens();
  EXPECT_EQ(Count("Please insert the Disk 3"), 1u);
}

TEST_F(VolumeSet, WithoutDiskIdTheVolumeFileMustBeOnTheDisk) {
  // The other product's disk carries a DISK.ID naming "Disk 2" but no
  // TEST.002: without disk identification only the volume file counts.
  Prepare("Insert:A:4 Enter Enter Enter", false);
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 2u) << Screens();
}

TEST_F(VolumeSet, EachDiskMustCarryItsVolumeLabel) {
  // Disk 4 has TEST.002 but the label of another product: without disk
  // identification only the label tells it from disk 2.
  drives_[0].diskLabels = {std::string("INSTALL1"), std::string("INSTALL2"), std::string("INSTALL3"),
                           std::string("OTHER2")};
  Prepare("Insert:A:4 Enter Enter Enter", false, {"INSTALL1", "INSTALL2", "INSTALL3"});
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 2u) << Screens();
  EXPECT_EQ(Count("Please insert the Disk 3"), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(VolumeSet, ALabelLongerThanEightCharactersPassesAsTheDiskShowsIt) {
  // Eleven-character labels read "PRODUCTD.SK2" on the disk: the comparison
  // takes both sides in that form.
  drives_[0].diskLabels = {std::string("PRODUCTDSK1"), std::string("PRODUCTDSK2"), std::string("PRODUCTDSK3"),
                           std::string("OTHERDISK2")};
  Prepare("Enter Enter", false, {"PRODUCTDSK1", "PRODUCTDSK2", "PRODUCTDSK3"});
  EXPECT_EQ(RunFromA(), 31) << machine_->Diagnostics();
  ExpectAllInstalled();
  EXPECT_EQ(Count("Please insert the Disk 2"), 1u) << Screens();
  EXPECT_EQ(Count("Please insert the Disk 3"), 1u);
}

class Extraction : public InstallRun {};

TEST_F(Extraction, DashXPutsTheMatchingMembersIntoTheCurrentDirectory) {
  Machine();
  Library({Member{.name = "README.TXT", .bytes = Prose(500, 'r')}, Member{.name = "MAIN.EXE", .bytes = Noise(900, 1)},
           Member{.name = "NOTES.TXT", .bytes = Prose(40, 'n'), .date = DosDate(1999, 1, 2), .time = DosTime(3, 4, 6)}});
  Product(Lines({"This script is not read in extraction mode"}));
  ASSERT_EQ(Files().MakeDirectory("C:\\WORK"), DosError::kNone);
  ASSERT_EQ(Files().ChangeDirectory("C:\\WORK"), DosError::kNone);
  selfExecutable_ = true;
  EXPECT_EQ(Run({"-X", "*.TXT"}), 31) << machine_->Diagnostics() << Screens();
  EXPECT_EQ(HostNames('C', "WORK"), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));
  EXPECT_EQ(HostText('C', "WORK/README.TXT"), Prose(500, 'r'));
  EXPECT_EQ(HostText('C', "WORK/NOTES.TXT"), Prose(40, 'n'));
  EXPECT_EQ(Stamp("C:\\WORK\\NOTES.TXT"), (DosDateTime{DosDate(1999, 1, 2), DosTime(3, 4, 6)}));
}

TEST_F(Extraction, DashXWithANamedLibraryAtTheRoot) {
  Machine();
  Put('C', "LIBS/OTHER.PVL", PvlLibrary({Member{.name = "ONE.DAT", .bytes = Noise(100, 7)},
                                         Member{.name = "TWO.DAT", .bytes = Noise(200, 8)}}));
  Product(Lines({"TestMode"}));
  selfExecutable_ = true;
  EXPECT_EQ(Run({"-x", "C:\\LIBS\\OTHER.PVL", "TWO.DAT"}), 31) << machine_->Diagnostics() << Screens();
  EXPECT_EQ(HostNames('C', ""), (std::vector<std::string>{"LIBS", "PRODUCT", "TWO.DAT"}));
  EXPECT_EQ(HostText('C', "TWO.DAT"), Noise(200, 8));
}

}  // namespace
}  // namespace qm::install_test
