// The drive report in DORVE.TMI.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/drive_report.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Writes the drive report for a surveyed machine and compares the resulting host file byte for
// byte with text put together here. ReportMachine builds and surveys the machine, and Expected
// lists the lines for A: to Z: with the help of DriveLines. The file is read in binary, so CR LF
// and a lone LF stay distinct; a file that cannot be opened reads as empty text.
std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DriveLines(char letter, const char* driveClass, const char* type, const char* ram, int score) {
  char line[80];
  // This line ends in a lone LF while the others end in CR LF, and the comparison depends on that
  // difference.
  std::snprintf(line, sizeof line, "RAMtest>> Drive %c: %s; RetVal = %d\n", letter, ram, score);
  return std::string("Drive: ") + letter + " is " + driveClass + "\r\n     type: " + type + "\r\n" + line + "\r\n";
}

struct ReportMachine {
  ReportMachine() : test(Options()), port(test.Get()) {
    SurveyResults results = SurveyMachine(port, SurveySettings{}, nullptr);
    profile = results.profile;
    drives = results.drives;
  }
  static TestMachineOptions Options() {
    TestMachineOptions options = MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D', DriveKind::kRam, "VDISK"},
                                              {'E', DriveKind::kRemote}});
    options.config.facts.devices.netware = true;
    // Index 4 is E:, and FFh is the 255 in its rights line.
    options.config.facts.networkRights[4] = 0xFF;
    options.fileOptions.spaceSource = [](const std::filesystem::path&) {
      return std::optional<HostSpace>(HostSpace{200u << 20, 100u << 20});
    };
    return options;
  }
  std::string Expected(std::string_view text, int doserrno) const {
    std::string expected(text);
    // The date is the test machine's clock, which the tests hand over with Now(). The error number
    // is a parameter because it is whatever DOS error stood before the report was written.
    expected += "Wed Mar 15 09:00:00 1995\r\n  _doserrno: " + std::to_string(doserrno) + "\r\n";
    expected += DriveLines('A', "LOCAL", "FLOPPY_OR_REMOVABLE", "is not RAM", 0);
    expected += DriveLines('B', "LOCAL", "FLOPPY_OR_REMOVABLE", "is not RAM", 0);  // a remote drive: no fill-in
    expected += DriveLines('C', "LOCAL", "FIXED_DRIVE", "is not RAM", 1);
    expected += DriveLines('D', "LOCAL", "FIXED_DRIVE", "is RAM", 7);
    expected += DriveLines('E', "REMOTE", "FIXED_DRIVE", "is not RAM", 0) + "     rights: 255\r\n";
    for (char letter = 'F'; letter <= 'Z'; ++letter) expected += DriveLines(letter, "ABSENT", "UNKNOWN", "is not RAM", 0);
    return expected;
  }
  CalendarTime Now() { return test.Get().Now(); }

  // Must stay ahead of port, which is constructed from it.
  TestMachine test;
  MachineSurveyPort port;
  MachineProfile profile;
  DriveMap drives;
};

TEST(TimeText, TheCLibraryForm) {
  EXPECT_EQ(TimeText(CalendarTime{1995, 3, 15, 9, 0, 0, 0}), "Wed Mar 15 09:00:00 1995");
  // A one-digit day is padded with a blank, the clock fields with zeros. The weekday has to be
  // worked out from the date, as the value passed in holds none.
  EXPECT_EQ(TimeText(CalendarTime{2000, 1, 1, 23, 59, 7, 0}), "Sat Jan  1 23:59:07 2000");
  EXPECT_EQ(TimeText(CalendarTime{1996, 2, 29, 0, 0, 0, 0}), "Thu Feb 29 00:00:00 1996");
  EXPECT_EQ(TimeText(CalendarTime{2026, 12, 22, 11, 31, 41, 0}), "Tue Dec 22 11:31:41 2026");
}

TEST(DriveReport, CreatedInTheCurrentDirectoryThenAppended) {
  ReportMachine m;
  ASSERT_TRUE(m.test.Ok()) << m.test.Error();
  DosFileSystem& files = m.test.Get().Files();
  ASSERT_EQ(files.ChangeDirectory("C:\\"), DosError::kNone);
  // Taken after the directory change, as that call may alter it. The second report is expected to
  // show the same number, so the first one must not disturb it.
  const int doserrno = DosErrorCode(files.LastError());
  EXPECT_TRUE(WriteDriveReport(m.port, files, m.profile, m.drives, "Before scratch directory ", m.Now()));
  const std::filesystem::path file = m.test.DrivePath('C') / "DORVE.TMI";
  EXPECT_EQ(ReadHost(file), m.Expected("Before scratch directory ", doserrno));
  EXPECT_TRUE(WriteDriveReport(m.port, files, m.profile, m.drives, "After ", m.Now()));
  EXPECT_EQ(ReadHost(file), m.Expected("Before scratch directory ", doserrno) + m.Expected("After ", doserrno));
}

TEST(DriveReport, TheDosErrorBeforeIsWrittenAndKept) {
  ReportMachine m;
  ASSERT_TRUE(m.test.Ok()) << m.test.Error();
  DosFileSystem& files = m.test.Get().Files();
  ASSERT_FALSE(files.Open("C:\\NOWHERE\\X", DosAccess::kRead));
  const DosError before = files.LastError();
  ASSERT_EQ(before, DosError::kPathNotFound);
  EXPECT_TRUE(WriteDriveReport(m.port, files, m.profile, m.drives, "", m.Now()));
  // kPathNotFound is DOS error 3. The writer's own file calls must not replace it.
  EXPECT_EQ(ReadHost(m.test.DrivePath('C') / "DORVE.TMI"), m.Expected("", 3));
  EXPECT_EQ(files.LastError(), before);
}

TEST(DriveReport, AFileThatCannotBeOpenedIsLeftAlone) {
  ReportMachine m;
  ASSERT_TRUE(m.test.Ok()) << m.test.Error();
  DosFileSystem& files = m.test.Get().Files();
  ASSERT_TRUE(m.test.WriteHostFile('C', "DORVE.TMI", "old"));
  // Makes the open for writing fail. The writer then has to return false, leave the old text and
  // hold no handle.
  ASSERT_EQ(files.SetAttributes("C:\\DORVE.TMI", kDosAttrReadOnly), DosError::kNone);
  EXPECT_FALSE(WriteDriveReport(m.port, files, m.profile, m.drives, "text", m.Now()));
  EXPECT_EQ(ReadHost(m.test.DrivePath('C') / "DORVE.TMI"), "old");
  EXPECT_EQ(files.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace qm
