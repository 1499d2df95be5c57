// Any answers the drive services may give end in a well-formed map: the
// current drive comes back, the critical-error mode is restored and the
// counts stay within the map.
#include <random>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

Registers RandomAnswer(std::mt19937& random) {
  static constexpr std::uint16_t kValues[] = {0x0000, 0x0001, 0x0002, 0x0005, 0x000F, 0x0300,
                                              0x4409, 0x1000, 0x6000, 0x8000, 0xC000, 0xFFFF};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kValues) - 1);
  return Answer(kValues[pick(random)], kValues[pick(random)], random() % 3 == 0);
}

TEST(DriveMapRandom, ArbitraryAnswersGiveAWellFormedMap) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 150; ++round) {
    TestMachineOptions options = MachineWith({{'C'}, {'D'}});
    options.config.currentDrive = round % 2 == 0 ? 'C' : 'D';
    options.config.facts.bios.floppyCount = static_cast<int>(random() % 5);
    options.config.facts.dos = random() % 4 == 0 ? DosVersionFacts{3, 0, 'C'} : DosVersionFacts{6, 22, 'C'};
    options.config.facts.devices.dnet = random() % 4 == 0;
    TestMachine test(std::move(options));
    ASSERT_TRUE(test.Ok()) << test.Error();
    ScriptedPort port(test.Get());
    for (int index = 0; index < kDriveLetterCount; ++index) {
      port.ioctl[{0x4409, index}] = RandomAnswer(random);
      port.ioctl[{0x4408, index}] = RandomAnswer(random);
      port.ioctl[{0x440E, index}] = RandomAnswer(random);
    }
    MachineProfile profile;
    ReadDosVersion(port, profile);
    DriveMap drives = BuildDriveMap(port, profile, SurveySettings{false, true}, [](std::string_view) {});
    EXPECT_EQ(test.Get().Files().CurrentDrive(), round % 2 == 0 ? 'C' : 'D') << "round " << round;
    EXPECT_LE(profile.remoteDriveCount, profile.presentDriveCount);
    EXPECT_LE(profile.presentDriveCount, kDriveLetterCount);
    EXPECT_EQ(profile.dnet, test.Get().Facts().devices.dnet);
    // The remap moves A:'s row and the D-Net check only removes drives.
    EXPECT_LE(drives.PresentCount(), profile.presentDriveCount);
    EXPECT_FALSE(port.CriticalErrorsQuiet());
  }
}

}  // namespace
}  // namespace qm
