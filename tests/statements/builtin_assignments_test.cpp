/*
 * Runs assignments to the installer's built-in variables one statement at a time and checks what
 * they return and store. Run gives 0 for success or the statement's error code, and In() gives the
 * live state that the statement changed. Variables used on the right-hand side are added before
 * the statement runs. State carries over from one Run to the next within a test, so the order of
 * the statements matters where a test has several.
 */
#include <gtest/gtest.h>

#include <string>

#include "statements/builtin_assignments.h"
#include "statements_test_support.h"

namespace qm {
namespace {

using BuiltInAssignments = test::StatementsTest;

struct ExitCodeCase {
  const char* statement;
  int exitCode;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ExitCodes : public test::StatementsTest, public ::testing::WithParamInterface<ExitCodeCase> {};

TEST_P(ExitCodes, TakeTheLowEightBits) {
  AddNumber("[Number1]", 41);
  EXPECT_EQ(Run(GetParam().statement), 0) << GetParam().statement;
  EXPECT_EQ(In().run.exitCode, GetParam().exitCode) << GetParam().statement;
}

// The low eight bits are kept: 300 - 256 is 44, and -1 becomes 255. With [Number1] at 41,
// ([Number1] - 1) * 2 is 80. Text that is no calculation gives its leading number, or 0 if it has
// none, without an error.
INSTANTIATE_TEST_SUITE_P(Cases, ExitCodes,
                         ::testing::Values(ExitCodeCase{"[QUILLMARExitCode] := 300", 44},
                                           ExitCodeCase{"[QUILLMARExitCode] := 7", 7},
                                           ExitCodeCase{"[quillmarexitcode] := -1", 255},
                                           ExitCodeCase{"[QUILLMARExitCode] := [Number1]", 41},
                                           ExitCodeCase{"[QUILLMARExitCode] := [Number1] + 1", 42},
                                           ExitCodeCase{"[QUILLMARExitCode] := ([Number1] - 1) * 2", 80},
                                           ExitCodeCase{"[QUILLMARExitCode] := 12 apples", 12},
                                           ExitCodeCase{"[QUILLMARExitCode] := none", 0}));

struct CodeCase {
  const char* statement;
  int code;
};

class AssignmentCodes : public test::StatementsTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(AssignmentCodes, ReportTheStatementsCode) {
  EXPECT_EQ(Run(GetParam().statement), GetParam().code) << GetParam().statement;
}

// The code depends on the variable and on what is wrong. [InstallFromDirectory] gives 80 for a
// missing value but 77 for a wrong operator, while [InstallFromDrive] gives 80 for both.
// [InstallationDirectory] adds 87 for a path it refuses, such as one with a "*" or with no
// backslash after the colon. Errors of the arithmetic, 234 and 113, come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentCodes,
    ::testing::Values(CodeCase{"[AdditionalSpaceRequired] :=", 2}, CodeCase{"[AdditionalSpaceRequired] = 5", 2},
                      CodeCase{"[BootDrive] :=", 16}, CodeCase{"[BootDrive] := CD", 16},
                      CodeCase{"[BootDrive] := 1", 16}, CodeCase{"[BootDrive] :=C", 16},
                      CodeCase{"[COMMANDLINE2] :=", 198}, CodeCase{"[COMMANDLINE2] =: x", 198},
                      CodeCase{"[InstallationDirectory] :=", 77}, CodeCase{"[InstallationDirectory] x", 77},
                      CodeCase{"[InstallationDirectory] := C:\\BAD*NAME", 87},
                      CodeCase{"[InstallationDirectory] := C:GAMES", 87},
                      CodeCase{"[QUILLMARExitCode] :=", 78}, CodeCase{"[QUILLMARExitCode] 5", 78},
                      CodeCase{"[QUILLMARExitCode] := 5/0", 234}, CodeCase{"[QUILLMARExitCode] := 12345678901+1", 113},
                      CodeCase{"[InstallFromDirectory] :=", 80}, CodeCase{"[InstallFromDirectory] == C:\\", 77},
                      CodeCase{"[InstallFromDrive] :=", 80}, CodeCase{"[InstallFromDrive] := C:", 80},
                      CodeCase{"[InstallFromDrive] x", 80}, CodeCase{"[WindowsDirectory] :=", 223},
                      CodeCase{"[WindowsDirectory] x", 77}));

TEST_F(BuiltInAssignments, AFailedAssignmentChangesNothing) {
  In().run.exitCode = 9;
  Run("[QUILLMARExitCode] := 5/0");
  EXPECT_EQ(In().run.exitCode, 9);
  // Path and drive are both set beforehand, so a failed statement that had already stored one of
  // them would show.
  In().builtIns.installationDirectory = "C:\\OLD";
  In().builtIns.installationDrive = 'C';
  Run("[InstallationDirectory] := C:\\BAD*NAME");
  EXPECT_EQ(In().builtIns.installationDirectory, "C:\\OLD");
  EXPECT_EQ(In().builtIns.installationDrive, 'C');
}

TEST_F(BuiltInAssignments, CommandLineSlotsTakeTheirOwnDigit) {
  AddString("[String1]", "value");
  EXPECT_EQ(Run("[COMMANDLINE4] := x"), 0);
  // This must be a reference: the later statements write to the live slots, and a copy would keep
  // the old texts.
  auto& slots = In().commandLine.slots.slots;
  for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], i == 4 ? "x" : "") << i;
  // Names ignore case. Blanks and tabs at the ends are dropped, and a run of them between words
  // becomes one space.
  Run("[commandline0] :=   a   [String1]  \t b  ");
  EXPECT_EQ(slots[0], "a value b");
  Run("[COMMANDLINE9] := " + std::string(300, 'z'));
  EXPECT_EQ(slots[9], std::string(254, 'z'));
  // Positions count from 1 and both ends belong to the result: 2 to 4 of "value" is "alu".
  Run("[COMMANDLINE1] := SubStringOf \"[String1]\" from 2 to 4");
  EXPECT_EQ(slots[1], "alu");
}

