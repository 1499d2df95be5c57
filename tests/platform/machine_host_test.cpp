/*
 * Checks how host options, a TOML machine profile and built-in defaults are merged into a machine
 * configuration, and how a machine is stood up from it. Each fixture test works in its own
 * temporary tree, which takes the place of the user's current directory and data folder. Tests of
 * the merge stop at BuildHostMachineConfig and inspect the drives. Those that need running
 * behaviour go on to StandUpHostMachine with a headless request and drive the machine through its
 * key script.
 */
#include "machine/host_machine.h"
#include "machine/tick_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qm {
namespace {

// Owns a temporary tree for each test. root_ holds the profiles and disk folders, and places_
// tells the code under test where the current directory and the default C: are.
class HostSetup : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmar-host-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so root_ can be set only after this
    // call. A fatal failure here keeps the test body from running.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    places_.currentDirectory = root_ / "product";
    // Left uncreated on purpose, so that tests can tell whether the builder made it.
    places_.driveC = root_ / "data" / "quillmar" / "drive_c";
    std::filesystem::create_directories(places_.currentDirectory);
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(root_, error);
  }
  // Creates a folder directly under root_, beside the current directory and not inside it. Profile
  // files are written to root_ too, so their relative paths can name these folders.
  std::filesystem::path Make(const std::string& name) {
    std::filesystem::create_directories(root_ / name);
    return root_ / name;
  }

  std::filesystem::path root_;
  HostPlaces places_;
};

// An unset and an empty XDG_DATA_HOME are treated alike: both fall back to .local/share under the
// home directory.
TEST(HostPlacesTest, DriveCFollowsXdgDataHome) {
  EXPECT_EQ(DefaultDriveCDirectory("/data", "/home/u"), std::filesystem::path("/data/quillmar/drive_c"));
  EXPECT_EQ(DefaultDriveCDirectory(nullptr, "/home/u"), std::filesystem::path("/home/u/.local/share/quillmar/drive_c"));
  EXPECT_EQ(DefaultDriveCDirectory("", "/home/u"), std::filesystem::path("/home/u/.local/share/quillmar/drive_c"));
  // A relative XDG_DATA_HOME is invalid and ignored.
  EXPECT_EQ(DefaultDriveCDirectory("rel/data", "/home/u"),
            std::filesystem::path("/home/u/.local/share/quillmar/drive_c"));
}

// With an empty request, A: is a floppy on the current directory and C: a fixed disk whose folder
// the builder creates. The machine starts on A:.
TEST_F(HostSetup, DefaultDrivesAreTheCurrentDirectoryAndACreatedDriveC) {
  HostConfigResult result = BuildHostMachineConfig(HostMachineRequest{}, places_);
  ASSERT_TRUE(result.config.has_value()) << result.error;
  const MachineConfig& config = *result.config;
  ASSERT_EQ(config.drives.size(), 2u);
  const HostDrive* a = FindDrive(config, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, DriveKind::kFloppy);
  EXPECT_EQ(a->media, (std::vector<std::filesystem::path>{places_.currentDirectory}));
  const HostDrive* c = FindDrive(config, 'C');
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, DriveKind::kFixed);
  EXPECT_EQ(c->media.at(0), places_.driveC);
  EXPECT_TRUE(std::filesystem::is_directory(places_.driveC));
  EXPECT_EQ(StartDrive(config), 'A');
}

// C: is named by both the profile and an option, so the option's folder must win, while the
// processor class and D: come from the profile alone. A: is in neither and keeps its default, with
// the extra disk added behind it.
TEST_F(HostSetup, HostOptionsWinOverTheProfileWhichWinsOverDefaults) {
  std::filesystem::path profileC = Make("profile_c");
  std::filesystem::path optionC = Make("option_c");
  Make("cd");
  std::filesystem::path disk2 = Make("disk2");
  std::filesystem::path profile = root_ / "machine.toml";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the builder reads it. The relative paths inside are resolved from the profile's own
  // folder.
  std::ofstream(profile) << "[cpu]\nclass = \"286\"\n[[drive]]\nletter = \"C\"\npath = \"profile_c\"\n"
                            "[[drive]]\nletter = \"D\"\npath = \"cd\"\nkind = \"cdrom\"\n";
  HostMachineRequest request;
  request.profile = profile;
  request.drives.push_back(HostDriveRequest{'C', optionC, std::nullopt, std::string("HARDDISK")});
  // Starting from root_/product, this leads to root_/option_c, the same folder that C: uses.
  request.drives.push_back(HostDriveRequest{'E', "../option_c", DriveKind::kRam, std::nullopt});
  request.media.push_back(HostMediumRequest{'A', disk2, std::nullopt});
  HostConfigResult result = BuildHostMachineConfig(request, places_);
  ASSERT_TRUE(result.config.has_value()) << result.error;
  const MachineConfig& config = *result.config;
  EXPECT_EQ(config.facts.cpu.processorClass, ProcessorClass::k80286);
  EXPECT_EQ(FindDrive(config, 'C')->media.at(0), optionC);
  EXPECT_EQ(FindDrive(config, 'C')->label, "HARDDISK");
  EXPECT_EQ(FindDrive(config, 'D')->kind, DriveKind::kCdRom);
  // Relative directories of host options are taken from the current directory.
  EXPECT_EQ(FindDrive(config, 'E')->media.at(0), optionC);
  EXPECT_EQ(FindDrive(config, 'E')->kind, DriveKind::kRam);
  EXPECT_EQ(FindDrive(config, 'A')->media,
            (std::vector<std::filesystem::path>{places_.currentDirectory, disk2}));
  // The default C: was not used, so it was not made.
  EXPECT_FALSE(std::filesystem::exists(places_.driveC));
}

