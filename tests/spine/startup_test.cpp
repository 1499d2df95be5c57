/*
 * Runs the whole installer on a test machine and checks the exit code together with what the user
 * would have seen. A test builds the machine, writes product files onto its C: drive, may set
 * options such as the prepare hook, and then calls Run. Reports made before the window system
 * starts are read from the console text; later ones are looked for in the log of screens.
 */
#include "startup/startup_run.h"

#include <gtest/gtest.h>

#include "spine_test_support.h"
#include "script/keyword_table.h"
#include "script/opcodes.h"
#include "script/statement_table.h"

namespace qm {
namespace {

using testing::EnglishModule;
using testing::InstallerFile;

// options_ carries over from run to run within a test, while a further call of Machine replaces
// the machine along with its files, keys and console text. Machine has to come before the other
// helpers, which reach through the optional.
class StartupTest : public ::testing::Test {
 protected:
  // Keys are separated by blanks, as in "Enter Enter". A failed ASSERT leaves this helper, not the
  // calling test.
  void Machine(std::string keys = "") {
    machine_.emplace(testing::MachineWithKeys(std::move(keys)));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
  }
  void Put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(machine_->WriteHostFile('C', name, bytes)); }
  // SETUP.EXE in C:\ carrying the English module and the script.
  void Product(const std::string& script) { Put("SETUP.EXE", InstallerFile(EnglishModule(), script)); }
  int Run(std::vector<std::string> words) { return RunInstaller(machine_->Get(), words, options_); }
  std::string Console() { return machine_->ConsoleText(); }
  // Once the window system is up, reports are windows: each non-blank line
  // of text must be on the screens the run waited on, in order.
  bool Shown(std::string_view text) { return testing::ShownInOrder(machine_->ScreenLogText(), text); }

