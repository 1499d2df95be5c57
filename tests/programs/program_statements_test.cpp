// DOSCommand, OSCommand, Run, ExitToDOS and Reboot through whole runs on a
// test machine; the DOS runner records what it was asked and what the user
// saw then, and answers as the test says.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "exec/swap_file.h"
#include "machine/dos_attributes.h"
#include "machine/dos_find.h"
#include "machine/screen_log.h"
#include "program_test_support.h"

namespace qm::program_test {
namespace {

namespace fs = std::filesystem;

// Scripts run from start to end on a test machine, and the tests check which program was
// requested, what was on the screen at that moment and which codes the script saw afterwards. Each
// test builds the machine, puts files on its drives, queues the outcomes in outcomes_ and only
// then calls RunLines. The recorder stores requests in runs_ and hands out the queued outcomes, so
// the DOS programs placed on the drives are looked up but not executed. Scripts pass values back
// through the run's exit code, often several combined in one number.
constexpr std::uint8_t kWhiteOnBlue = 0x1F;

bool AllBlank(const std::vector<Cell>& cells, std::uint8_t attribute) {
  return std::all_of(cells.begin(), cells.end(),
                     [attribute](const Cell& c) { return c.character == ' ' && c.attribute == attribute; });
}

// Runs on the configuration before the machine is built. The programs lie in TOOLS, the second
// entry, so a lookup has to get past C:\DOS first.
void WithPath(MachineConfig& config) { config.environment.Set("PATH", "C:\\DOS;C:\\TOOLS"); }

TEST_F(ProgramRun, ComspecsOwnFileIsTheCommandProcessorWhenItIsOnADrive) {
  Machine("Enter");
  // The 2 expected below can come only from this outcome, since the COMMAND.COM put on the drive
  // would exit with 0.
  outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 2, " Volume in drive C has no label\r\n"}};
  Put('C', "COMMAND.COM", ExitWith(0));
  const int code = RunLines({"ClearScreen", "OSCommand VER /R", "[QUILLMARExitCode] := DOSEXITCODE"});
  ASSERT_EQ(runs_.size(), 1u) << Screens();
  EXPECT_EQ(runs_[0].run.commandLine, "C:\\COMMAND.COM /e:1536 /c VER /R");
  EXPECT_TRUE(AllBlank(runs_[0].cells, 0x07));
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(Shown(" Volume in drive C has no label\nPress a key to return to the installer.")) << Screens();
}

TEST_F(ProgramRun, TheBuiltInCommandProcessorTakesAMissingComspecsPlace) {
  // One Enter answers the prompt after the command, the other PressAnyKey.
  Machine("Enter Enter");
  outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 0, "DIR OUTPUT\r\n"}};
  const int code = RunLines(
      {"ClearScreen", "DOSCommand DIR *.* WhiteOnBlue", "PressAnyKey", "[QUILLMARExitCode] := DOSERRORCODE"});
  ASSERT_EQ(runs_.size(), 1u) << Screens();
  // The colour word is taken off the command line and sets the attribute of the cleared screen
  // instead.
  EXPECT_EQ(runs_[0].run.commandLine, "Z:\\COMMAND.COM /e:1536 /c DIR *.*");
  EXPECT_TRUE(AllBlank(runs_[0].cells, kWhiteOnBlue));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Shown("DIR OUTPUT\nPress a key to return to the installer.")) << Screens();
  // The installer's screen comes back: PressAnyKey's box stands on it alone.
  const std::string screens = Screens();
  // Searches from the last screen header on, so the output may stand in earlier screens but not in
  // the final one.
  EXPECT_EQ(screens.find("DIR OUTPUT", screens.rfind("--- screen ")), std::string::npos) << screens;
}