TEST_F(BuiltInAssignments, CommandLineSlotsReplaceATextFileQueryByItsAnswer) {
  std::vector<std::string> asked;
  // The hook gets the value by reference. It returns true after putting the answer in its place,
  // or false to leave the text as it is. It is asked for both values below, so telling a query
  // from plain text is its task.
  In().values.runTextFileQuery = [&asked](std::string& value) {
    asked.push_back(value);
    if (value.rfind("Line ", 0) != 0) return false;
    value = "the answer";
    return true;
  };
  Run("[COMMANDLINE3] := Line 2 C:\\README.TXT");
  EXPECT_EQ(In().commandLine.slots.slots[3], "the answer");
  Run("[COMMANDLINE3] := plain text");
  EXPECT_EQ(In().commandLine.slots.slots[3], "plain text");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(BuiltInAssignments, DriveLettersAreUpperCased) {
  Run("[InstallFromDrive] := d");
  EXPECT_EQ(In().sources.installFromDrive, 'D');
  // Setting the drive also resets the directory to the root of that drive.
  EXPECT_EQ(In().sources.installFromDirectory, "D:\\");
  Run("[BootDrive] := e");
  EXPECT_EQ(In().survey.profile.bootDrive, 'E');
}

TEST_F(BuiltInAssignments, InstallFromDirectorySetsTheDrive) {
  Run("[InstallFromDirectory] := f:\\SOURCE\\DISK1\\");
  // The path keeps its case and its last backslash; only the separate drive letter is raised to
  // upper case.
  EXPECT_EQ(In().sources.installFromDirectory, "f:\\SOURCE\\DISK1\\");
  EXPECT_EQ(In().sources.installFromDrive, 'F');
  Run("[InstallFromDirectory] := C:\\" + std::string(100, 'A'));
  EXPECT_EQ(In().sources.installFromDirectory.size(), kBuiltInPathLimit);
}

struct DirectoryCase {
  const char* value;
  const char* stored;
  // The upper-case letter of the path, or 0 when it has none, as for \GAMES\APP or the empty path
  // that BlankString gives. Runs of backslashes are stored as one.
  char drive;
};

class InstallationDirectories : public test::StatementsTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(InstallationDirectories, AreCheckedAndStored) {
  EXPECT_EQ(Run(std::string("[InstallationDirectory] := ") + GetParam().value), 0) << GetParam().value;
  EXPECT_EQ(In().builtIns.installationDirectory, GetParam().stored);
  EXPECT_EQ(In().builtIns.installationDrive, GetParam().drive);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallationDirectories,
                         ::testing::Values(DirectoryCase{"C:\\GAMES", "C:\\GAMES", 'C'},
                                           DirectoryCase{"d:\\\\GAMES\\\\\\NEW", "d:\\GAMES\\NEW", 'D'},
                                           DirectoryCase{"E:\\", "E:\\", 'E'}, DirectoryCase{"BlankString", "", 0},
                                           DirectoryCase{"\\GAMES\\APP", "\\GAMES\\APP", 0}));

TEST(InstallationDirectoryValue, CutsAt79Characters) {
  // This makes 11 characters, and each round of the loop adds 9, so value ends at 101. The cut at
  // 79 falls inside a name, which shows that it does not move back to a backslash.
  std::string value = "C:\\" + std::string(8, 'A');
  while (value.size() < 100) value += "\\" + std::string(8, 'B');
  std::optional<std::string> stored = InstallationDirectoryValue(value);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, value.substr(0, 79));
}

TEST_F(BuiltInAssignments, AdditionalSpaceMovesANonZeroRequiredTotal) {
  Run("[AdditionalSpaceRequired] := 1000 bytes");
  EXPECT_EQ(In().builtIns.additionalSpaceRequired, 1000);
  EXPECT_EQ(In().builtIns.requiredSpace, 0);
  // From here the total is not zero, so each assignment takes the old addition out and puts the
  // new one in: 5000 - 1000 + 3000 is 7000, then 7000 - 3000 + 2048 is 6048. A total of 0 was left
  // alone above.
  In().builtIns.requiredSpace = 5000;
  Run("[AdditionalSpaceRequired] := 3000");
  EXPECT_EQ(In().builtIns.additionalSpaceRequired, 3000);
  EXPECT_EQ(In().builtIns.requiredSpace, 7000);
  Run("[AdditionalSpaceRequired] := 2*1024");
  EXPECT_EQ(In().builtIns.additionalSpaceRequired, 2048);
  EXPECT_EQ(In().builtIns.requiredSpace, 6048);
}

TEST_F(BuiltInAssignments, WindowsDirectoryIsExpandedAndCut) {
  AddString("[String1]", "WINDOWS");
  Run("[WindowsDirectory] := C:\\[String1]");
  EXPECT_EQ(In().survey.profile.windowsDirectory, "C:\\WINDOWS");
  // The value has 93 characters. A path that is too long is shortened to the limit, not refused.
  Run("[WindowsDirectory] := C:\\" + std::string(90, 'W'));
  EXPECT_EQ(In().survey.profile.windowsDirectory.size(), kBuiltInPathLimit);
}

}  // namespace
}  // namespace qm