  std::optional<TestMachine> machine_;
  StartupOptions options_;
};

TEST_F(StartupTest, VersionPrintsTheBaseNameAndTheVersionLineAndEndsWith255) {
  Machine();
  Product("TestMode\r\n");
  EXPECT_EQ(Run({"-v"}), 255);
  EXPECT_EQ(Console(), "\nSETUP\n\nVersion 4.08d - SETUP\n\n");
}

TEST_F(StartupTest, HelpAddsTheFourLinesOfMessage209) {
  Machine();
  Product("TestMode\r\n");
  EXPECT_EQ(Run({"-?"}), 255);
  EXPECT_EQ(Console(),
            "\nSETUP\n\nVersion 4.08d - SETUP\n"
            "\nCommand Line Options:"
            "\n-m .............. forces monochrome mode and compatible screen writes"
            "\n-v .............. displays Installer version number"
            "\nON DRIVE D ...... forces installation to drive D\n\n");
}

// An unknown statement is a compile error, so a console without Error Code shows that the run
// ended before compiling.
TEST_F(StartupTest, VersionDoesNotCompileTheScript) {
  Machine();
  Product("NoSuchStatement\r\n");
  EXPECT_EQ(Run({"-V"}), 255);
  EXPECT_EQ(Console().find("Error Code"), std::string::npos);
}

// 31 is also the code after compile errors, so the bare console text is what tells a good run from
// a bad one.
TEST_F(StartupTest, UntouchedScriptEndsWith31) {
  Machine();
  Product("TestMode\r\n;; nothing else\r\nDelayScreenDraw\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\n");
}

// Two reports in one run show that compiling goes on after the first error. Lines count from 1,
// and Count = 5 is refused because an assignment is written with := instead.
TEST_F(StartupTest, CompileErrorsAreReportedByLineAndEndTheRun) {
  Machine();
  Product("TestMode\r\nFooBar\r\nCount = 5\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2025 on line 2\nError Code 2025 on line 3\n\n");
}

TEST_F(StartupTest, EndChecksReportOpenBlocks) {
  Machine();
  Product("TestMode\r\nIf x\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2217 on line 0\n");
  Machine();
  Product("QueFiles\r\n  a.txt\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2219 on line 1\n");
}

// OTHER.EXE has no trailer, so the search finds nothing. There is then no base name to print and
// the name after "file" is empty.
TEST_F(StartupTest, NoProgramFileIs2020WithAnEmptyName) {
  Machine();
  Put("OTHER.EXE", "MZ no trailer here");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nError Code 2020, file \n\n");
}

TEST_F(StartupTest, TheSearchFindsTheExecutableThatCarriesTheTrailer) {
  Machine();
  Put("AAA.EXE", "MZ no trailer here");
  Put("INSTALL.EXE", InstallerFile(EnglishModule(), "TestMode\r\n"));
  EXPECT_EQ(Run({"-v"}), 255);
  EXPECT_EQ(Console(), "\nINSTALL\n\nVersion 4.08d - INSTALL\n\n");
}

// A file named with -DP is used without a search, so its lack of a trailer is reported as 2229;
// the search would pass it over and end in 2020.
TEST_F(StartupTest, ProgramFileWithoutTrailerIs2229) {
  Machine();
  Put("PLAIN.EXE", "MZ no trailer here");
  EXPECT_EQ(Run({"-DPC:\\PLAIN.EXE"}), 31);
  EXPECT_EQ(Console(), "\nPLAIN\n\nError Code 2229\n\n");
}

TEST_F(StartupTest, ProgramFileNamedWithDpThatIsMissingIs2020) {
  Machine();
  EXPECT_EQ(Run({"-DPC:\\GONE.EXE"}), 31);
  EXPECT_EQ(Console(), "\nGONE\n\nError Code 2020, file C:\\GONE.EXE\n\n");
}

TEST_F(StartupTest, NoLanguageModuleIs2232) {
  Machine();
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  Put("SETUP.INF", "TestMode\r\n");
  EXPECT_EQ(Run({}), 255);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2232\n\n");
}

TEST_F(StartupTest, SeparateModuleAndScriptBesideTheInstaller) {
  Machine();
  Put("PRODUCT/SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  Put("PRODUCT/ENGLISH.LRM", EnglishModule());
  Put("PRODUCT/INSTALL.INF", "TestMode\r\nFooBar\r\n");
  EXPECT_EQ(Run({"-DPC:\\PRODUCT\\SETUP.EXE"}), 31);
  EXPECT_EQ(Console(),
            "\nSETUP\n\nQuillmar Installer - script-driven software installation\n\nError Code 2025 on line 2\n\n");
}

// A.INF would give a compile error and B.INF does not, so the absence of Error Code shows which of
// them was read.
TEST_F(StartupTest, ScriptNamedOnTheCommandLineIsTakenBesideTheProgramFile) {
  Machine();
  Put("PRODUCT/SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  Put("PRODUCT/A.INF", "FooBar\r\n");
  Put("PRODUCT/B.INF", "TestMode\r\n");
  EXPECT_EQ(Run({"-DPC:\\PRODUCT\\SETUP.EXE", "b.inf"}), 31);
  EXPECT_EQ(Console().find("Error Code"), std::string::npos);
}

TEST_F(StartupTest, OnDriveWithANonLetterEndsWithMessage15) {
  Machine();
  Product("TestMode\r\n");
  EXPECT_EQ(Run({"on", "drive", "7"}), 255);
  EXPECT_EQ(Console(), "\nSETUP\n\nDrive 7 is invalid or not present.  Try again.\n\n");
}

// The handlers capture nothing, so what they see leaves through a variable at namespace scope. It
// outlives a run and is therefore reset before the next one.
DriveRow g_forcedRow;  // what the Beep handler below saw

// The test machine has drives A and C, so the row for D comes from the command line: kPresent from
// ON DRIVE, the type from the answer.
TEST_F(StartupTest, OnDriveAsksWhetherTheDriveIsRemovableAndRecordsTheAnswer) {
  struct Answer {
    const char* keys;
    DriveType type;
  };
  // In "x y" the x is no answer; the question has to wait on for the y.
  for (Answer answer : {Answer{"x y", DriveType::kFloppyOrRemovable}, Answer{"n", DriveType::kFixedDrive}}) {
    Machine(answer.keys);
    Product("TestMode\r\nBeep\r\n");
    g_forcedRow = DriveRow{};
    options_.prepare = [](Installer& installer) {
      installer.statements.Register(9, [](Installer& in) { g_forcedRow = in.survey.drives.Row('D'); });
    };
    EXPECT_EQ(Run({"ON", "DRIVE", "d"}), 31);
    EXPECT_TRUE(Shown("\nIs drive D a removeable disk type with a door handle?\n"));
    EXPECT_EQ(g_forcedRow, (DriveRow{DriveClass::kPresent, answer.type}));
  }
}

// Beep stands between the two DefineDrive lines so that the row is read after the good one and
// before the bad one is reported as 2116.
TEST_F(StartupTest, DefineDriveCorrectsTheDriveMap) {
  Machine("Enter");
  Product("DefineDrive d remote fixed\r\nBeep\r\nDefineDrive 7\r\n");
  g_forcedRow = DriveRow{};
  options_.prepare = [](Installer& installer) {
    installer.statements.Register(9, [](Installer& in) { g_forcedRow = in.survey.drives.Row('D'); });
  };
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(g_forcedRow, (DriveRow{DriveClass::kRemote, DriveType::kFixedDrive}));
  EXPECT_TRUE(Shown("On script line 3 we had a problem:\n \nError Code 2116\n"));
}

// Neither the script's error nor the SETUP line appears, so -Q ends the run before the program
// file is announced.
TEST_F(StartupTest, SurveyDiagnosticsEndWith255BeforeTheScriptIsRead) {
  Machine();
  Product("NoSuchStatement\r\n");
  EXPECT_EQ(Run({"-Q"}), 255);
  std::string console = Console();
  EXPECT_GT(console.size(), 1u);  // the survey's drive lines
  EXPECT_EQ(console.find("SETUP"), std::string::npos);
  EXPECT_EQ(console.find("Error Code"), std::string::npos);
}

// The expected text fixes the order of start-up: the machine is surveyed before the program file
// is named, and the script is compiled before the windows start.
TEST_F(StartupTest, StartupTraceLinesInOrder) {
  Machine();
  Product("TestMode\r\n");
  EXPECT_EQ(Run({"-DG1"}), 31);
  EXPECT_EQ(Console(),
            "\nParsing command line arguments\nInstalling critical error handler\nInstalling control-Break handler\n"
            "Getting hardware configuration\nDetermining CPU type\nDetermining video adapter type\n"
            "Determining keyboard type\nBuilding map of system's disk drives\nAttempting to locate Microsoft Windows\n"
            "Checking for CD-ROM drives\nInitializing multilingual case handler\nSetting cursor off\n"
            "\nSETUP\nReading script\n\nCompiling script\nInitializing windowing routines\n"
            "Calling script interpreter\n\n");
}

TEST_F(StartupTest, StatementLogRecordsEveryStatementButAssignments) {
  Machine();
  Product("TestMode\r\n\r\nDelayScreenDraw\r\n");
  EXPECT_EQ(Run({"-DG2C:\\STMT.LOG"}), 31);
  EXPECT_EQ(testing::ReadHostFile(machine_->DrivePath('C') / "STMT.LOG"), "1. TestMode\r\n3. DelayScreenDraw\r\n");
  // A second run appends.
  EXPECT_EQ(Run({"-DG2C:\\STMT.LOG"}), 31);
  EXPECT_EQ(testing::ReadHostFile(machine_->DrivePath('C') / "STMT.LOG"),
            "1. TestMode\r\n3. DelayScreenDraw\r\n1. TestMode\r\n3. DelayScreenDraw\r\n");
}

// The machine has no drive Q, so the log cannot be made. It is tried again at the next statement,
// hence two answers for two statements.
TEST_F(StartupTest, StatementLogThatCannotBeCreatedAsksWhetherToContinue) {
  Machine("y y");
  Product("TestMode\r\nDelayScreenDraw\r\n");
  EXPECT_EQ(Run({"-DG2Q:\\STMT.LOG"}), 31);
  EXPECT_TRUE(Shown("\nOn script line 1 we had a problem:\nUnable to create Q:\\STMT.LOG\nContinue installing?\n"));
}

// The report keeps the 3 set by the hook; with no such setting the same statement ends the run
// with 31.
TEST_F(StartupTest, FatalReportEndsWithTheExitCodeTheRunHas) {
  Machine("Enter");
  Product("TestMode\r\nForceError\r\n");
  options_.prepare = [](Installer& installer) { installer.run.exitCode = 3; };
  EXPECT_EQ(Run({}), 3);
  EXPECT_TRUE(Shown("On script line 2 we had a problem:\n \nError Code 2172\n"));
}

// Every statement of the language has its handler; a build without one (here
// made by taking ForgetTextFile's away) says so clearly when it is reached.
TEST_F(StartupTest, StatementsNotBuiltYetAreReportedClearly) {
  Machine("Enter");
  Product("TestMode\r\nForgetTextFile C:\\X.TXT\r\n");
  options_.prepare = [](Installer& installer) {
    // The opcodes skipped here are those not expected to have a handler, so a new statement that
    // lacks one fails with its keyword shown.
    for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
      const StatementOwner owner = OwnerOf(opcode);
      if (owner == StatementOwner::kNotAvailable || owner == StatementOwner::kNoAction ||
          owner == StatementOwner::kCompileMarker || HasNoRunTimeAction(opcode) || opcode == op::kWorkingDirectory) {
        continue;
      }
      EXPECT_TRUE(installer.statements.Has(opcode)) << KeywordText(opcode);
    }
    // Has to follow the loop, which would otherwise fail on this opcode.
    installer.statements.Register(op::kForgetTextFile, nullptr);
  };
  EXPECT_EQ(Run({}), 31);
  EXPECT_TRUE(Shown("The statement ForgetTextFile is not available in this version yet."));
}

TEST_F(StartupTest, SpeakSwitchesTheModuleAtRunTime) {
  Machine("y j");
  // 222 entries give message numbers 0 to 221, filled with m unless replaced. Messages 2 and 4
  // hold the keys for yes and no, which makes j a valid answer.
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"m"});
  messages[2] = {"J"};
  messages[4] = {"N"};
  messages[128] = {"Wir haben einen Fehler:"};
  Put("GERMAN.LRM", testing::ModuleOf(messages));
  Product("Speak german\r\nTestMode\r\n");
  // The statement log cannot be made: the question comes in the new language.
  EXPECT_EQ(Run({"-DG2Q:\\X.LOG"}), 31);
  std::string console = Console();
  EXPECT_TRUE(Shown("We've encountered an error as follows:"));  // before Speak
  EXPECT_TRUE(Shown("Wir haben einen Fehler:"));                  // after Speak
}

