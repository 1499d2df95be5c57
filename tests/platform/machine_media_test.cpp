// Disks changed by hand: the key script's Insert and Eject words on a test
// machine, and the volume label each disk carries.
#include <gtest/gtest.h>

#include <fstream>

#include "base/run_end.h"
#include "machine/test_machine.h"

namespace qm {
namespace {

// A: holds three disks, each with a file naming it; C: is a hard disk.
TestMachineOptions ThreeDisks(std::string keys) {
  TestMachineOptions options;
  TestDriveSpec a{'A', DriveKind::kFloppy, std::string("SETUP")};
  a.disks = 3;
  a.diskLabels = {std::string("disk_1"), std::nullopt, std::string("PRODUCT DISK3")};
  options.drives = {a, TestDriveSpec{'C'}};
  options.keys = std::move(keys);
  return options;
}

void MarkDisks(const TestMachine& test) {
  for (std::size_t disk = 0; disk < 3; ++disk) {
    std::filesystem::path marker = test.DrivePath('A', disk) / ("DISK" + std::to_string(disk + 1) + ".ID");
    std::ofstream(marker) << "x";
  }
}

// Which disk the file services see in A:, by its marker file; 0 when none.
int DiskSeen(Machine& machine) {
  for (int disk = 1; disk <= 3; ++disk) {
    if (machine.Files().GetAttributes("A:\\DISK" + std::to_string(disk) + ".ID")) return disk;
  }
  return 0;
}

TEST(MachineMedia, KeyScriptWordsChangeTheDiskBeforeTheFollowingKey) {
  TestMachine test(ThreeDisks("Enter Insert:A:3 Enter Eject:A y Insert:b:2 Esc"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MarkDisks(test);
  Machine& machine = test.Get();
  // Each step: the key read, then the disk the drive holds (0: none).
  struct Step {
    std::uint16_t key;
    int disk;
  } steps[] = {{key::kEnter, 1}, {key::kEnter, 3}, {'y', 0}, {key::kEsc, 2}};
  int previous = 1;
  for (const Step& step : steps) {
    EXPECT_EQ(DiskSeen(machine), previous);  // nothing changes until the next key is read
    const DosError lastError = machine.Files().LastError();
    EXPECT_EQ(machine.ReadKey(), step.key);
    const HostDrive* a = machine.Files().Drive('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->currentMedium, step.disk == 0 ? std::nullopt : std::optional<std::size_t>(step.disk - 1));
    EXPECT_EQ(machine.Files().LastError(), lastError);  // a change by hand is no DOS call
    EXPECT_EQ(DiskSeen(machine), step.disk);
    previous = step.disk;
  }
  EXPECT_EQ(test.Diagnostics(), "");
}

TEST(MachineMedia, PuttingTheSameDiskBackStillCountsAsAChange) {
  TestMachine test(ThreeDisks("Insert:A:1 Enter Eject:A Insert:A:1 Enter"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  const HostDrive* a = machine.Files().Drive('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mediumChanges, 0u);
  machine.ReadKey();
  EXPECT_EQ(a->currentMedium, 0u);
  EXPECT_EQ(a->mediumChanges, 1u);
  machine.ReadKey();
  EXPECT_EQ(a->currentMedium, 0u);
  EXPECT_EQ(a->mediumChanges, 3u);
  ASSERT_EQ(machine.Files().EjectMedium('A'), DosError::kNone);  // the file services count the same way
  EXPECT_EQ(a->mediumChanges, 4u);
}

TEST(MachineMedia, WordsTheDrivesCannotCarryOutStopTheMachineBeforeItRuns) {
  struct Case {
    const char* keys;
    const char* error;
  } cases[] = {
      {"Enter Insert:A:4", "key script: word 2 Insert:A:4 (line 1, column 7) names disk 4, but drive A: has only 3 disks"},
      {"Eject:D", "key script: word 1 Eject:D (line 1, column 1) names drive D:, which the machine does not have"},
      {"Insert:C:2", "key script: word 1 Insert:C:2 (line 1, column 1) names disk 2, but drive C: has only 1 disk"},
      {"Insert:A:", "key script: word 1 Insert:A: (line 1, column 1) needs a disk number after the drive letter "
                    "(write Insert:A:2)"},
  };
  for (const Case& c : cases) {
    TestMachine test(ThreeDisks(c.keys));
    EXPECT_FALSE(test.Ok()) << c.keys;
    EXPECT_EQ(test.Error(), c.error);
  }
}

TEST(MachineMedia, ADriveGoneAtRunTimeEndsTheRunWithAMessage) {
  TestMachine test(ThreeDisks("Enter Insert:A:2 Enter"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  EXPECT_EQ(machine.ReadKey(), key::kEnter);
  machine.Files().RemoveDrive('A');
  try {
    machine.ReadKey();
    FAIL() << "expected the run to end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_EQ(test.Diagnostics(),
            "quillmar: key script: word 2 Insert:A:2 (line 1, column 7) names drive A:, which the machine does not "
            "have\n");
}

TEST(MachineMedia, EachDiskShowsItsOwnLabelElseTheDrives) {
  TestMachine test(ThreeDisks("Insert:A:3 Enter"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  DosFileSystem& files = test.Get().Files();
  struct Case {
    std::size_t disk;
    const char* label;     // as VolumeLabel answers it
    const char* findName;  // as find-first shows it
  } cases[] = {{0, "DISK_1", "DISK_1"}, {1, "SETUP", "SETUP"}, {2, "PRODUCT DIS", "PRODUCT .DIS"}};
  for (const Case& c : cases) {
    ASSERT_EQ(files.InsertMedium('A', c.disk), DosError::kNone);
    for (char letter : {'A', 'B'}) {  // B: is A:'s second letter and shows the same disk
      DosResult<std::optional<std::string>> label = files.VolumeLabel(letter);
      ASSERT_TRUE(label) << c.disk;
      EXPECT_EQ(*label, std::optional<std::string>(c.label)) << "disk " << c.disk + 1 << " in " << letter;
    }
    FindData data;
    ASSERT_EQ(files.FindFirst("A:\\*.*", kDosAttrVolume, data), DosError::kNone) << c.disk;
    EXPECT_EQ(data.entry.name, c.findName);
  }
  // The key script's disk change brings its label along.
  ASSERT_EQ(files.InsertMedium('A', 0), DosError::kNone);
  EXPECT_EQ(test.Get().ReadKey(), key::kEnter);
  EXPECT_EQ(*files.VolumeLabel('A'), std::optional<std::string>("PRODUCT DIS"));
  // Without a disk there is no label to read.
  ASSERT_EQ(files.EjectMedium('A'), DosError::kNone);
  EXPECT_EQ(files.VolumeLabel('A').Error(), DosError::kDriveNotReady);
}

TEST(MachineMedia, DisksWithoutLabelsOnADriveWithoutOneHaveNone) {
  TestMachineOptions options;
  TestDriveSpec a{'A', DriveKind::kFloppy};
  a.disks = 2;
  a.diskLabels = {std::nullopt, std::string("SECOND")};
  options.drives = {a};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  DosFileSystem& files = test.Get().Files();
  EXPECT_EQ(*files.VolumeLabel('A'), std::nullopt);
  FindData data;
  EXPECT_EQ(files.FindFirst("A:\\*.*", kDosAttrVolume, data), DosError::kNoMoreFiles);
  ASSERT_EQ(files.InsertMedium('A', 1), DosError::kNone);
  EXPECT_EQ(*files.VolumeLabel('A'), std::optional<std::string>("SECOND"));
}

}  // namespace
}  // namespace qm
