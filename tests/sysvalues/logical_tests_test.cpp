/*
 * Checks how the logical tests in a condition turn into the run's Yes and No letters, and which
 * code is reported when an argument is missing or wrong. Tests build a Rig on a machine with
 * chosen facts, hand it condition text and compare the whole text that comes back, so words that
 * are not tests must pass through unchanged. When the result is nullopt, ReportedCode gives the
 * reason. Expected texts are written with y and n and go through Letters, because the real letters
 * belong to the run. Several tests change the survey, the run state or the hooks between two
 * calls, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/conditions.h"
#include "run/logical_tests.h"
#include "run/logical_tests_port.h"
#include "sysvalues_test_support.h"

namespace qm::testing {
namespace {

// The text with y and n standing for the run's Yes and No letters.
std::string Letters(const Rig& rig, std::string text) {
  // Changes every lower-case y and n, so the other words of an expected text have to be in
  // capitals.
  for (char& c : text) {
    if (c == 'y') c = rig.Yes();
    if (c == 'n') c = rig.No();
  }
  return text;
}

// Entries are compared by position, so both lists have to keep the same order, not just the same
// names. The sizes are asserted first because the loop indexes names with the table's count.
TEST(LogicalTestTable, MatchesTheNamesConditionsKnow) {
  const auto table = LogicalTestTable();
  const auto names = LogicalTestNames();
  ASSERT_EQ(table.size(), names.size());
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].name, names[i]) << i;
}

class LogicalTests : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.Ok()); }
  Installer& installer() { return rig.installer(); }
  std::string L(std::string text) { return Letters(rig, std::move(text)); }
  Rig rig;
};

TEST_F(LogicalTests, EachNameBecomesOneLetterAndTheRestStays) {
  // The default machine has a mouse; without one, the test says No.
  TestMachineOptions options = SysValuesMachine();
  options.config.facts.devices.mouse = false;
  Rig noMouse(std::move(options));
  ASSERT_TRUE(noMouse.Ok());
  EXPECT_EQ(noMouse.Tests("VGA .AND. MOUSEDRIVERLOADED"), Letters(noMouse, "y .AND. n"));
  EXPECT_EQ(rig.Tests("VGA .AND. MOUSEDRIVERLOADED"), L("y .AND. y"));
}

TEST_F(LogicalTests, FileExistsTakesItsPathWord) {
  ASSERT_TRUE(rig.test().WriteHostFile('C', "AUTOEXEC.BAT", "@ECHO OFF\r\n"));
  // The argument ends at the next blank, and that blank stays in the text together with the
  // bracket behind it.
  EXPECT_EQ(rig.Tests("( FILEEXISTS C:\\AUTOEXEC.BAT )"), L("( y )"));
  EXPECT_EQ(rig.Tests("<FILEEXISTS C:\\\\NOFILE.BAT >"), L("<n >"));
  EXPECT_EQ(rig.Tests("FILEEXISTS C:\\\\\\AUTOEXEC.BAT"), L("y"));  // backslash runs reduced
}

TEST_F(LogicalTests, ANameAtTheEndOfALongerWordCounts) {
  TestMachineOptions options = SysValuesMachine();
  options.config.facts.video.adapter = VideoAdapter::kEga;
  Rig ega(std::move(options));
  ASSERT_TRUE(ega.Ok());
  // EGA is found inside OMEGA because the letters before a name do not matter, and OM remains in
  // front of the answer.
  EXPECT_EQ(ega.Tests("OMEGA .OR. VGA"), Letters(ega, "OMy .OR. n"));
  EXPECT_EQ(ega.Tests("EGAX"), "EGAX");  // followed by a letter: not a name
}

TEST_F(LogicalTests, ComparisonOrderLetsTheLongerNameCountWhereTheShorterIsFollowedByALetter) {
  TestMachineOptions options = SysValuesMachine();
  options.config.facts.video.adapter = VideoAdapter::kHgcPlus;
  Rig hercules(std::move(options));
  ASSERT_TRUE(hercules.Ok());
  // HGC is also the start of HGCPLUS. There it is followed by P and does not count, so the longer
  // name is matched whole and gives y, while HGC by itself gives n for this adapter.
  EXPECT_EQ(hercules.Tests("HGCPLUS HGC HERCULESINCOLOR MDA"), Letters(hercules, "y n n n"));
  EXPECT_EQ(rig.Tests("DRIVEISREMOVEABLE A DRIVEISREMOVABLE C"), L("y n"));
}

struct ProcessorCase {
  ProcessorClass processor;
  const char* expected;  // 808X 8018X 80186 80286 80386 80486
};

// The 80186 answers to two names, 8018X and 80186. The classes do not include the lower ones: an
// 80486 says No to 80386.
TEST(LogicalTestsProcessor, OneClassAnswersYes) {
  const ProcessorCase cases[] = {{ProcessorClass::k8086, "y n n n n n"},  {ProcessorClass::k80186, "n y y n n n"},
                                 {ProcessorClass::k80286, "n n n y n n"}, {ProcessorClass::k80386, "n n n n y n"},
                                 {ProcessorClass::k80486, "n n n n n y"}};
  for (const ProcessorCase& c : cases) {
    TestMachineOptions options = SysValuesMachine();
    options.config.facts.cpu.processorClass = c.processor;
    Rig rig(std::move(options));
    ASSERT_TRUE(rig.Ok());
    EXPECT_EQ(rig.Tests("808X 8018X 80186 80286 80386 80486"), Letters(rig, c.expected))
        << ProcessorClassName(c.processor);
  }
}

struct VideoCase {
  VideoAdapter adapter;
  const char* expected;  // CGA EGA HGC HGCPLUS HERCULESINCOLOR MCGA MDA PGA PGC VGA
};

// PGA and PGC answer together for one adapter. HGCPLUS stays No in all of these rows; its adapter
// is covered by the comparison order test above.
TEST(LogicalTestsVideo, TheSurveyedAdapterAnswersYes) {
  const VideoCase cases[] = {
      {VideoAdapter::kCga, "y n n n n n n n n n"}, {VideoAdapter::kEga, "n y n n n n n n n n"},
      {VideoAdapter::kHgc, "n n y n n n n n n n"}, {VideoAdapter::kHerculesInColor, "n n n n y n n n n n"},
      {VideoAdapter::kMcga, "n n n n n y n n n n"}, {VideoAdapter::kMda, "n n n n n n y n n n"},
      {VideoAdapter::kPga, "n n n n n n n y y n"}, {VideoAdapter::kVga, "n n n n n n n n n y"}};
  for (const VideoCase& c : cases) {
    TestMachineOptions options = SysValuesMachine();
    options.config.facts.video.adapter = c.adapter;
    Rig rig(std::move(options));
    ASSERT_TRUE(rig.Ok());
    // This checks first that the survey took the adapter over from the machine's facts, so a
    // failure below points at the tests and not at the survey.
    ASSERT_EQ(rig.installer().survey.profile.video, c.adapter) << VideoAdapterName(c.adapter);
    EXPECT_EQ(rig.Tests("CGA EGA HGC HGCPLUS HERCULESINCOLOR MCGA MDA PGA PGC VGA"), Letters(rig, c.expected))
        << VideoAdapterName(c.adapter);
  }
}

struct MissingCase {
  const char* name;
  int code;
};

TEST_F(LogicalTests, AMissingArgumentReportsTheTestsCode) {
  const MissingCase cases[] = {
      {"COMPORTPRESENT", 116},    {"DIRECTORYALLOWABLE", 142}, {"DIRECTORYEXISTS", 145},
      {"DIRECTORYISEMPTY", 148},  {"DRIVECLASSOF", 148},       {"DRIVEISBERNOULLI", 143},
      {"DRIVEISCDROM", 116},      {"DRIVEISPRESENT", 151},     {"DRIVEISRAM", 152},
      {"DRIVEISREADY", 105},      {"DRIVEISREMOTE", 153},      {"DRIVEISREMOVABLE", 154},
      {"DRIVEISREMOVEABLE", 154}, {"FILEEXISTS", 61},          {"FILEISINLIBRARY", 64},
      {"MEDIAISWRITEPROTECTED", 105}, {"PRINTERPORTPRESENT", 116}};
  for (const MissingCase& c : cases) {
    // The name as the last word and the name with nothing but blanks behind it must report the
    // same code. The VGA test in front shows that one failing test discards the whole text,
    // answers already found included.
    EXPECT_EQ(rig.Tests(std::string("VGA .AND. ") + c.name), std::nullopt) << c.name;
    EXPECT_EQ(rig.ReportedCode(), c.code) << c.name;
    EXPECT_EQ(rig.Tests(std::string(c.name) + "   "), std::nullopt) << c.name;
    EXPECT_EQ(rig.ReportedCode(), c.code) << c.name;
  }
  // An argument that expands to nothing is missing as well.
  EXPECT_EQ(rig.Tests("FILEEXISTS BlankString"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 61);
}

TEST_F(LogicalTests, MediaTestsThatAreNotAvailableReport134) {
  for (const char* name : {"MEDIACOUNT", "MEDIAISEMPTY", "MEDIAISFORMATTED"}) {
    EXPECT_EQ(rig.Tests(name), std::nullopt) << name;
    EXPECT_EQ(rig.ReportedCode(), 134) << name;
  }
}

TEST_F(LogicalTests, DriveClassOf) {
  EXPECT_EQ(rig.Tests("DRIVECLASSOF A=FLOPPY144"), L("y"));
  EXPECT_EQ(rig.Tests("DRIVECLASSOF a=floppy720"), L("n"));
  EXPECT_EQ(rig.Tests("DRIVECLASSOF C=FIXED"), L("y"));
  EXPECT_EQ(rig.Tests("DRIVECLASSOF C=UNKNOWN"), L("n"));
  // DRIVECLASSOF takes one word made of letter, equals sign and class. Blanks in it, a class it
  // does not know, a digit for the drive or a missing equals sign report 116, whereas a known
  // class that does not fit is a plain No.
  for (const char* text : {"DRIVECLASSOF A = FLOPPY144", "DRIVECLASSOF A=FLOPPY288", "DRIVECLASSOF 1=FIXED",
                           "DRIVECLASSOF AFIXED"}) {
    EXPECT_EQ(rig.Tests(text), std::nullopt) << text;
    EXPECT_EQ(rig.ReportedCode(), 116) << text;
  }
}

// EvaluateCondition combines the letters: Yes and not No is true, No or No is false. The name is
// also accepted in mixed case here.
TEST_F(LogicalTests, DriveClassOfThroughACondition) {
  EXPECT_TRUE(EvaluateCondition(installer(), "DriveClassOf A=FLOPPY144 .AND. .NOT. OS2"));
  EXPECT_FALSE(EvaluateCondition(installer(), "DRIVECLASSOF A=FLOPPY360 .OR. WINDOWS"));
  EXPECT_EQ(rig.ReportedCode(), 0);
}

// The rows stand on both sides of the limits: 1457663 is still FLOPPY120, 1457664 is FLOPPY144 but
// not FIXED, and 1457665 is FIXED. The ranges overlap, so a size has no single class: FLOPPY720
// begins at 362497, well below 730111, which still counts as FLOPPY360.
TEST(MediaClass, TotalSizeDecides) {
  struct Case {
    std::uint64_t total;
    const char* cls;
    bool expected;
  };
  const Case cases[] = {
      {0, "FLOPPY360", false},        {1, "FLOPPY360", true},        {730111, "FLOPPY360", true},
      {730112, "FLOPPY360", false},   {362496, "FLOPPY720", false},  {362497, "FLOPPY720", true},
      {1213951, "FLOPPY720", true},   {1213952, "FLOPPY720", false}, {730122, "FLOPPY120", false},
      {730123, "FLOPPY120", true},    {1457663, "FLOPPY120", true},  {1457664, "FLOPPY120", false},
      {1457664, "FLOPPY144", true},   {1457663, "FLOPPY144", false}, {1457664, "FIXED", false},
      {1457665, "FIXED", true},       {0, "UNKNOWN", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaClassMatches(c.total, c.cls), c.expected) << c.total << " " << c.cls;
}

// MEDIACLASSOF takes its arguments from the interpreter's current statement, so Statement has to
// be called with the same condition before the condition is tested.
class MediaClassOfTest : public LogicalTests {
 protected:
  // The condition statement's work text and its argument offsets.
  void Statement(const std::string& condition) {
    InterpreterState& state = installer().interpreterState;
    state.workText = condition;
    // Offsets of an earlier, longer statement must not survive into this one.
    state.argumentOffsets.fill(kNoArgument);
    std::size_t word = 0;
    for (std::size_t at = 0; at < condition.size() && word < kArgumentCount; ++at) {
      // A word starts at a character that is not a blank and has a blank or nothing before it.
      // MEDIACLASSOF A = FLOPPY144 gives the offsets 0, 13, 15 and 17; words past kArgumentCount
      // are dropped.
      if (condition[at] != ' ' && (at == 0 || condition[at - 1] == ' ')) {
        state.argumentOffsets[word++] = static_cast<std::uint16_t>(at);
      }
    }
  }
};

TEST_F(MediaClassOfTest, ReadsTheStatementsArgumentsAndLeavesOneLetter) {
  Statement("MEDIACLASSOF A = FLOPPY144");
  EXPECT_EQ(rig.Tests("MEDIACLASSOF A = FLOPPY144"), L("y"));
  EXPECT_TRUE(EvaluateCondition(installer(), "MEDIACLASSOF A = FLOPPY144"));
  Statement("MEDIACLASSOF C = FLOPPY144");
  EXPECT_FALSE(EvaluateCondition(installer(), "MEDIACLASSOF C = FLOPPY144"));
  // The name and its three arguments shrink to one letter, and the rest of the condition is still
  // worked through.
  Statement("MEDIACLASSOF C = FIXED .AND. VGA");
  EXPECT_EQ(rig.Tests("MEDIACLASSOF C = FIXED .AND. VGA"), L("y .AND. y"));
}

TEST_F(MediaClassOfTest, BadArgumentsReport125) {
  // In turn these have no class, a digit for the drive, a minus for the equals sign and an unknown
  // class. The code is 125 here, not the 116 of DRIVECLASSOF.
  for (const char* condition : {"MEDIACLASSOF A =", "MEDIACLASSOF 1 = FIXED", "MEDIACLASSOF A - FIXED",
                                "MEDIACLASSOF A = BIG"}) {
    Statement(condition);
    EXPECT_EQ(rig.Tests(condition), std::nullopt) << condition;
    EXPECT_EQ(rig.ReportedCode(), 125) << condition;
  }
}

// Asking ESCAPED clears the flag, so one escape is seen once and the second question already
// answers No.
TEST_F(LogicalTests, EscapedIsReadAndCleared) {
  EXPECT_EQ(rig.Tests("ESCAPED"), L("n"));
  installer().ui.settings.escaped = true;
  EXPECT_EQ(rig.Tests("ESCAPED"), L("y"));
  EXPECT_EQ(rig.Tests("ESCAPED"), L("n"));
  EXPECT_FALSE(installer().ui.settings.escaped);
}

TEST_F(LogicalTests, Os2AndWindowsAreNeverTrue) { EXPECT_EQ(rig.Tests("OS2 WINDOWS"), L("n n")); }

TEST_F(LogicalTests, RunStatesOfLaterOwners) {
  const std::string names =
      "COPYFILESINPROGRESS GETQUEDFILESINPROGRESS DETERMINEINSTALLATIONDRIVEINPROGRESS "
      "DETERMINEINSTALLATIONDIRECTORYINPROGRESS AUTOEXECBATMODIFIED CONFIGSYSMODIFIED WININIMODIFIED "
      "BOOTFILESMODIFIED";
  EXPECT_EQ(rig.Tests(names), L("n n n n n n n n"));
  RunState& state = installer().systemValues.runState;
  state.copyRuns.getQuedFilesInProgress = true;
  state.bootFiles.winIniModified = true;
  // The second, seventh and eighth names say Yes: the two flags just set, and BOOTFILESMODIFIED,
  // which follows from the WININI one.
  EXPECT_EQ(rig.Tests(names), L("n y n n n n y y"));
  state.bootFiles.winIniModified = false;
  state.bootFiles.configBackedUp = true;  // a backup alone counts for BOOTFILESMODIFIED
  EXPECT_EQ(rig.Tests("WININIMODIFIED BOOTFILESMODIFIED"), L("n y"));
}

struct FactCase {
  const char* name;
  std::function<void(Installer&)> makeTrue;
};

// A row is asked before and after makeTrue, so a test that reads the wrong fact fails at one of
// the two. The rows also fix where a fact is read: the mouse comes from the machine at the time of
// asking, the coprocessor from the surveyed profile, and the block tests from the run state.
TEST(LogicalTestFacts, EachTestReadsItsOwnFact) {
  const std::vector<FactCase> cases = {
      {"ANSILOADED", [](Installer& i) { i.survey.profile.ansi = true; }},
      {"APPENDLOADED", [](Installer& i) { i.machine.Facts().devices.append = true; }},
      {"ASSIGNLOADED", [](Installer& i) { i.machine.Facts().devices.assign = true; }},
      {"SHARELOADED", [](Installer& i) { i.machine.Facts().devices.share = true; }},
      {"ENHANCEDKEYBOARD", [](Installer& i) { i.survey.profile.enhancedKeyboard = true; }},
      {"MATHCOPROCESSORPRESENT", [](Installer& i) { i.survey.profile.coprocessor = true; }},
      {"MICROCHANNEL", [](Installer& i) { i.machine.Facts().bios.microChannel = true; }},
      {"NOVELLLOADED", [](Installer& i) { i.machine.Facts().devices.netware = true; }},
      {"MOUSEDRIVERLOADED", [](Installer& i) { i.machine.Facts().devices.mouse = true; }},
      {"NETWORK", [](Installer& i) { i.survey.drives.SetRow('R', DriveRow{DriveClass::kRemote, DriveType::kFixedDrive}); }},
      {"COPYFILESINPROGRESS", [](Installer& i) { i.systemValues.runState.copyRuns.copyFilesInProgress = true; }},
      {"DETERMINEINSTALLATIONDRIVEINPROGRESS",
       [](Installer& i) { i.systemValues.runState.copyRuns.determineDriveInProgress = true; }},
      {"DETERMINEINSTALLATIONDIRECTORYINPROGRESS",
       [](Installer& i) { i.systemValues.runState.copyRuns.determineDirectoryInProgress = true; }},
      {"MODIFYTEXTFILEINPROGRESS", [](Installer& i) { i.systemValues.runState.bootFiles.modifyTextFileInProgress = true; }},
      {"MODIFYAUTOEXECBATINPROGRESS",
       [](Installer& i) { i.systemValues.runState.bootFiles.modifyAutoexecInProgress = true; }},
      {"MODIFYCONFIGSYSINPROGRESS",
       [](Installer& i) { i.systemValues.runState.bootFiles.modifyConfigSysInProgress = true; }},
      {"MODIFYSTARTUPCMDINPROGRESS",
       [](Installer& i) { i.systemValues.runState.bootFiles.modifyStartupCmdInProgress = true; }},
      {"AUTOEXECBATMODIFIED", [](Installer& i) { i.systemValues.runState.bootFiles.autoexecModified = true; }},
      {"CONFIGSYSMODIFIED", [](Installer& i) { i.systemValues.runState.bootFiles.configModified = true; }},
      {"TEXTFILEMODIFIED", [](Installer& i) { i.systemValues.runState.bootFiles.textFileModified = true; }},
  };
  for (const FactCase& c : cases) {
    TestMachineOptions options = SysValuesMachine();
    // These facts are switched off first, since the rows begin by expecting No.
    options.config.facts.devices.mouse = false;
    options.config.facts.bios.enhancedKeyboard = false;
    options.config.facts.cpu.coprocessor = false;
    // A new rig per row keeps one row's fact from answering for the next.
    Rig rig(std::move(options));
    ASSERT_TRUE(rig.Ok());
    EXPECT_EQ(rig.Tests(c.name), std::string(1, rig.No())) << c.name;
    c.makeTrue(rig.installer());
    EXPECT_EQ(rig.Tests(c.name), std::string(1, rig.Yes())) << c.name;
  }
}

TEST_F(LogicalTests, Ports) {
  EXPECT_EQ(rig.Tests("COMPORTPRESENT 1 COMPORTPRESENT 3 PRINTERPORTPRESENT 1 PRINTERPORTPRESENT 2"), L("y n y n"));
  // Port 3 is absent and answers No, but 5 is not a port number the test takes and is an error.
  EXPECT_EQ(rig.Tests("COMPORTPRESENT 5"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 116);
}

class DriveTests : public ::testing::Test {
 protected:
  static TestMachineOptions Options() {
    TestMachineOptions options = SysValuesMachine();
    TestDriveSpec b{'B', DriveKind::kFloppy};
    b.ready = false;
    // The braces copy the default first drive before the assignment replaces the list. B is a real
    // drive here, without a disk, so the phantom B is switched off below.
    options.drives = {options.drives[0], b, TestDriveSpec{'C'}, TestDriveSpec{'D', DriveKind::kCdRom},
                      TestDriveSpec{'R', DriveKind::kRemote}};
    options.config.phantomDriveB = false;
    return options;
  }
  void SetUp() override { ASSERT_TRUE(rig.Ok()); }
  Installer& installer() { return rig.installer(); }
  std::string L(std::string text) { return Letters(rig, std::move(text)); }
  Rig rig{Options()};
};

TEST_F(DriveTests, DriveKinds) {
  // [C] is not read as drive C but counts as a drive that is not there, a No and not an error.
  EXPECT_EQ(rig.Tests("DRIVEISPRESENT C DRIVEISPRESENT Q DRIVEISPRESENT [C]"), L("y n n"));
  EXPECT_EQ(rig.Tests("DRIVEISREMOVABLE A DRIVEISREMOVABLE C DRIVEISCDROM D DRIVEISCDROM C"), L("y n y n"));
  EXPECT_EQ(rig.Tests("DRIVEISREMOTE R DRIVEISREMOTE C"), L("y n"));
  EXPECT_EQ(rig.Tests("DRIVEISREMOVABLE 1"), L("n"));
}

TEST(DriveQueries, RamAndBernoulliDrives) {
  TestMachineOptions options = SysValuesMachine();
  TestDriveSpec bernoulli{'F', DriveKind::kFloppy};
  // A floppy-type drive of 20971520 bytes is taken for a Bernoulli drive, while the ordinary
  // floppy A is not.
  bernoulli.capacity = 20u * 1024 * 1024;
  options.drives.push_back(TestDriveSpec{'E', DriveKind::kRam});
  options.drives.push_back(bernoulli);
  Rig rig(std::move(options));
  ASSERT_TRUE(rig.Ok());
  EXPECT_EQ(rig.Tests("DRIVEISRAM E DRIVEISRAM C DRIVEISBERNOULLI F DRIVEISBERNOULLI A"), Letters(rig, "y n y n"));
}

TEST_F(DriveTests, DriveIsReady) {
  // B is there without a disk and answers No. A letter with a colon and a drive that does not
  // exist report 105 instead.
  EXPECT_EQ(rig.Tests("DRIVEISREADY C DRIVEISREADY A DRIVEISREADY B"), L("y y n"));
  for (const char* text : {"DRIVEISREADY C:", "DRIVEISREADY Q"}) {
    EXPECT_EQ(rig.Tests(text), std::nullopt) << text;
    EXPECT_EQ(rig.ReportedCode(), 105) << text;
  }
}

TEST_F(DriveTests, DirectoryExistsLeavesTheCurrentDirectoriesAsTheyWere) {
  DosFileSystem& files = installer().machine.Files();
  ASSERT_EQ(files.MakeDirectory("C:\\TOOLS"), DosError::kNone);
  ASSERT_EQ(files.MakeDirectory("C:\\TOOLS\\BIN"), DosError::kNone);
  // C gets a current directory and A becomes the current drive, so a test that changes either to
  // look for a directory and does not put it back is noticed below.
  ASSERT_EQ(files.ChangeDirectory("C:\\TOOLS"), DosError::kNone);
  files.SelectDrive('A');
  EXPECT_EQ(rig.Tests("DIRECTORYEXISTS C:\\TOOLS\\BIN DIRECTORYEXISTS C:\\NONE DIRECTORYEXISTS Q:\\X"), L("y n n"));
  EXPECT_EQ(rig.Tests("DIRECTORYEXISTS B:\\"), L("n"));  // no disk: false, no error window
  EXPECT_EQ(files.CurrentDrive(), 'A');
  DosResult<std::string> current = files.GetCurrentDirectory('C');
  ASSERT_TRUE(current);
  EXPECT_EQ(*current, "TOOLS");
}

TEST_F(DriveTests, DirectoryIsEmpty) {
  DosFileSystem& files = installer().machine.Files();
  ASSERT_EQ(files.MakeDirectory("C:\\EMPTY"), DosError::kNone);
  ASSERT_EQ(files.MakeDirectory("C:\\FULL"), DosError::kNone);
  ASSERT_EQ(files.MakeDirectory("C:\\FULL\\SUB"), DosError::kNone);
  // FULL holds nothing but SUB, so a subdirectory alone is enough to make a directory not empty.
  EXPECT_EQ(rig.Tests("DIRECTORYISEMPTY C:\\EMPTY DIRECTORYISEMPTY C:\\FULL DIRECTORYISEMPTY C:\\FULL\\SUB"),
            L("y n y"));
  ASSERT_TRUE(rig.test().WriteHostFile('C', "EMPTY/A.TXT", "x"));
  EXPECT_EQ(rig.Tests("DIRECTORYISEMPTY C:\\EMPTY\\"), L("n"));
}

TEST_F(DriveTests, DirectoryAllowable) {
  ASSERT_EQ(installer().machine.Files().MakeDirectory("C:\\APP"), DosError::kNone);
  EXPECT_EQ(rig.Tests("DIRECTORYALLOWABLE C:\\APP DIRECTORYALLOWABLE C:\\BAD*NAME"), L("y n"));
  // A new directory needs the write probe of the directory selection.
  std::vector<std::string> probed;
  installer().systemValues.runState.hooks.probeWriteRights = [&](std::string_view directory) {
    probed.emplace_back(directory);
    return directory == "C:\\NEW";
  };
  // The hook's answer decides for a directory that does not exist yet, and the exact list below
  // shows that it was asked once per directory, in order.
  EXPECT_EQ(rig.Tests("DIRECTORYALLOWABLE C:\\NEW DIRECTORYALLOWABLE C:\\OTHER"), L("y n"));
  EXPECT_EQ(probed, (std::vector<std::string>{"C:\\NEW", "C:\\OTHER"}));
}

TEST_F(DriveTests, MediaIsWriteProtectedLeavesNothingBehind) {
  DosFileSystem& files = installer().machine.Files();
  files.SetDriveFailure('A', DosError::kWriteProtected);
  EXPECT_EQ(rig.Tests("MEDIAISWRITEPROTECTED A MEDIAISWRITEPROTECTED c"), L("y n"));
  // C can be written, so whatever the test put there to find out must be gone again.
  EXPECT_TRUE(std::filesystem::is_empty(rig.test().DrivePath('C')));
  EXPECT_EQ(rig.Tests("MEDIAISWRITEPROTECTED 1"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 116);
}

TEST_F(DriveTests, ArgumentsAreExpandedBeforeUse) {
  // [COMMANDLINE1] expands to the first parameter, D, which is the CD-ROM drive.
  installer().commandLine.slots.Fill("C:\\INSTALL.EXE", {"D"});
  EXPECT_EQ(rig.Tests("DRIVEISCDROM [COMMANDLINE1]"), L("y"));
}

TEST_F(DriveTests, FileIsInLibraryAsksTheLibrary) {
  // Without the hook the question cannot be answered and reports 134, unlike a name the library
  // does not hold, which is a No.
  installer().systemValues.runState.hooks.fileIsInLibrary = nullptr;  // a build without a library
  EXPECT_EQ(rig.Tests("FILEISINLIBRARY APP.EXE"), std::nullopt);
  EXPECT_EQ(rig.ReportedCode(), 134);
  installer().systemValues.runState.hooks.fileIsInLibrary = [](std::string_view name) {
    return std::optional<bool>(name == "APP.EXE");
  };
  EXPECT_EQ(rig.Tests("FILEISINLIBRARY APP.EXE FILEISINLIBRARY README"), L("y n"));
}

TEST(BeginsWithSystemName, KnowsTestsValuesAndTheNamesThatStay) {
  // Logical tests and system values both count, whether bare, followed by an argument or in
  // brackets. Plain words and quoted text do not.
  for (const char* side : {"VGA", "FREESPACEONDRIVE C", "[InstallationDirectory]", "[COMMANDLINE2]", "ESCAPED",
                           "[ProductName]", "DOSVERSION"}) {
    EXPECT_TRUE(BeginsWithSystemName(side)) << side;
  }
  EXPECT_FALSE(BeginsWithSystemName("HELLO"));
  EXPECT_FALSE(BeginsWithSystemName("\"6.20\""));
}

}  // namespace
}  // namespace qm::testing
