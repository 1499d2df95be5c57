/*
 * Starts programs by their DOS paths through Machine::RunProgram and checks what reaches the host
 * and what comes back. The path is first looked up on the machine's drives, and a failure there
 * ends the call as kNotFound. After that a runner takes over: most tests let real scripts run,
 * while one puts in a RecordingRunner to inspect the request itself. A script has to be written to
 * the test drive and made executable before it is run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "machine/test_machine.h"

namespace qm {
namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty text, which then fails
// the caller's comparison.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The add option keeps the permissions already set; replacing them would take away the right to
// read the script.
void MakeExecutable(const std::filesystem::path& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

// Records what it was asked to run.
class RecordingRunner : public ProgramRunner {
 public:
  // The runner is handed over to the machine, so it writes to the caller's list, which must
  // outlive it.
  explicit RecordingRunner(std::vector<ProgramRequest>& requests) : requests_(requests) {}
  // No process is started. The fixed exit code 3 lets the test see that the runner's result is
  // passed back.
  ProgramResult Run(const ProgramRequest& request) override {
    requests_.push_back(request);
    return ProgramResult{ProgramOutcome::kExited, 3, 0};
  }

 private:
  std::vector<ProgramRequest>& requests_;
};

TEST(CommandTail, SplitsAtBlanksAndKeepsQuotedParts) {
  struct Case {
    const char* tail;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"/S A:\\ C:\\GAMES", {"/S", "A:\\", "C:\\GAMES"}},
      {"  one\ttwo  ", {"one", "two"}},
      {"\"two words\" three", {"two words", "three"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"$(rm -rf x) ;ls |more", {"$(rm", "-rf", "x)", ";ls", "|more"}},
  };
  // Quotes group blanks but do not end a word: a"b c"d is the single word ab cd. Backslashes and
  // shell signs such as $ ; | are ordinary characters.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.words) << c.tail;
}

TEST(MachinePrograms, HostScriptRunsWithItsWordsInTheCurrentDirectory) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  // The script writes its directory, then each argument in brackets on its own line, so the word
  // boundaries show in the output.
  ASSERT_TRUE(test.WriteHostFile('C', "TOOLS/RUN.SH",
                                 "#!/bin/sh\npwd > OUT.TXT\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> OUT.TXT; done\nexit 7\n"));
  MakeExecutable(test.DrivePath('C') / "TOOLS" / "RUN.SH");
  std::filesystem::create_directories(test.DrivePath('C') / "WORK");
  Machine& machine = test.Get();
  ASSERT_EQ(machine.Files().ChangeDirectory("C:\\WORK"), DosError::kNone);

  // The path is in lower case while the host file is in capitals, as DOS ignores case.
  ProgramResult result = machine.RunProgram("c:\\tools\\run.sh", "one \"two words\" $(touch PWNED) ;rm");
  EXPECT_EQ(result.outcome, ProgramOutcome::kExited);
  EXPECT_EQ(result.exitCode, 7);
  // pwd may print the path with links resolved, so the expected path is made canonical too.
  std::filesystem::path work = std::filesystem::canonical(test.DrivePath('C') / "WORK");
  EXPECT_EQ(ReadHostFile(work / "OUT.TXT"),
            work.string() + "\n[one]\n[two words]\n[$(touch]\n[PWNED)]\n[;rm]\n");
  // A shell evaluating the tail would have run touch in WORK and left this file.
  EXPECT_FALSE(std::filesystem::exists(work / "PWNED"));
}

TEST(MachinePrograms, RelativeProgramPathsUseTheCurrentDirectory) {
  std::vector<ProgramRequest> requests;
  TestMachineOptions options;
  options.runner = std::make_unique<RecordingRunner>(requests);
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "GAMES/setup.exe", "MZ"));
  Machine& machine = test.Get();
  ASSERT_EQ(machine.Files().ChangeDirectory("C:\\GAMES"), DosError::kNone);
  ProgramResult result = machine.RunProgram("SETUP.EXE", " /Q  /D:C:\\GAMES");
  EXPECT_EQ(result.outcome, ProgramOutcome::kExited);
  EXPECT_EQ(result.exitCode, 3);
  ASSERT_EQ(requests.size(), 1u);
  const ProgramRequest& request = requests[0];
  EXPECT_EQ(request.dosProgram, "C:\\GAMES\\SETUP.EXE");
  EXPECT_EQ(request.hostProgram, std::filesystem::canonical(test.DrivePath('C') / "GAMES" / "setup.exe"));
  // The tail keeps its leading and double blanks, beside the separate list of split words.
  EXPECT_EQ(request.commandTail, " /Q  /D:C:\\GAMES");
  EXPECT_EQ(request.arguments, (std::vector<std::string>{"/Q", "/D:C:\\GAMES"}));
  EXPECT_EQ(request.dosWorkingDirectory, "C:\\GAMES");
  EXPECT_EQ(request.hostWorkingDirectory, std::filesystem::canonical(test.DrivePath('C') / "GAMES"));
}

TEST(MachinePrograms, ADosProgramIsThereButCannotRunOnTheHost) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "INSTALL.EXE", "MZ\x90\x00"));
  // The first try meets a file without execute permission: it is found, so the outcome is not
  // kNotFound.
  ProgramResult result = test.Get().RunProgram("C:\\INSTALL.EXE", "");
  EXPECT_EQ(result.outcome, ProgramOutcome::kCannotRun);
  // Executable but not a host format either.
  MakeExecutable(test.DrivePath('C') / "INSTALL.EXE");
  result = test.Get().RunProgram("C:\\INSTALL.EXE", "");
  EXPECT_EQ(result.outcome, ProgramOutcome::kCannotRun);
}

TEST(MachinePrograms, NothingOutsideTheDriveCanBeRun) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  // Both links lie on C: but lead out of its folder, so the place a path finally resolves to has
  // to count.
  std::filesystem::create_symlink("/bin/sh", test.DrivePath('C') / "SH");
  std::filesystem::create_directory_symlink("/bin", test.DrivePath('C') / "BIN");
  // Links, climbing with .., bare host paths, a missing file, an unknown drive and the root
  // directory all end in the same outcome.
  for (const char* path : {"C:\\SH", "C:\\BIN\\SH", "C:\\..\\..\\..\\bin\\sh", "/bin/sh", "C:/../../bin/sh",
                           "C:\\MISSING.EXE", "Q:\\X.EXE", "C:\\", ""}) {
    ProgramResult result = machine.RunProgram(path, "-c \"touch /tmp/should-not-exist\"");
    EXPECT_EQ(result.outcome, ProgramOutcome::kNotFound) << path;
  }
}

TEST(MachinePrograms, AProgramEndedBySignalIsReportedAsInterrupted) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  // $$ is the script's own process number, so it ends itself; the sleep is reached just if the
  // signal fails to stop it.
  ASSERT_TRUE(test.WriteHostFile('C', "KILLME.SH", "#!/bin/sh\nkill -TERM $$\nsleep 5\n"));
  MakeExecutable(test.DrivePath('C') / "KILLME.SH");
  ProgramResult result = test.Get().RunProgram("C:\\KILLME.SH", "");
  // For this outcome exitCode holds the signal number and not an exit status.
  EXPECT_EQ(result.outcome, ProgramOutcome::kInterrupted);
  EXPECT_EQ(result.exitCode, 15);  // SIGTERM
}

}  // namespace
}  // namespace qm