TEST_F(ProgramRun, RunFindsTheProgramTakesTrailingOptionsAndRecordsTheCodes) {
  Machine("Enter Enter Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, WithPath);
  Put('C', "TOOLS/SETUP.COM", ExitWith(5));
  Put('C', "TOOLS/COPY.COM", ExitWith(0));
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  // Three outcomes for four Run lines: MISSING is not found and never reaches the runner, so it
  // uses none up.
  outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 5, {}}, DosRunOutcome{DosRunEnd::kExited, 0, {}},
               DosRunOutcome{DosRunEnd::kExited, 3, {}}};
  const int code = RunLines({"ClearScreen", "Run SETUP quietly noprompt", "[Number1] := DOSEXITCODE", "Run MISSING",
                             "[Number2] := DOSERRORCODE", "[Number3] := DOSEXITCODE", "Run COPY quietly A: B:",
                             "Run C:\\TOOLS\\E3 /X   ", "[Number4] := DOSEXITCODE",
                             "[QUILLMARExitCode] := [Number1] + [Number2] + [Number3] * 100 + [Number4] * 10"});
  // The sum is 164. The zero shows that the failed Run MISSING reset DOSEXITCODE, which SETUP had
  // left at 5; a leftover 5 would add 500.
  EXPECT_EQ(code, 5 + 129 + 0 * 100 + 3 * 10) << Screens();
  ASSERT_EQ(runs_.size(), 3u);
  EXPECT_EQ(runs_[0].run.commandLine, "C:\\TOOLS\\SETUP.COM");
  EXPECT_FALSE(AllBlank(runs_[0].cells, 0x07)) << "quietly leaves the installer's screen";
  EXPECT_EQ(runs_[1].run.commandLine, "C:\\TOOLS\\COPY.COM quietly A: B:");
  EXPECT_TRUE(AllBlank(runs_[1].cells, 0x07));
  EXPECT_EQ(runs_[2].run.commandLine, "C:\\TOOLS\\E3.COM /X");
  // MISSING, COPY and E3 prompt; SETUP does not. Every key is used.
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(ProgramRun, BatchFilesRunWithTheirParametersAndUseSecondGoesThroughTheCommandProcessor) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, WithPath);
  Put('C', "TOOLS/INST.BAT", "@ECHO OFF\r\nE3\r\n");
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  // Only the batch file has a queued outcome; the second run gets the recorder's default exit code
  // 0. That is why the script saves the 3 in Number1 first.
  outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 3, {}}};
  const int code = RunLines({"Run C:\\TOOLS\\INST.BAT ONE TWO noprompt", "[Number1] := DOSEXITCODE",
                             "Run E3 /Q usesecond quietly", "[QUILLMARExitCode] := [Number1]"});
  EXPECT_EQ(code, 3) << Screens();
  ASSERT_EQ(runs_.size(), 2u);
  ASSERT_TRUE(runs_[0].run.batchText);
  // The batch text arrives byte for byte with its CR LF line ends, and the parameters come
  // separately, without the option word.
  EXPECT_EQ(*runs_[0].run.batchText, "@ECHO OFF\r\nE3\r\n");
  EXPECT_EQ(runs_[0].run.parameters, "ONE TWO");
  // With usesecond the name is passed on as written, neither searched on the PATH nor given an
  // extension.
  EXPECT_EQ(runs_[1].run.commandLine, "Z:\\COMMAND.COM /e:1536 /c E3 /Q");
}

TEST_F(ProgramRun, AProgramThatCouldNotCompleteOrStartTellsWhyInDosErrorCode) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, WithPath);
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  outcomes_ = {DosRunOutcome{DosRunEnd::kTimeLimit, 0, "waiting\r\n"}, DosRunOutcome{DosRunEnd::kNoEmulator, 0, {}},
               DosRunOutcome{DosRunEnd::kFailed, 0, {}}};
  const int code = RunLines({"Run E3 noprompt", "[Number1] := DOSERRORCODE", "Run E3 noprompt",
                             "[Number2] := DOSERRORCODE", "Run E3 noprompt", "[Number3] := DOSERRORCODE",
                             "[Number4] := DOSEXITCODE",
                             "[QUILLMARExitCode] := [Number1] - [Number2] - [Number3] - [Number4]"});
  // The time limit gives 255, the missing emulator 11 and the failed run 31, which leaves 213.
  // Added up they would make 297, more than a one-byte exit code can hold.
  EXPECT_EQ(code, 255 - 11 - 31 - 0) << Screens();
  EXPECT_EQ(runs_.size(), 3u);
}