TEST_F(StartupTest, SpeakOfAMissingModuleIsError232) {
  Machine("Enter");
  Product("Speak klingon\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_TRUE(Shown("Error Code 2232\n"));
}

// The file name picks the module: GERMAN.LRM holds the English one here. Both runs end with 255,
// so the console text of the second is what shows the error.
TEST_F(StartupTest, SpeakOnTheCommandLineChoosesTheModule) {
  Machine();
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  Put("SETUP.INF", "TestMode\r\n");
  Put("GERMAN.LRM", EnglishModule());
  EXPECT_EQ(Run({"SPEAK", "german", "-v"}), 255);
  Machine();
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  Put("SETUP.INF", "TestMode\r\n");
  EXPECT_EQ(Run({"SPEAK", "german", "-v"}), 255);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2232\n\n");
}

TEST_F(StartupTest, ExitHandlerPrintsTheExitMessageAndTheMemoryNotice) {
  Machine();
  Product("TestMode\r\n");
  options_.prepare = [](Installer& installer) {
    installer.exitState.exitMessage = "Thank you.";
    installer.exitState.outOfMemory = true;
  };
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(),
            "\nSETUP\n"
            "\nSorry, but not enough memory is available.  Temporary"
            "\nunloading of any memory resident programs may help.\n"
            "\n\nThank you.\n\n");
}

