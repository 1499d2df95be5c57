// What the survey prints: the -DG1 step lines and the -Q drive-map lines.
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Runs SurveyMachine with a callback that joins every piece of text into one string, which the
// tests compare with the exact expected output. The first setting switches on the step lines and
// the second the drive-map lines; with both, the map sits between the step that announces it and
// the next one. The helpers below build the long map text, so the tests share its line breaks and
// hexadecimal format.
std::string SurveyText(Machine& machine, SurveySettings settings) {
  MachineSurveyPort port(machine);
  std::string output;
  SurveyMachine(port, settings, [&output](std::string_view text) { output.append(text); });
  return output;
}

// Numbers are printed in hexadecimal without leading zeros, so error 0Fh appears as "f". The text
// starts with a newline and has none at its end.
std::string AbsentDrive(char letter) {
  return std::string("\n* Drive ") + letter + ":" + "\nRemote drive? INT: 21 Service: 4409 ax = f dx = 0 carry = 1";
}

// The -Q lines of a machine with C: alone.
std::string DiagnosticsOfDriveCAlone() {
  std::string expected = "\nFloppy drives present? INT: 11 ax = 4422";
  // AL = 2 is the current drive counted from A: = 0, hence C:.
  expected += "\nFirst Physical Drive? INT: 21 Service: 19 ax = 1902";
  expected += AbsentDrive('A') + AbsentDrive('B');
  expected += "\n* Drive C:\nRemote drive? INT: 21 Service: 4409 ax = 4409 dx = 40 carry = 0";
  expected += "\nRemoveable or fixed? ax = 1 carry = 0";
  for (char letter = 'D'; letter <= 'Z'; ++letter) expected += AbsentDrive(letter);
  expected += "\nDIGICARD is absent\n";
  return expected;
}

TEST(SurveyOutput, NothingWithoutSwitches) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_EQ(SurveyText(test.Get(), SurveySettings{}), "");
}

TEST(SurveyOutput, StartupTraceStepLines) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_EQ(SurveyText(test.Get(), SurveySettings{true, false}),
            "Determining CPU type\n"
            "Determining video adapter type\n"
            "Determining keyboard type\n"
            "Building map of system's disk drives\n"
            "Attempting to locate Microsoft Windows\n"
            "Checking for CD-ROM drives\n");
}

TEST(SurveyOutput, DiagnosticsPrintTheDriveMapLines) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_EQ(SurveyText(test.Get(), SurveySettings{false, true}), DiagnosticsOfDriveCAlone());
}

// A step line ends with a newline and the map text begins with one, so an empty line appears
// between them.
TEST(SurveyOutput, BothTogetherInTheirOrder) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_EQ(SurveyText(test.Get(), SurveySettings{true, true}),
            std::string("Determining CPU type\n"
                        "Determining video adapter type\n"
                        "Determining keyboard type\n"
                        "Building map of system's disk drives\n") +
                DiagnosticsOfDriveCAlone() +
                "Attempting to locate Microsoft Windows\n"
                "Checking for CD-ROM drives\n");
}

// Under DOS 3.0 no IOCTL lines appear; each drive number is selected in turn and the current drive
// read back.
TEST(SurveyOutput, OldDosLines) {
  TestMachineOptions options;
  options.config.facts.dos = DosVersionFacts{3, 0, 'C'};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  std::string expected = "\nFloppy drives present? INT: 11 ax = 4422";
  expected += "\nFirst Physical Drive? INT: 21 Service: 19 ax = 1902";
  // Only C: can be selected, so C: stays current all along.
  for (int drive = 0; drive < 26; ++drive) {
    // DX is hexadecimal, so Z: shows as 19. The text holds no newline, and all 26 entries run on
    // in one line.
    char line[80];
    std::snprintf(line, sizeof line, "Current drive? INT: 21 Service = 19 ax = 1902 dx = %x", drive);
    expected += line;
  }
  expected += "\nDIGICARD is absent\n";
  EXPECT_EQ(SurveyText(test.Get(), SurveySettings{false, true}), expected);
}

TEST(SurveyOutput, DnetCheckLines) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  test.Get().Facts().devices.dnet = true;
  // D: still exists, so it reaches the free-space test and fails there with the critical error
  // flag set. A: is named as a floppy without a test.
  test.Get().Files().SetDriveFailure('D', DosError::kDriveNotReady);
  std::string output = SurveyText(test.Get(), SurveySettings{false, true});
  const std::string loop = "\nDIGICARD is present\n\n*----- DIGICARD DETECTION LOOP -----*\n";
  // Only the text from the loop's heading to the end is compared; the map lines before it are
  // covered by the tests above.
  const std::size_t at = output.find(loop);
  ASSERT_NE(at, std::string::npos) << output;
  std::string expected = loop;
  expected += "\nDrive A is  FLOPPY";
  expected += "\nDrive B is  ABSENT";
  expected += "\nDrive C is   Freespace test = PASSED; Critical Error = 0";
  // A failed result starts on a new line, while a passed one stays on the drive's line.
  expected += "\nDrive D is \n  Freespace test = FAILED; Critical Error = 1";
  for (char letter = 'E'; letter <= 'Z'; ++letter) expected += std::string("\nDrive ") + letter + " is  ABSENT";
  EXPECT_EQ(output.substr(at), expected);
}

}  // namespace
}  // namespace qm