TEST_F(ProgramRun, ANoticeSaysWhenDosboxIsMissing) {
  Machine("Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, WithPath);
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  outcomes_ = {DosRunOutcome{DosRunEnd::kNoEmulator, 0, {}}};
  const int code = RunLines({"Run E3", "[QUILLMARExitCode] := DOSERRORCODE"});
  EXPECT_EQ(code, 11);
  EXPECT_TRUE(Shown("quillmar: DOSBox runs DOS programs and is not installed (package dosbox)\n"
                    "Press a key to return to the installer."))
      << Screens();
}

// Puts a host shell script under a DOS program's name. RAN.TXT shows whether it ran and with which
// first argument, and exit code 4 shows that its own status came back.
class HostPrograms : public ProgramRun {
 protected:
  void PutScript() {
    Put('C', "TOOLS/HOSTY.COM", "#!/bin/sh\necho \"$1\" > RAN.TXT\nexit 4\n");
    // The host starts a script only if its execute permission is set, so the mode is set
    // explicitly.
    ASSERT_EQ(::chmod(Host('C', "TOOLS/HOSTY.COM").c_str(), 0755), 0);
  }
};

TEST_F(HostPrograms, AreRefusedUnlessAllowed) {
  Machine();
  PutScript();
  const int code = RunLines({"Run C:\\TOOLS\\HOSTY.COM hello quietly", "[QUILLMARExitCode] := DOSERRORCODE"});
  EXPECT_EQ(code, 11) << Screens();
  EXPECT_TRUE(runs_.empty());
  EXPECT_FALSE(fs::exists(Host('C', "RAN.TXT")));
}

TEST_F(HostPrograms, RunWithTheirArgumentsWhenAllowed) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}},
          [](MachineConfig& config) { config.programs.allowHostPrograms = true; });
  PutScript();
  // The quoted part and the text joined to it form one argument. The semicolon reaches the script
  // as plain text; a shell reading this line would have ended the command there.
  const int code = RunLines({"Run C:\\TOOLS\\HOSTY.COM \"two words\";rm quietly", "[QUILLMARExitCode] := DOSEXITCODE"});
  EXPECT_EQ(code, 4) << Screens();
  // A host program bypasses the DOS runner, so nothing is recorded.
  EXPECT_TRUE(runs_.empty());
  EXPECT_EQ(testing::ReadHostFile(Host('C', "RAN.TXT")), "two words;rm\n");
}

// The swap of "swapout": a hidden file of the installer's size where TMP
// says, while the program runs, and gone afterwards.
class Swap : public ProgramRun {
 protected:
  // Runs one program with swapout and looks for the swap file twice: from onRun_ while the program
  // counts as running, and by its exact name after the run. The callback must be set before
  // RunLines.
  void Expect(const std::string& directory, const std::string& pattern) {
    Put('C', "TOOLS/E3.COM", ExitWith(3));
    outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 3, {}}};
    // The type needs its qm:: prefix because the fixture's Machine method hides the plain name.
    onRun_ = [this, directory, pattern](qm::Machine& machine) {
      FindData found;
      ASSERT_EQ(machine.Files().FindFirst(directory + pattern, kDosAttrHidden, found), DosError::kNone)
          << directory << pattern;
      // Searching with the hidden attribute also returns ordinary files, so the attribute of the
      // match is checked separately.
      EXPECT_NE(found.entry.attribute & kDosAttrHidden, 0);
      EXPECT_EQ(found.entry.size, SwapImageBytes(machine.Facts()));
      swapName_ = directory + found.entry.name;
    };
    const int code = RunLines({"Run C:\\TOOLS\\E3 swapout quietly", "[QUILLMARExitCode] := DOSEXITCODE"});
    EXPECT_EQ(code, 3) << Screens();
    ASSERT_EQ(runs_.size(), 1u);
    // A failed ASSERT inside the callback leaves only the callback. The name is then still empty,
    // and this line stops the test.
    ASSERT_FALSE(swapName_.empty());
    FindData found;
    EXPECT_NE(machine_->Get().Files().FindFirst(swapName_, kDosAttrHidden, found), DosError::kNone) << swapName_;
  }
  std::string swapName_;
};

TEST_F(Swap, GoesToAHiddenFileInTmpThatIsRemovedAfterwards) {
  Machine();
  fs::create_directories(Host('C', "TEMP"));
  Expect("C:\\TEMP\\", "*.*");
}

TEST_F(Swap, GoesToTheCurrentDirectoryWhenTmpNamesNoDirectory) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}},
          [](MachineConfig& config) { config.environment.Set("TMP", "C:\\GONE\\"); });
  // The pattern has no extension, so the swap file's name must have none. The directories in the
  // root do not match, because the search does not ask for directories.
  Expect("C:\\", "????????");
}

TEST_F(Swap, UsesTheOldNamesBeforeDos3) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}},
          [](MachineConfig& config) { config.facts.dos.major = 2; config.facts.dos.minor = 11; });
  fs::create_directories(Host('C', "TEMP"));
  // The first name is occupied, so the next one must be tried: the last letter moves from AAA to
  // AAB and the existing file is left alone.
  Put('C', "TEMP/$$AAAAAA.AAA", "taken");
  Expect("C:\\TEMP\\", "$$AAAAAA.AAB");
}

