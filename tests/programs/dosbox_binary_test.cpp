// The real quillmar binary, headless, with DOSBox really started: tiny DOS
// programs made from bytes run with their exit codes, console output and
// arguments; a batch file's exit code; a program that waits for a key ends at
// the time limit. Without DOSBox, and for host executables on a drive, the
// program is refused. Each DOSBox start costs about 0.7 s, so one run holds
// most of the cases.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "program_test_support.h"

namespace qm::program_test {
namespace {

// Writes its command tail (PSP 80h/81h) to standard output, then ends with 7.
// MOV CL,[80h]; XOR CH,CH; MOV AH,40h; MOV BX,1; MOV DX,81h; INT 21h; MOV AX,4C07h; INT 21h
const std::string kEchoTail =
    std::string("\x8A\x0E\x80\x00\x32\xED\xB4\x40\xBB\x01\x00\xBA\x81\x00\xCD\x21\xB8\x07\x4C\xCD\x21", 21);

class Dosbox : public BinaryRun {
 protected:
  void SetUp() override {
    BinaryRun::SetUp();
    PutC("TOOLS/E3.COM", ExitWith(3));
    PutC("TOOLS/SETUP.COM", ExitWith(5));
    PutC("TOOLS/COPY.COM", kEchoTail);
    PutC("TOOLS/WAITKEY.COM", WaitForKeyThenExit());
    PutC("TOOLS/INST.BAT", "@ECHO OFF\r\nECHO hello from the batch file\r\nE3\r\n");
    test_support::WriteFile(root_ / "outside" / "SECRET.TXT", "secret");
    PutC("TOOLS/MNT.BAT", "@ECHO OFF\r\nZ:\\MOUNT E " + (root_ / "outside").string() + "\r\nDIR E:\\\r\n");
    // The limit counts from DOSBox's start, which takes most of a second and
    // longer on a loaded machine: 4 s leaves the quick programs their room.
    test_support::WriteFile(root_ / "machine.toml",
                            "[environment]\nPATH = \"C:\\\\DOS;C:\\\\TOOLS\"\n\n[programs]\ntime_limit = 4\n");
  }
  std::vector<std::string> Profile() const { return {"--machine", (root_ / "machine.toml").string()}; }
};

TEST_F(Dosbox, ProgramsRunWithTheirCodesOutputAndArguments) {
  Bundle({"ClearScreen",
          "Run C:\\TOOLS\\E3.COM noprompt", "[Number1] := DOSEXITCODE",
          "Run SETUP quietly noprompt", "[Number2] := DOSEXITCODE",
          "Run MISSING", "[Number3] := DOSERRORCODE", "[Number4] := DOSEXITCODE",
          "Run COPY quietly A: B:", "[Number5] := DOSEXITCODE",
          "DOSCommand DIR C:\\TOOLS\\*.COM WhiteOnBlue",
          "Run C:\\TOOLS\\INST.BAT", "[Number6] := DOSEXITCODE",
          "Run WAITKEY noprompt", "[Number7] := DOSERRORCODE", "[Number8] := DOSEXITCODE",
          "Run C:\\TOOLS\\MNT.BAT",
          "PopUp \"Results [Number1] [Number2] [Number3] [Number4] [Number5] [Number6] [Number7] [Number8]\"",
          "[QUILLMARExitCode] := 9"});
  const auto started = std::chrono::steady_clock::now();
  const test_support::Outcome run = Run("Enter Enter Enter Enter Enter Enter", Profile());
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(run.exitCode, 9) << run.err << Screens();
  // E3 3, SETUP.COM along the PATH 5, MISSING 129 and 0, COPY's tail and 7,
  // the batch file's E3 3, WAITKEY ended at the time limit: 255 and 0.
  EXPECT_TRUE(Shown("Results 3 5 129 0 7 3 255 0")) << Screens();
  EXPECT_TRUE(Shown("Press a key to return to the installer.\n"             // MISSING
                    "quietly A: B:\nPress a key to return to the installer.\n"  // COPY: the words are its own
                    "E3       COM\nSETUP    COM\nPress a key to return to the installer.\n"
                    "hello from the batch file\nPress a key to return to the installer.\n"
                    "This operation is not permitted in secure mode.\nPress a key to return to the installer."))
      << Screens();
  EXPECT_EQ(Screens().find("SECRET"), std::string::npos) << "a DOS program mounts nothing more of the host";
  // About 12 s here, each DOSBox start taking most of a second; a loaded
  // machine takes longer. Under the default limit of 60 s the key-waiting
  // program alone would take longer than this bound.
  EXPECT_LT(seconds, 45.0) << "the key-waiting program is ended after four seconds";
  EXPECT_EQ(run.err, "");
}

TEST_F(Dosbox, WithoutDosboxADosProgramIsRefusedWithANotice) {
  Bundle({"Run C:\\TOOLS\\E3.COM", "[Number1] := DOSERRORCODE", "[Number2] := DOSEXITCODE",
          "[QUILLMARExitCode] := [Number1] * 10 + [Number2]"});
  const test_support::Outcome run = Run("Enter", Profile(), {{"PATH", "/nonexistent"}});
  EXPECT_EQ(run.exitCode, 110) << run.err << Screens();
  EXPECT_TRUE(Shown("quillmar: DOSBox runs DOS programs and is not installed (package dosbox)\n"
                    "Press a key to return to the installer."))
      << Screens();
}

TEST_F(Dosbox, ADriveWithALinkLeadingOutIsNotHandedToDosbox) {
  test_support::WriteFile(root_ / "outside" / "SECRET.TXT", "secret");
  std::filesystem::create_directory_symlink(root_ / "outside", root_ / "c" / "LINKED");
  Bundle({"Run C:\\TOOLS\\E3.COM", "[QUILLMARExitCode] := DOSERRORCODE"});
  const test_support::Outcome run = Run("Enter", Profile());
  EXPECT_EQ(run.exitCode, 5) << run.err << Screens();
  EXPECT_TRUE(Shown("quillmar: drive C: holds a link leading outside it; DOS programs are not run")) << Screens();
}

TEST_F(Dosbox, AHostExecutableOnADriveRunsOnlyWhenAllowed) {
  PutC("TOOLS/HOSTY.COM", "#!/bin/sh\necho \"$@\" > RAN.TXT\nexit 4\n");
  ASSERT_EQ(::chmod((root_ / "c" / "TOOLS" / "HOSTY.COM").c_str(), 0755), 0);
  Bundle({"Run C:\\TOOLS\\HOSTY.COM one two quietly", "[Number1] := DOSERRORCODE", "[Number2] := DOSEXITCODE",
          "[QUILLMARExitCode] := [Number1] * 10 + [Number2]"});
  const test_support::Outcome refused = Run("", Profile());
  EXPECT_EQ(refused.exitCode, 110) << refused.err << Screens();
  EXPECT_FALSE(std::filesystem::exists(root_ / "product" / "RAN.TXT"));

  std::vector<std::string> allowed = Profile();
  allowed.push_back("--allow-host-programs");
  const test_support::Outcome ran = Run("", allowed);
  EXPECT_EQ(ran.exitCode, 4) << ran.err << Screens();
  // The working directory is the host folder of the current DOS directory (A:).
  EXPECT_EQ(test_support::ReadFile(root_ / "product" / "RAN.TXT"), "one two\n");
}

// Disk images reach DOSBox through its own image mounting: a floppy image
// (a copy: DOSBox may write to what it mounts) and a CD image, neither file
// changed by the run.
TEST_F(Dosbox, ProgramsOnFloppyAndCdImagesRun) {
  const std::filesystem::path floppy = root_ / "TOOLS.IMA";
  const std::filesystem::path iso = root_ / "TOOLS.ISO";
  test_support::WriteFile(root_ / "cd" / "E6.COM", ExitWith(6));
  test_support::WriteFile(root_ / "E4.COM", ExitWith(4));
  const std::vector<std::pair<std::string, std::string>> mtools = {{"MTOOLSRC", "/dev/null"}};
  ASSERT_EQ(test_support::RunIn(root_, "/usr/bin/mformat", {"-C", "-f", "1440", "-i", floppy.string(), "::"}, mtools).exitCode, 0);
  ASSERT_EQ(test_support::RunIn(root_, "/usr/bin/mcopy", {"-i", floppy.string(), (root_ / "E4.COM").string(), "::"}, mtools)
                .exitCode,
            0);
  ASSERT_EQ(test_support::RunIn(root_, "/usr/bin/xorriso",
                                {"-as", "mkisofs", "-quiet", "-V", "TOOLS", "-o", iso.string(), (root_ / "cd").string()})
                .exitCode,
            0);
  const std::string floppyBefore = test_support::ReadFile(floppy);
  const std::string isoBefore = test_support::ReadFile(iso);
  Bundle({"Run B:\\E4.COM noprompt", "[Number1] := DOSEXITCODE", "Run D:\\E6.COM noprompt", "[Number2] := DOSEXITCODE",
          "[QUILLMARExitCode] := [Number1] * 10 + [Number2]"});
  std::vector<std::string> drives = Profile();
  drives.insert(drives.end(), {"--drive", "B=" + floppy.string(), "--drive", "D=" + iso.string() + ",cdrom"});
  const test_support::Outcome run = Run("", drives);
  EXPECT_EQ(run.exitCode, 46) << run.err << Screens();
  EXPECT_TRUE(test_support::ReadFile(floppy) == floppyBefore);
  EXPECT_TRUE(test_support::ReadFile(iso) == isoBefore);
}

}  // namespace
}  // namespace qm::program_test
