// ProbeBootDrive: INT 21h 3305h on DOS 4 to 9, COMSPEC otherwise.
#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/boot_drive_probe.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Sets up a machine with the given DOS facts and COMSPEC, and reads the version into the profile
// before probing. The 0 returned for a failed machine matches no expected letter.
char Probe(int major, int minor, char bootDrive, std::optional<std::string> comspec) {
  TestMachineOptions options;
  options.config.facts.dos = DosVersionFacts{major, minor, bootDrive};
  if (comspec) {
    options.config.environment.Set("COMSPEC", *comspec);
  } else {
    // Removed explicitly, so that the result does not depend on what the options start with.
    options.config.environment.Remove("COMSPEC");
  }
  TestMachine test(std::move(options));
  EXPECT_TRUE(test.Ok()) << test.Error();
  if (!test.Ok()) return 0;
  MachineSurveyPort port(test.Get());
  MachineProfile profile;
  ReadDosVersion(port, profile);
  ProbeBootDrive(port, profile);
  EXPECT_TRUE(profile.bootDriveInDoubt);  // only the boot-file question clears it
  return profile.bootDrive;
}

TEST(BootDrive, DosFourToNineAnswerTheBootDrive) {
  // The boot drive differs from COMSPEC's C, so the result shows which source was used; 4 and 9
  // are the ends of the range.
  EXPECT_EQ(Probe(6, 22, 'D', "C:\\COMMAND.COM"), 'D');
  EXPECT_EQ(Probe(4, 0, 'A', "C:\\COMMAND.COM"), 'A');
  EXPECT_EQ(Probe(9, 0, 'E', "C:\\COMMAND.COM"), 'E');
}

TEST(BootDrive, OtherVersionsTakeTheDriveOfComspec) {
  // A lower-case drive letter comes back in upper case.
  EXPECT_EQ(Probe(3, 30, 'D', "a:\\COMMAND.COM"), 'A');
  EXPECT_EQ(Probe(20, 0, 'D', "e:\\OS2\\MDOS\\COMMAND.COM"), 'E');
  EXPECT_EQ(Probe(2, 11, 'D', "B:\\COMMAND.COM"), 'B');
}

TEST(BootDrive, WithoutComspecDriveCIsAssumed) {
  EXPECT_EQ(Probe(3, 30, 'D', std::nullopt), kFallbackBootDrive);
  // A COMSPEC without a drive letter counts as none.
  EXPECT_EQ(Probe(3, 30, 'D', "\\COMMAND.COM"), kFallbackBootDrive);
}

}  // namespace
}  // namespace qm