TEST_F(Swap, ThatCannotBeWrittenKeepsTheProgramFromStarting) {
  TestDriveSpec small{'C'};
  small.capacity = 96 * 1024;  // less than the installer's image of 192 KB
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, small});
  fs::create_directories(Host('C', "TEMP"));
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  const int code = RunLines({"Run C:\\TOOLS\\E3 swapout quietly", "[QUILLMARExitCode] := DOSERRORCODE"});
  EXPECT_EQ(code, 128) << Screens();
  EXPECT_TRUE(runs_.empty());
  // No partly written swap file may stay behind after the failure.
  EXPECT_TRUE(fs::is_empty(Host('C', "TEMP")));
}

TEST_F(Swap, NeedsNoFileWhenExpandedMemoryTakesTheImage) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, [](MachineConfig& config) {
    config.facts.memory.ems = true;
    // Expanded memory pages are 16 KB, so 64 of them give 1024 KB, ample for the 192 KB image.
    config.facts.memory.emsTotalPages = 64;
    config.facts.memory.emsFreePages = 64;
  });
  fs::create_directories(Host('C', "TEMP"));
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  // Checked while the program counts as running, since a swap file would be gone again by the end
  // of the run.
  onRun_ = [this](qm::Machine&) { EXPECT_TRUE(fs::is_empty(Host('C', "TEMP"))); };
  const int code = RunLines({"Run C:\\TOOLS\\E3 swapout quietly", "[QUILLMARExitCode] := DOSERRORCODE"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(ProgramRun, NoReturnHandsOverAfterTheExitPathAndEndsWithTheProgramsCode) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}}, WithPath);
  Put('C', "TOOLS/E3.COM", ExitWith(3));
  outcomes_ = {DosRunOutcome{DosRunEnd::kExited, 3, {}}};
  bool exitPathDone = false;
  // Reads the screen at the moment of the handover, when the loading line must already be there.
  // The flag is captured by reference and has to outlive RunLines.
  onRun_ = [&exitPathDone](qm::Machine& machine) {
    const std::string screen = FormatScreenRows(machine.Video());
    exitPathDone = screen.find("Loading E3...") != std::string::npos;
  };
  const int code = RunLines({"[QUILLMARExitCode] := 7", "Run E3 /Q ONE noreturn", "[QUILLMARExitCode] := 9"});
  // The program's 3 replaces the 7 set before it, and the 9 shows that no later line ran.
  EXPECT_EQ(code, 3);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].run.commandLine, "C:\\TOOLS\\E3.COM /Q ONE");
  EXPECT_TRUE(exitPathDone);
}

TEST_F(ProgramRun, ExitToDosWithoutATerminalShowsThePromptAndComesBack) {
  Machine("Enter");
  const int code = RunLines({"ClearScreen", "[Number1] := DOSEXITCODE", "ExitToDOS", "PressAnyKey",
                             "[QUILLMARExitCode] := DOSEXITCODE + 40"});
  // 40 means that DOSEXITCODE is 0 after the return.
  EXPECT_EQ(code, 40) << Screens();
  EXPECT_TRUE(runs_.empty());
  // In a DOS prompt $_ starts a new line, $P gives the current path and $G the > sign, so the hint
  // stands above a prompt such as C:\>.
  EXPECT_EQ(machine_->Get().Environment().Get("PROMPT"), "Type EXIT to return to the installer...$_$P$G");
}

TEST_F(ProgramRun, RebootEndsTheRunWithTheScriptsExitCode) {
  struct Case {
    const char* line;
    int dosMajor;
    const char* shown;  // the report, when one is made
  };
  // Only warm and cold, in either case, end without a report. A missing or unknown word gives its
  // own message, and DOS version 20 gets one even for a valid word.
  const Case cases[] = {{"Reboot warm", 6, nullptr}, {"Reboot COLD", 6, nullptr}, {"Reboot", 6, "2163"},
                        {"Reboot hot", 6, "2116"}, {"Reboot warm", 20, "2134"}};
  for (const Case& c : cases) {
    runs_.clear();
    // Each case gets a fresh machine, so one case's screens cannot satisfy the next one's check.
    Machine("Enter Enter Enter", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}},
            [&c](MachineConfig& config) { config.facts.dos.major = c.dosMajor; });
    const int code = RunLines({"[QUILLMARExitCode] := 7", c.line, "[QUILLMARExitCode] := 9"});
    // 7 in every case, reports included: the run stops at the Reboot line and the 9 is not
    // reached.
    EXPECT_EQ(code, 7) << c.line << Screens();
    if (c.shown) EXPECT_TRUE(Shown(c.shown)) << c.line << Screens();
  }
}

}  // namespace
}  // namespace qm::program_test