// The scripts end in three ways: normally, on a compile error, and on a fatal report. Comparing
// the exact list catches a step that is missing, repeated or moved.
TEST_F(StartupTest, ExitStepsRunOnceInOrderOnEveryPath) {
  static std::vector<std::string> s_steps;
  for (const char* script : {"TestMode\r\n", "FooBar\r\n", "ForceError\r\n"}) {
    Machine("Enter");
    Product(script);
    s_steps.clear();
    options_.prepare = [](Installer& installer) {
      installer.exitState.restoreScreen = [] { s_steps.push_back("screen"); };
      installer.exitState.restoreControlBreak = [] { s_steps.push_back("break"); };
      installer.exitState.removeTemporaryFiles = [] { s_steps.push_back("files"); };
    };
    EXPECT_EQ(Run({}), 31);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"screen", "break", "files"})) << script;
  }
}

TEST_F(StartupTest, OutOfMemoryNoticeInExtractionModeComesFromTheModule) {
  Machine("Enter");
  Product("TestMode\r\n");
  options_.prepare = [](Installer& installer) { installer.exitState.outOfMemory = true; };
  EXPECT_EQ(Run({"-x"}), 31);
  EXPECT_NE(Console().find("\nSorry, but not enough memory is available.  Temporary"), std::string::npos);
  EXPECT_EQ(Console().find("2126"), std::string::npos);
}

// With no product on the machine the run fails before a module is read, so the exit handler has no
// message text and reports the shortage by number.
TEST_F(StartupTest, OutOfMemoryBeforeTheModuleIs2126) {
  Machine();
  options_.prepare = [](Installer& installer) { installer.exitState.outOfMemory = true; };
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nError Code 2020, file \n\nError Code 2126\n\n");
}