// mediaLabels runs parallel to media, with an empty entry where a disk has no label of its own.
// The label given with the drive is kept apart in label and serves as the fallback, so the first
// disk's entry stays empty.
TEST_F(HostSetup, MediaLabelsFollowTheirDisks) {
  std::filesystem::path disk1 = Make("disk1");
  std::filesystem::path disk2 = Make("disk2");
  std::filesystem::path disk3 = Make("disk3");
  std::filesystem::path disk4 = Make("disk4");
  std::filesystem::path profile = root_ / "machine.toml";
  // The profile gives B: a labelled second disk; --media adds to it.
  std::ofstream(profile) << "[[drive]]\nletter = \"B\"\npath = \"disk1\"\n"
                            "media = [{ path = \"disk2\", label = \"PROFILE_2\" }]\n";
  HostMachineRequest request;
  request.profile = profile;
  request.drives.push_back(HostDriveRequest{'A', disk1, std::nullopt, std::string("FIRST")});
  request.media.push_back(HostMediumRequest{'A', disk2, std::nullopt});
  request.media.push_back(HostMediumRequest{'A', disk3, std::string("THIRD")});
  request.media.push_back(HostMediumRequest{'B', disk4, std::string("B_THREE")});
  HostConfigResult result = BuildHostMachineConfig(request, places_);
  ASSERT_TRUE(result.config.has_value()) << result.error;
  const HostDrive* a = FindDrive(*result.config, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->media, (std::vector<std::filesystem::path>{disk1, disk2, disk3}));
  EXPECT_EQ(a->label, "FIRST");
  EXPECT_EQ(a->mediaLabels, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "THIRD"}));
  const HostDrive* b = FindDrive(*result.config, 'B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->media, (std::vector<std::filesystem::path>{disk1, disk2, disk4}));
  EXPECT_EQ(b->mediaLabels, (std::vector<std::optional<std::string>>{std::nullopt, "PROFILE_2", "B_THREE"}));

  // On the machine, each disk shows its own label, else the drive's.
  request.headless = true;
  // Disk numbers count from 1. The disk words give no key themselves; they take effect when
  // ReadKey moves past them to the next Enter.
  request.keys = "Insert:A:3 Enter Insert:A:2 Enter";
  MachineResult made = StandUpHostMachine(request, places_);
  ASSERT_NE(made.machine, nullptr) << made.error;
  DosFileSystem& files = made.machine->Files();
  // No key has been read yet, so the first disk is still in the drive.
  EXPECT_EQ(*files.VolumeLabel('A'), std::optional<std::string>("FIRST"));
  EXPECT_EQ(made.machine->ReadKey(), key::kEnter);
  // The first read has put in disk 3, which carries its own label.
  EXPECT_EQ(*files.VolumeLabel('A'), std::optional<std::string>("THIRD"));
  EXPECT_EQ(made.machine->ReadKey(), key::kEnter);
  // Disk 2 has no label of its own and falls back to the drive's.
  EXPECT_EQ(*files.VolumeLabel('A'), std::optional<std::string>("FIRST"));
  made.machine->Finish(0);
}

// Each case breaks one thing, and the error has to contain the given fragment so that a user can
// tell which option to correct.
TEST_F(HostSetup, BadRequestsNameTheOption) {
  struct Case {
    HostMachineRequest request;
    const char* says;
  };
  std::vector<Case> cases;
  {
    HostMachineRequest r;
    r.drives.push_back(HostDriveRequest{'D', root_ / "missing", std::nullopt, std::nullopt});
    cases.push_back({r, "--drive D="});
  }
  {
    HostMachineRequest r;
    // root_ exists, so the refusal is about drive C: and not about the directory.
    r.media.push_back(HostMediumRequest{'C', root_, std::nullopt});
    cases.push_back({r, "--media C=" });
  }
  {
    HostMachineRequest r;
    // The directory is valid here as well; --media adds a disk to a drive but does not create one,
    // and the defaults have no B:.
    r.media.push_back(HostMediumRequest{'B', root_, std::nullopt});
    cases.push_back({r, "there is no drive B:"});
  }
  {
    HostMachineRequest r;
    r.media.push_back(HostMediumRequest{'A', root_ / "missing", std::nullopt});
    cases.push_back({r, "is not a directory"});
  }
  {
    HostMachineRequest r;
    r.profile = root_ / "none.toml";
    cases.push_back({r, "none.toml: cannot read the machine profile"});
  }
  for (const Case& c : cases) {
    HostConfigResult result = BuildHostMachineConfig(c.request, places_);
    EXPECT_FALSE(result.config.has_value());
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
  }
}

