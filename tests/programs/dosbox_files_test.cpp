// The texts DOSBox is started with: the mounts of the installer's drives, the
// autoexec that runs the batch file and exits, and the batch file with its
// environment, directory, command and exit-code ladder.
#include <gtest/gtest.h>

#include <string>

#include "exec/dosbox_files.h"

namespace qm {
namespace {

// The line end is part of the search, so the text must end there; its start is not tied to a line
// start, so a match may begin in the middle of a line.
bool Has(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

TEST(DosboxFiles, TheAutoexecMountsEachDriveAsItsKindAndEndsWithExit) {
  DosboxSession session;
  session.mounts = {{'A', "/media/disk one", DriveKind::kFloppy, "DISK 1"},
                    {'C', "/home/u/drive_c", DriveKind::kFixed, std::nullopt},
                    {'D', "/srv/cd", DriveKind::kCdRom, "PRODUCT_CD"},
                    {'E', "/bad\"name", DriveKind::kFixed, std::nullopt}};
  session.workLetter = 'Y';
  session.workHostFolder = "/tmp/quillmar-dosbox-x";
  session.captureOutput = true;
  const std::string text = DosboxConfigText(session);
  // The space in the label is dropped: "DISK 1" becomes DISK1.
  EXPECT_TRUE(Has(text, "MOUNT A \"/media/disk one\" -t floppy -label DISK1 >NUL")) << text;
  EXPECT_TRUE(Has(text, "MOUNT C \"/home/u/drive_c\" >NUL")) << text;
  EXPECT_TRUE(Has(text, "MOUNT D \"/srv/cd\" -t cdrom -label PRODUCT_CD >NUL")) << text;
  EXPECT_EQ(text.find("MOUNT E"), std::string::npos) << "a folder a mount line cannot name is left out";
  // The order matters: secure mode blocks further mounts, so the work drive has to come before it
  // and the program after it.
  EXPECT_TRUE(Has(text, "MOUNT Y \"/tmp/quillmar-dosbox-x\" >NUL\r\nZ:\\CONFIG.COM -securemode >NUL\r\n"
                       "Z:\\COMMAND.COM /C Y:\\QMRUN.BAT >Y:\\CONSOLE.TXT\r\nEXIT"))
      << "nothing more of the host can be mounted once the drives are; " << text;
  EXPECT_TRUE(Has(text, "nosound=true"));

  // Images DOSBox reads itself: IMGMOUNT instead of MOUNT.
  session.mounts.push_back({'B', "/cache/b", DriveKind::kFloppy, std::nullopt, "/tmp/work/DISK_B.IMA", false});
  session.mounts.push_back({'F', "/cache/f", DriveKind::kCdRom, std::nullopt, "/home/u/PRODUCT.ISO", true});
  const std::string images = DosboxConfigText(session);
  EXPECT_TRUE(Has(images, "IMGMOUNT B \"/tmp/work/DISK_B.IMA\" -t floppy >NUL")) << images;
  EXPECT_TRUE(Has(images, "IMGMOUNT F \"/home/u/PRODUCT.ISO\" -t iso >NUL")) << images;
  // The folder is part of the search because "MOUNT B" alone would also be found inside "IMGMOUNT
  // B".
  EXPECT_EQ(images.find("MOUNT B \"/cache/b\""), std::string::npos) << images;
  // Takes the two image drives off again, leaving the four folder mounts.
  session.mounts.resize(session.mounts.size() - 2);

  session.captureOutput = false;
  session.visible = true;
  session.parameters = "ONE 100%";
  const std::string windowed = DosboxConfigText(session);
  // The autoexec is itself a batch text, where a single percent sign would be taken as the start
  // of a variable, so it is doubled.
  EXPECT_TRUE(Has(windowed, "CALL Y:\\QMRUN.BAT ONE 100%%\r\nEXIT")) << windowed;
}

TEST(DosboxFiles, TheBatchFileSetsTheMachineAndWritesTheExitCodeBack) {
  DosboxBatch batch;
  batch.environment = {"COMSPEC=Z:\\COMMAND.COM", "PATH=C:\\DOS;C:\\TOOLS", "RATE=50%", "ODD=a>b"};
  batch.drive = 'C';
  batch.directory = "GAMES\\ONE";
  batch.commandLine = "C:\\TOOLS\\SETUP.EXE /Q\r\nDEL *.*";
  const std::string text = RunBatchText(batch);
  EXPECT_TRUE(Has(text, "SET PATH=C:\\DOS;C:\\TOOLS"));
  EXPECT_TRUE(Has(text, "SET RATE=50%%"));
  EXPECT_EQ(text.find("ODD="), std::string::npos) << "a SET line cannot say a redirection character";
  EXPECT_TRUE(Has(text, "C:\r\nCD \\GAMES\\ONE"));
  // CR and LF each become a space, hence the two spaces before DEL, which is now just an argument.
  EXPECT_TRUE(Has(text, "C:\\TOOLS\\SETUP.EXE /Q  DEL *.*")) << "a line break cannot add a second command";
  // The ladder tests the highest code first and every label writes its own number.
  const std::size_t high = text.find("IF ERRORLEVEL 255 GOTO QM$E255");
  const std::size_t low = text.find("IF ERRORLEVEL 1 GOTO QM$E1\r\n");
  ASSERT_NE(high, std::string::npos);
  ASSERT_NE(low, std::string::npos);
  // IF ERRORLEVEL n is true for n and every higher code. With 1 tested first, a program ending
  // with 3 would be reported as 1.
  EXPECT_LT(high, low);
  EXPECT_TRUE(Has(text, ":QM$E3\r\nECHO 3 >Y:\\EXITCODE.TXT\r\nGOTO QM$DONE"));
  EXPECT_TRUE(Has(text, "ECHO 0 >Y:\\EXITCODE.TXT\r\nGOTO QM$DONE"));
}

TEST(DosboxFiles, ABatchFilesLinesTakeThePlaceOfTheCommand) {
  DosboxBatch batch;
  batch.commandLine = "ignored";
  batch.batchBody = "ECHO one\r\nGOTO END\r\n:END\r\n\x1AJUNK";
  const std::string text = RunBatchText(batch);
  // The body stands between ECHO ON and ECHO OFF, so its own commands are echoed but the lines
  // after it are not.
  EXPECT_TRUE(Has(text, "@ECHO ON\r\nECHO one\r\nGOTO END\r\n:END\r\n@ECHO OFF")) << text;
  EXPECT_EQ(text.find("JUNK"), std::string::npos) << "Ctrl-Z ends a batch file";
  EXPECT_EQ(text.find("ignored"), std::string::npos);
}

TEST(DosboxFiles, ExitCodesAndWorkLetters) {
  // The batch file's "ECHO 3 >" leaves a space before the line end, so trailing blanks must be
  // accepted.
  EXPECT_EQ(ExitCodeFromText("3 \r\n"), 3);
  EXPECT_EQ(ExitCodeFromText("255\r\n"), 255);
  // A DOS exit code is one byte, so 255 is the highest.
  EXPECT_EQ(ExitCodeFromText("256"), std::nullopt);
  // An empty file means that no code was written, which must stay distinct from exit code 0.
  EXPECT_EQ(ExitCodeFromText(""), std::nullopt);
  EXPECT_EQ(ExitCodeFromText("3x"), std::nullopt);
  // The search goes down from Y:, as Z: is taken by DOSBox.
  EXPECT_EQ(FreeWorkLetter({{'C', "/c"}}), 'Y');
  EXPECT_EQ(FreeWorkLetter({{'Y', "/y"}, {'X', "/x"}}), 'W');
  std::vector<DosboxMount> all;
  for (char letter = 'D'; letter <= 'Y'; ++letter) all.push_back({letter, "/d"});
  // A:, B: and C: are free here and still not offered, so the search stops at D:.
  EXPECT_EQ(FreeWorkLetter(all), std::nullopt);
  EXPECT_FALSE(CanMount({'Z', "/z"})) << "Z: is DOSBox's own drive";
  EXPECT_EQ(BatchLineText("A%B\tC"), "A%%B C");
}

}  // namespace
}  // namespace qm
