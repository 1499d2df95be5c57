/*
 * Checks the text that each system word or bracketed name gives, from the bare version formatters
 * up to whole expansions and conditions. A test puts values into the installer of a Rig, expands a
 * text and compares the result, where nullopt means that an error was reported. The error code has
 * to be read before the next Expand, which clears it. Facts of the machine must be in the options
 * before the Rig is built, because its constructor makes the survey; run state can be changed at
 * any time before an Expand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/conditions.h"
#include "run/system_values.h"
#include "sysvalues_test_support.h"
#include "values/drive_queries.h"

namespace qm::testing {
namespace {

struct VersionCase {
  int major;
  int minor;
  const char* text;
};

TEST(FormatDosVersion, PointAfterTheMajorVersion) {
  // The minor version fills two digits, so 5 and 0 give "5.00", while a major version of two
  // digits keeps both, as in "20.00".
  const VersionCase cases[] = {{3, 30, "3.30"}, {5, 0, "5.00"}, {6, 20, "6.20"}, {20, 0, "20.00"}, {10, 10, "10.10"},
                               {2, 10, "2.10"}};
  for (const VersionCase& c : cases) EXPECT_EQ(FormatDosVersion(c.major, c.minor), c.text) << c.major << "." << c.minor;
}

TEST(FormatEmsVersion, PointAfterTheFirstDigitUnlessZero) {
  // The number is the version times one hundred: 400 gives "4.00". Zero stands for no version and
  // stays a single digit.
  EXPECT_EQ(FormatEmsVersion(400), "4.00");
  EXPECT_EQ(FormatEmsVersion(320), "3.20");
  EXPECT_EQ(FormatEmsVersion(0), "0");
}

struct DosCase {
  int major;
  int minor;
  const char* shown;
};

class DosVersionWord : public ::testing::TestWithParam<DosCase> {};

TEST_P(DosVersionWord, ShowsTheSurveyedVersion) {
  TestMachineOptions options = SysValuesMachine();
  // These facts have to be set before the Rig is constructed, since the survey reads them there.
  options.config.facts.dos.major = GetParam().major;
  options.config.facts.dos.minor = GetParam().minor;
  Rig rig(std::move(options));
  ASSERT_TRUE(rig.Ok());
  EXPECT_EQ(rig.Expand("DOS DOSVERSION"), std::string("DOS ") + GetParam().shown);
  EXPECT_EQ(rig.Expand("osversion"), GetParam().shown);
}

// The words show only the tens of the minor version: 22 becomes "6.20" and 31 becomes "3.30".
INSTANTIATE_TEST_SUITE_P(Versions, DosVersionWord,
                         ::testing::Values(DosCase{6, 22, "6.20"}, DosCase{3, 31, "3.30"}, DosCase{20, 0, "20.00"},
                                           DosCase{5, 0, "5.00"}));

TEST(SystemWords, EmsVersionWithAndWithoutEms) {
  Rig without;
  ASSERT_TRUE(without.Ok());
  EXPECT_EQ(without.Expand("EMSVERSION"), "0");
  TestMachineOptions options = SysValuesMachine();
  options.config.facts.memory.ems = true;
  options.config.facts.memory.emsTotalPages = 64;
  options.config.facts.memory.emsFreePages = 48;
  Rig with(std::move(options));
  ASSERT_TRUE(with.Ok());
  EXPECT_EQ(with.Expand("EMSVERSION"), "4.00");
  // A slash is enough between two words; names are found without blanks around them.
  EXPECT_EQ(with.Expand("EXPANDEDMEMORYPAGESACTIVE/EXPANDEDMEMORYPAGESAVAILABLE"), "64/48");
}

class SystemWordsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, which would otherwise use an installer
  // that does not exist.
  void SetUp() override { ASSERT_TRUE(rig.Ok()); }
  Installer& installer() { return rig.installer(); }
  // A reference into the rig's own installer, so a value written through it is seen by the next
  // Expand.
  RunState& state() { return installer().systemValues.runState; }
  Rig rig;
};

TEST_F(SystemWordsTest, CommandLineParameterWithFindsTheFirstSlotHoldingTheWord) {
  installer().commandLine.slots.Fill("C:\\SETUP\\INSTALL.EXE", {"A:", "/DIR=X", "/dx"});
  // The argument matches as a part of a slot and in either case. "/D" occurs in both "/DIR=X" and
  // "/dx", and the lower slot wins; "/dX" fits only the last. The slot is shown in its own
  // spelling, quotes around the argument are dropped, and the blank that ends the argument stays
  // in the text.
  EXPECT_EQ(rig.Expand("COMMANDLINEPARAMETERWITH /D"), "/DIR=X");
  EXPECT_EQ(rig.Expand("[COMMANDLINEPARAMETERWITH \"/dX\" ]"), "[/dx ]");
  EXPECT_EQ(rig.Expand("<COMMANDLINEPARAMETERWITH /Q >"), "< >");
  EXPECT_EQ(rig.Expand("<COMMANDLINEPARAMETERWITH /Q>"), "<");  // the word runs to the next blank
  EXPECT_EQ(rig.Expand("X COMMANDLINEPARAMETERWITH a: Y"), "X A: Y");
}

TEST_F(SystemWordsTest, CommandLineJoinsTheSlotsUpToTheFirstEmptyOne) {
  installer().commandLine.slots.Fill("C:\\SETUP\\INSTALL.EXE", {"ONE", "TWO"});
  EXPECT_EQ(rig.Expand("COMMANDLINE"), "C:\\SETUP\\INSTALL.EXE ONE TWO");
  // Slot 0 holds the program, so the two arguments fill slots 1 and 2 and slot 3 stays empty.
  installer().commandLine.slots.slots[4] = "FOUR";  // after the empty slot 3: not shown
  EXPECT_EQ(rig.Expand("COMMANDLINE"), "C:\\SETUP\\INSTALL.EXE ONE TWO");
}

TEST_F(SystemWordsTest, FreeSpaceOnDriveConsumesItsLetter) {
  // The expected figure comes from the same query that serves the installer, so the test does not
  // depend on how the disk is laid out. It must not be zero, or it could not be told from the
  // answer for a missing drive.
  const std::uint64_t free = FreeSpaceOnDrive(installer().surveyPort, installer().survey.profile, 'A');
  ASSERT_GT(free, 0u);
  // The drive letter may be in lower case. It goes together with the blank before it, while the
  // blank after it remains.
  EXPECT_EQ(rig.Expand("Free: FREESPACEONDRIVE a bytes"), "Free: " + std::to_string(free) + " bytes");
  EXPECT_EQ(rig.Expand("TOTALSPACEONDRIVE A"), "1457664");
  EXPECT_EQ(rig.Expand("FREESPACEONDRIVE Q"), "0");  // no such drive
}

TEST_F(SystemWordsTest, DriveWordsWithoutALetterReportError5) {
  // The four texts cover an argument that is absent, a digit, a punctuation mark and nothing but
  // blanks.
  for (const char* text : {"FREESPACEONDRIVE", "FREESPACEONDRIVE 3", "TOTALSPACEONDRIVE :", "VOLUMELABELOF  "}) {
    EXPECT_EQ(rig.Expand(text), std::nullopt) << text;
    EXPECT_EQ(rig.ReportedCode(), 5) << text;
  }
}

TEST_F(SystemWordsTest, TheFirstNameOfTheTableWinsWhereOneHoldsAnother) {
  // Two different values show which of the error code and the exit code a word has picked up.
  state().programs.errorCode = -3;
  state().programs.exitCode = 7;
  EXPECT_EQ(rig.Expand("DOSERRORCODE"), "-3");  // not "D" followed by OSERRORCODE
  EXPECT_EQ(rig.Expand("OSERRORCODE"), "-3");
  EXPECT_EQ(rig.Expand("DOSEXITCODE OSEXITCODE"), "7 7");
  EXPECT_EQ(rig.Expand("XDOSVERSIONY"), "X6.20Y");  // inside a longer word too
  installer().commandLine.slots.Fill("C:\\INSTALL.EXE", {"/X"});
  EXPECT_EQ(rig.Expand("COMMANDLINEPARAMETERWITH /X"), "/X");
}

TEST_F(SystemWordsTest, EverySweepReplacesUntilNoNameIsLeft) {
  // The button's text is itself a system word. ACTIVEBUTTON first turns into YESWORD, which is
  // then replaced in its turn by "Yes", so substituted text is expanded as well.
  state().dialog.activeButton = "YESWORD";
  EXPECT_EQ(rig.Expand("ACTIVEBUTTON NOWORD"), "Yes No");
}

TEST_F(SystemWordsTest, EnvironmentStringFor) {
  // The variable's name is found in either case. An unknown name gives an empty text without an
  // error, but a missing name, or a colon in place of the blank, reports 51.
  EXPECT_EQ(rig.Expand("ENVIRONMENTSTRINGFOR comspec"), "C:\\COMMAND.COM");
  EXPECT_EQ(rig.Expand("<ENVIRONMENTSTRINGFOR NOSUCHNAME >"), "< >");
  EXPECT_EQ(rig.Expand("ENVIRONMENTSTRINGFOR"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 51);
  EXPECT_EQ(rig.Expand("ENVIRONMENTSTRINGFOR:PATH"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 51);
}

TEST_F(SystemWordsTest, CompletionStatusNamesTheStatus) {
  EXPECT_EQ(rig.Expand("COMPLETIONSTATUS"), "dontcare");
  installer().run.completionStatus = CompletionStatus::kUnfinished;
  EXPECT_EQ(rig.Expand("COMPLETIONSTATUS"), "unfinished");
  installer().run.completionStatus = CompletionStatus::kFinished;
  EXPECT_EQ(rig.Expand("COMPLETIONSTATUS"), "finished");
}

TEST_F(SystemWordsTest, CatalogWords) {
  const MessageCatalog& catalog = installer().catalog;
  // In the catalog each word is followed by its character, so the messages are wanted in the order
  // 1, 3, 2, 4.
  EXPECT_EQ(rig.Expand("YESWORD/NOWORD/YESCHARACTER/NOCHARACTER"),
            catalog.GetMessage(1) + "/" + catalog.GetMessage(3) + "/" + catalog.GetMessage(2) + "/" +
                catalog.GetMessage(4));
}

TEST_F(SystemWordsTest, MachineFactsComeFromTheMachineQueries) {
  EXPECT_EQ(rig.Expand("MAINMEMORY"), "640");
  EXPECT_EQ(rig.Expand("EXTENDEDMEMORYAVAILABLE EXTENDEDMEMORYPRESENT"), "7168 7168");
  EXPECT_EQ(rig.Expand("XMSMEMORYAVAILABLE"), "7104");
  // Free memory is counted in paragraphs of 16 bytes: 0x7000 paragraphs are 458752 bytes.
  EXPECT_EQ(rig.Expand("FREERUNMEMORY"), std::to_string(0x7000 * 16));
  EXPECT_EQ(rig.Expand("COUNTRYCODE"), "1");
}

// The year field counts from 1900, so the test machine's 2026 appears as 126.
TEST_F(SystemWordsTest, SystemDateAndTimeUsePrintfsOwnFields) {
  // Precision 0 switches the zero flag off: single digits are padded with blanks.
  EXPECT_EQ(rig.Expand("SYSTEMDATE"), " 3/ 7/126");
  EXPECT_EQ(rig.Expand("SYSTEMTIME"), " 9: 5: 4");
}

TEST_F(SystemWordsTest, CurrentDirectoryEndsWithOneBackslash) {
  DosFileSystem& files = installer().machine.Files();
  files.SelectDrive('C');
  // The root already ends with a backslash and gets no second one; "C:\TOOLS" below needs one
  // added.
  EXPECT_EQ(rig.Expand("CURRENTDIRECTORY"), "C:\\");
  ASSERT_EQ(files.MakeDirectory("C:\\TOOLS"), DosError::kNone);
  ASSERT_EQ(files.ChangeDirectory("C:\\TOOLS"), DosError::kNone);
  EXPECT_EQ(rig.Expand("CURRENTDIRECTORY"), "C:\\TOOLS\\");
}

TEST_F(SystemWordsTest, SizeOfFile) {
  ASSERT_TRUE(rig.test().WriteHostFile('C', "README.TXT", "hello"));
  // After the compiler has read the escapes, two backslashes remain in the path, and the file is
  // still found. The size 5 is the length of "hello".
  EXPECT_EQ(rig.Expand("SIZEOFFILE C:\\\\README.TXT bytes"), "5 bytes");
  // A missing file counts as size zero and is not an error.
  EXPECT_EQ(rig.Expand("SIZEOFFILE C:\\MISSING.TXT"), "0");
}

TEST_F(SystemWordsTest, VolumeLabelWithoutItsDot) {
  TestMachineOptions options = SysValuesMachine();
  // The label has eleven characters, which DOS reports as a file name, "PRODUCTD.ISK"; the word
  // has to give it without that dot.
  options.drives.push_back(TestDriveSpec{'D', DriveKind::kFixed, std::string("PRODUCTDISK")});
  Rig labelled(std::move(options));
  ASSERT_TRUE(labelled.Ok());
  EXPECT_EQ(labelled.Expand("[VOLUMELABELOF d]"), "[PRODUCTDISK]");
}

TEST_F(SystemWordsTest, UnreadableVolumeLabelAsksToContinueAndGivesNothing) {
  TestMachineOptions options = SysValuesMachine();
  // The single key answers the question about continuing. Drive C has no label here, so the word
  // then leaves an empty text.
  options.keys = "Y";
  Rig rigY(std::move(options));
  ASSERT_TRUE(rigY.Ok());
  EXPECT_EQ(rigY.Expand("<VOLUMELABELOF C>"), "<>");
  EXPECT_NE(rigY.test().ConsoleText().find("Cannot read the volume label of drive C"), std::string::npos);
}

TEST_F(SystemWordsTest, LaterOwnersStateStartsWithItsInitialValue) {
  EXPECT_EQ(rig.Expand("AUTOEXECNAME CONFIGNAME STARTUPNAME"), "C:\\AUTOEXEC.BAT C:\\CONFIG.SYS C:\\STARTUP.CMD");
  EXPECT_EQ(rig.Expand("<ACTIVEBUTTON><CHOICETEXT>QUESIZE"), "<><>0");
  EXPECT_EQ(rig.Expand("<INSTALLATIONDRIVE>"), "<>");
  // The values change after the first expansions, which shows that the words read the state each
  // time and keep no earlier result.
  state().queue.queueSize = 123456;
  state().bootFiles.autoexecName = "D:\\AUTOEXEC.BAT";
  installer().builtIns.installationDrive = 'D';
  EXPECT_EQ(rig.Expand("QUESIZE AUTOEXECNAME INSTALLATIONDRIVE"), "123456 D:\\AUTOEXEC.BAT D");
}

TEST_F(SystemWordsTest, ComputationsOfLaterOwnersAreReportedUntilTheyArrive) {
  // With the hooks emptied there is nothing to call for these words, and each reports 134, with or
  // without an argument.
  state().hooks = RunStateHooks{};  // a build without those owners
  for (const char* text : {"REQUIREDSPACEFORINSTALL", "DELTAINSTALLSIZE", "SIZEOFGROUP 3", "TEMPDIRECTORY 1000",
                           "BACKUPNAMEFOR C:\\AUTOEXEC.BAT"}) {
    EXPECT_EQ(rig.Expand(text), std::nullopt) << text;
    EXPECT_EQ(rig.ReportedCode(), 134) << text;
  }
  // One measurement serves two words: the first figure is the space required, the second the
  // change in size, which may be negative.
  state().hooks.measureQueue = [] { return RunStateHooks::Measure{40960, -2048}; };
  state().hooks.sizeOfGroup = [](int group) { return std::optional<std::int64_t>(group * 1000); };
  // The "?" would reveal a wrongly read number. In "1000\X" the digits end at the backslash, so
  // the hook has to receive exactly 1000.
  state().hooks.provideScratchDirectory = [](std::uint32_t bytes) {
    return std::optional<std::string>(bytes == 1000 ? "C:\\ISFYZQVO.TWJ" : "?");
  };
  state().hooks.backupNameFor = [](std::string_view path) { return std::optional<std::string>(std::string(path) + "!"); };
  EXPECT_EQ(rig.Expand("REQUIREDSPACEFORINSTALL DELTAINSTALLSIZE"), "40960 -2048");
  EXPECT_EQ(rig.Expand("SIZEOFGROUP 3 bytes"), "3000 bytes");
  EXPECT_EQ(rig.Expand("TEMPDIRECTORY 1000\\X"), "C:\\ISFYZQVO.TWJ\\X");
  // The blanks before the path are skipped and the path ends at the next blank. Each later run of
  // blanks comes out as a single one.
  EXPECT_EQ(rig.Expand("BACKUPNAMEFOR   C:\\A.BAT   and  more"), "C:\\A.BAT! and more");
}

TEST_F(SystemWordsTest, InstallerDirectory) {
  installer().run.installerDirectory = "A:\\SETUP\\";
  // The file name follows the word directly, because the directory brings its own closing
  // backslash.
  EXPECT_EQ(rig.Expand("QUILLMARDIRECTORYSETUP.INF"), "A:\\SETUP\\SETUP.INF");
}

TEST_F(SystemWordsTest, ConditionsCompareSystemWords) {
  EXPECT_TRUE(EvaluateCondition(installer(), "DOSVERSION = 6.20"));
  EXPECT_TRUE(EvaluateCondition(installer(), "TOTALSPACEONDRIVE A = 1457664 .AND. MAINMEMORY >= 512"));
  EXPECT_FALSE(EvaluateCondition(installer(), "FREESPACEONDRIVE A > 1457664"));
  // No Expand has cleared the code in between, so this covers all three conditions: a false
  // comparison is not an error.
  EXPECT_EQ(rig.ReportedCode(), 0);
}

TEST_F(SystemWordsTest, ScriptErrorCodeIsSigned) {
  // A negative code must keep its sign; read as unsigned it would show as a large positive number.
  installer().run.scriptErrorCode = -1;
  EXPECT_EQ(rig.Expand("SCRIPTERRORCODE"), "-1");
}

TEST_F(SystemWordsTest, BracketedNames) {
  installer().builtIns.installationDirectory = "C:\\APP";
  installer().builtIns.additionalSpaceRequired = 4096;
  // The program is slot 0, so "third" lands in slot 3. The names below are also written in other
  // cases, since case does not matter for them.
  installer().commandLine.slots.Fill("C:\\INSTALL.EXE", {"a", "b", "third"});
  installer().run.exitCode = 42;
  installer().survey.profile.bootDrive = 'D';
  installer().survey.profile.windowsDirectory = "C:\\WINDOWS\\";
  installer().sources.installFromDirectory = "A:\\";
  installer().sources.installFromDrive = 'A';
  EXPECT_EQ(rig.Expand("[InstallationDirectory]|[additionalspacerequired]"), "C:\\APP|4096");
  EXPECT_EQ(rig.Expand("[COMMANDLINE3][commandline0]"), "thirdC:\\INSTALL.EXE");
  EXPECT_EQ(rig.Expand("[QUILLMARExitCode] [BootDrive] [WindowsDirectory]"), "42 D C:\\WINDOWS\\");
  EXPECT_EQ(rig.Expand("[InstallFromDrive] [InstallFromDirectory]"), "A A:\\");
}

TEST_F(SystemWordsTest, OtherBracketedTextsAndTheNamesThatStayAreLeftAlone) {
  // Unknown bracketed names and these bare words pass through unchanged, and none of them counts
  // as an error.
  const std::string kept = "[NoSuchName] ESCAPED COMMSTATUS [ProductName] TEXTLINECOUNT [WorkingDirectory]";
  EXPECT_EQ(rig.Expand(kept), kept);
  EXPECT_EQ(rig.ReportedCode(), 0);
  // Not a bracketed slot name, but the bare word COMMANDLINE is found inside it.
  installer().commandLine.slots.Fill("C:\\I.EXE", {});
  // "12" is not read as slot 1 followed by a 2. The brackets and the characters after the bare
  // word stay as they are.
  EXPECT_EQ(rig.Expand("[COMMANDLINEX] [COMMANDLINE12]"), "[C:\\I.EXEX] [C:\\I.EXE12]");
}

TEST_F(SystemWordsTest, ASubstitutionBeyond499CharactersReports199) {
  // The input itself fits, at 314 characters; it is the result that is too long, 300 + 254 = 554.
  // The bare word below gives even more, as it adds the program's name and a blank.
  installer().commandLine.slots.Fill("C:\\INSTALL.EXE", {std::string(254, 'W')});
  const std::string text = std::string(300, '.') + "[COMMANDLINE1]";
  EXPECT_EQ(rig.Expand(text), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 199);
  EXPECT_EQ(rig.Expand(std::string(300, '.') + "COMMANDLINE"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 199);
}

// The order of the table decides which name wins, so a shorter name placed before a longer one
// that contains it would be replaced inside it and leave a remainder such as "D".
TEST(SystemWordNames, TableOrderPutsLongerNamesFirstWhereOneHoldsAnother) {
  const auto names = SystemWordNames();
  auto index = [&](std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_EQ(names.front(), "ACTIVEBUTTON");
  EXPECT_EQ(names.back(), "YESWORD");
  // The pairs must be direct neighbours here, while the comparisons further down require only the
  // order.
  EXPECT_EQ(index("DOSERRORCODE") + 1, index("OSERRORCODE"));
  EXPECT_EQ(index("DOSEXITCODE") + 1, index("OSEXITCODE"));
  EXPECT_LT(index("COMMANDLINEPARAMETERWITH"), index("COMMANDLINE"));
  EXPECT_LT(index("DOSVERSION"), index("OSVERSION"));
  // A word added to or removed from the table has to be matched by a new count here.
  EXPECT_EQ(names.size(), 45u);
}

}  // namespace
}  // namespace qm::testing