TEST_F(HostSetup, AProfileErrorNamesTheProfileLine) {
  std::filesystem::path profile = root_ / "bad.toml";
  std::ofstream(profile) << "[memory]\nems = 1\n";
  HostMachineRequest request;
  request.profile = profile;
  HostConfigResult result = BuildHostMachineConfig(request, places_);
  ASSERT_FALSE(result.config.has_value());
  EXPECT_EQ(result.error, profile.string() + ":2: [memory] ems: expected true or false");
}

// The scripted key comes back from ReadKey without a terminal, and the current drive is A:, as
// StartDrive gives for the default drives.
TEST_F(HostSetup, HeadlessMachineStandsUp) {
  HostMachineRequest request;
  request.headless = true;
  request.keys = "Esc";
  MachineResult made = StandUpHostMachine(request, places_);
  ASSERT_NE(made.machine, nullptr) << made.error;
  EXPECT_EQ(made.machine->Files().CurrentDrive(), 'A');
  EXPECT_EQ(made.machine->ReadKey(), key::kEsc);
  made.machine->Finish(0);
}

TEST_F(HostSetup, HeadlessClockStartsAtTheProfilesTimeOfDay) {
  std::filesystem::path profile = root_ / "clock.toml";
  std::ofstream(profile) << "[clock]\nstart = 1994-06-01T12:00:00\n";
  HostMachineRequest request;
  request.headless = true;
  request.profile = profile;
  MachineResult made = StandUpHostMachine(request, places_);
  ASSERT_NE(made.machine, nullptr) << made.error;
  // Noon is 43200 seconds into the day, and the tick counter has to start at the matching count
  // and not at zero.
  EXPECT_EQ(made.machine->Ticks(), TicksForSecondsOfDay(12 * 3600.0));
  // 18 ticks a second would make a full minute, but the PC timer runs at about 18.2, so the clock
  // stops short of 12:01.
  made.machine->WaitTicks(18 * 60);
  CalendarTime now = made.machine->Now();
  EXPECT_EQ(now.year, 1994);
  EXPECT_EQ(now.hour, 12);
  EXPECT_EQ(now.second, 59);  // 1080 ticks are 59.3 seconds
  made.machine->Finish(0);
}

// Disk words are checked when the machine is stood up, before any key is read. A: has two disks
// here, the current directory and disk2, so disk 2 is accepted and disk 3 is not. The column is
// that of the word itself: "Enter " takes six characters, so the second word starts at column 7.
TEST_F(HostSetup, KeyScriptDiskChangesAreCheckedAgainstTheDrives) {
  std::filesystem::path disk2 = Make("disk2");
  struct Case {
    const char* keys;
    const char* error;  // "" when the machine stands up
  } cases[] = {
      {"Insert:A:2 Enter", ""},
      {"Enter Insert:A:3", "--keys: word 2 Insert:A:3 (line 1, column 7) names disk 3, but drive A: has only 2 disks"},
      {"Eject:E", "--keys: word 1 Eject:E (line 1, column 1) names drive E:, which the machine does not have"},
  };
  for (const Case& c : cases) {
    HostMachineRequest request;
    request.headless = true;
    request.media.push_back(HostMediumRequest{'A', disk2, std::nullopt});
    request.keys = c.keys;
    MachineResult made = StandUpHostMachine(request, places_);
    // Comparing the error also covers the good case, where it has to be empty.
    EXPECT_EQ(made.error, c.error) << c.keys;
    if (made.machine) made.machine->Finish(0);
  }
}

// An unknown word makes the whole stand-up fail, although the word before it is valid. Only the
// presence of the bad word in the message is required, not its exact wording.
TEST_F(HostSetup, BadKeyScriptIsReported) {
  HostMachineRequest request;
  request.headless = true;
  request.keys = "Enter Bogus";
  MachineResult made = StandUpHostMachine(request, places_);
  EXPECT_EQ(made.machine, nullptr);
  EXPECT_NE(made.error.find("Bogus"), std::string::npos) << made.error;
}

}  // namespace
}  // namespace qm