TEST_F(StartupTest, ExtractionRunsTheGeneratedQueueScript) {
  Machine("Enter");
  Product("FooBar\r\n");  // not read in extraction mode
  EXPECT_EQ(Run({"-x", "*.TXT"}), 31);
  // The generated QueFiles looks for the library, which this product lacks.
  EXPECT_TRUE(Shown("No library for queued files."));
  EXPECT_EQ(Console().find("Error Code 2025"), std::string::npos);
}

TEST_F(StartupTest, MissingPlaceholderArgumentIsError999) {
  Machine("Enter");
  Product("TestMode\r\nBeep\r\n");
  options_.prepare = [](Installer& installer) {
    installer.statements.Register(9, [](Installer& in) { in.catalog.GetMessage(129); });
  };
  EXPECT_EQ(Run({}), 31);
  // GetMessage reports the 0-based line of the current statement.
  EXPECT_TRUE(Shown("On script line 1 we had a problem:\n \nError Code 2999\n"));
}

TEST_F(StartupTest, ReportTextsWithoutTheirArgumentsDoNotReportForEver) {
  Machine("Enter Enter");
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"m"});
  messages[2] = {"Y"};
  messages[4] = {"N"};
  messages[129] = {"Line %1 of %2"};  // %2 is never given
  messages[210] = {"Error %1"};
  Put("ODD.LRM", testing::ModuleOf(messages));
  Product("Speak odd\r\nForceError\r\n");
  EXPECT_EQ(Run({}), 31);
  // GetMessage reports with the 0-based line of the statement.
  EXPECT_TRUE(Shown("\nLine 1 of \n \nError 2999\n"));
}

TEST_F(StartupTest, KeywordInsideABlockIsWarnedOnceWithL) {
  Machine("Enter");
  Product("AddFiles\r\n  Beep\r\n  Delay\r\nEndAddFiles\r\n");
  EXPECT_EQ(Run({"-L"}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\nError Code 2246 on line 2\n Press a key to continue.\n\n");
}

TEST_F(StartupTest, LongScriptShowsTheReadingBar) {
  Machine();
  // TestMode with CRLF is 10 bytes, so the loop stops at 10010 bytes, the first length above
  // 10000.
  std::string script;
  while (script.size() <= 10000) script += "TestMode\r\n";
  Product(script);
  EXPECT_EQ(Run({}), 31);
  std::string console = Console();
  ASSERT_EQ(console.substr(0, 7), "\nSETUP\n");
  EXPECT_EQ(console.substr(7, 21), std::string(21, ' '));
  EXPECT_EQ(console.substr(console.size() - 41), std::string(20, '\b') + std::string(20, '\xFE') + "\n");
}

TEST_F(StartupTest, VariablesAreDefinedAssignedAndExpandedIntoArguments) {
  Machine("Enter");
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"m"});
  messages[2] = {"J"};
  messages[4] = {"N"};
  messages[125] = {".c Taste!"};
  messages[129] = {"Zeile %1:"};
  messages[210] = {"Fehler %1"};
  Put("GERMAN.LRM", testing::ModuleOf(messages));
  Product(
      "DefineVariables\r\n  Text [Lang] := english\r\nEndDefineVariables\r\n"
      "[Lang] := german\r\nSpeak [Lang]\r\nForceError\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\n");
  EXPECT_TRUE(Shown("Zeile 6:\nFehler 2172\nTaste!"));
}

// The compiler accepts := with an undefined name and the lookup fails when the line runs, so the
// report is a window and not a console line.
TEST_F(StartupTest, AssignmentToAnUnknownVariableIsError99) {
  Machine("Enter");
  Product("TestMode\r\nMissing := 5\r\n");
  EXPECT_EQ(Run({}), 31);
  EXPECT_TRUE(Shown("On script line 2 we had a problem:\n \nError Code 2099\n"));
}

// The key is one byte, so 300 does not fit. No 2020 appears although C: has no product, so the
// setting is checked before the program file is searched for.
TEST_F(StartupTest, BadScrambleKeySettingIsRefused) {
  Machine();
  options_.scrambleKeySetting = "300";
  EXPECT_EQ(Run({}), 255);
  EXPECT_EQ(Console(), "");
}

TEST_F(StartupTest, ScriptScrambledWithAnotherKeyIsReadWithThatSetting) {
  Machine();
  Put("SETUP.EXE", InstallerFile(EnglishModule(), "TestMode\r\n", 0x21));
  options_.scrambleKeySetting = "0x21";
  EXPECT_EQ(Run({}), 31);
  EXPECT_EQ(Console(), "\nSETUP\n\n");
}

}  // namespace
}  // namespace qm
