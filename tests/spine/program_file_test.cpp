/*
 * Checks how the installer's own program file is recognised, named in DOS terms and searched for.
 * A host file is recognised by a trailer near its end. A host path becomes a DOS path through a
 * drive that already contains it, or through a new drive made for its folder. The search walks the
 * executables of the current DOS directory and yields the first one that carries a trailer.
 */
#include "startup/startup_program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "spine_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.Ok()) << machine_.Error(); }
  // Missing folders are created first, since opening a stream does not create them. Binary mode
  // keeps "\r\n" as written, and the temporary stream closes at the end of the statement, so the
  // bytes are on disk before the path is returned.
  fs::path HostFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  TestMachine machine_{testing::MachineWithKeys("")};
};

TEST_F(ProgramFileTest, HostFileWithTheTrailerInItsTail) {
  fs::path with = HostFile(machine_.Root() / "host" / "with.exe", testing::InstallerFile(std::nullopt, "Beep\r\n"));
  fs::path without = HostFile(machine_.Root() / "host" / "without.exe", std::string(3000, 'x'));
  // The 2100 bytes added after the trailer push it out of the tail that is examined, so a valid
  // trailer further up does not count.
  fs::path buried =
      HostFile(machine_.Root() / "host" / "buried.exe", testing::InstallerFile(std::nullopt, "x") + std::string(2100, 'x'));
  EXPECT_TRUE(HostFileCarriesTrailer(with));
  EXPECT_FALSE(HostFileCarriesTrailer(without));
  EXPECT_FALSE(HostFileCarriesTrailer(buried));
  EXPECT_FALSE(HostFileCarriesTrailer(machine_.Root() / "host" / "missing.exe"));
}

TEST_F(ProgramFileTest, FileInsideADriveIsNamedThroughThatDrive) {
  fs::path file = HostFile(machine_.DrivePath('C') / "Setup" / "install.exe", "MZ");
  // The mixed-case host names come back in upper case, as DOS names them.
  EXPECT_EQ(DosPathOfHostFile(machine_.Get(), file), std::optional<std::string>("C:\\SETUP\\INSTALL.EXE"));
  EXPECT_EQ(machine_.Get().Files().Drive('D'), nullptr);  // no drive was added
}

TEST_F(ProgramFileTest, FileOutsideEveryDriveGetsADriveForItsFolder) {
  fs::path file = HostFile(machine_.Root() / "elsewhere" / "setup.exe", "MZ");
  // The file's folder becomes the root of the new drive, so "elsewhere" does not appear in the DOS
  // path. D is the next letter after C.
  EXPECT_EQ(DosPathOfHostFile(machine_.Get(), file), std::optional<std::string>("D:\\SETUP.EXE"));
  const HostDrive* drive = machine_.Get().Files().Drive('D');
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->kind, DriveKind::kFixed);
  // Asked again, the new drive holds it.
  EXPECT_EQ(DosPathOfHostFile(machine_.Get(), file), std::optional<std::string>("D:\\SETUP.EXE"));
  EXPECT_EQ(machine_.Get().Files().Drive('E'), nullptr);
}

TEST_F(ProgramFileTest, FileDosCannotNameIsNotUsed) {
  // The name has 18 characters and no extension, too long for the eight that a DOS base name
  // allows.
  fs::path file = HostFile(machine_.Root() / "odd" / "quillmar-installer", "MZ");
  EXPECT_EQ(DosPathOfHostFile(machine_.Get(), file), std::nullopt);
  EXPECT_EQ(machine_.Get().Files().Drive('D'), nullptr);  // the drive made for it is taken away again
}

TEST_F(ProgramFileTest, SearchTakesTheFirstExecutableWithTheTrailer) {
  // PLAIN.EXE has the right extension but no trailer, and README.TXT has a trailer but the wrong
  // extension. Only SETUP.EXE meets both conditions.
  ASSERT_TRUE(machine_.WriteHostFile('C', "PLAIN.EXE", "MZ"));
  ASSERT_TRUE(machine_.WriteHostFile('C', "SETUP.EXE", testing::InstallerFile(std::nullopt, "Beep\r\n")));
  ASSERT_TRUE(machine_.WriteHostFile('C', "README.TXT", testing::InstallerFile(std::nullopt, "Beep\r\n")));
  ProgramFileSearch search = SearchProgramFile(machine_.Get());
  EXPECT_EQ(search.path, std::optional<std::string>("C:\\SETUP.EXE"));
}

TEST_F(ProgramFileTest, SearchLooksInTheCurrentDirectory) {
  ASSERT_TRUE(machine_.WriteHostFile('C', "PRODUCT/SETUP.EXE", testing::InstallerFile(std::nullopt, "Beep\r\n")));
  // The current directory is still the root here, and the search does not descend into PRODUCT.
  EXPECT_EQ(SearchProgramFile(machine_.Get()).path, std::nullopt);
  ASSERT_EQ(machine_.Get().Files().ChangeDirectory("C:\\PRODUCT"), DosError::kNone);
  EXPECT_EQ(SearchProgramFile(machine_.Get()).path, std::optional<std::string>("C:\\PRODUCT\\SETUP.EXE"));
}

TEST_F(ProgramFileTest, AnEntryThatCannotBeOpenedEndsTheSearch) {
  // A directory named like an executable matches the pattern but cannot be opened as a file.
  fs::create_directories(machine_.DrivePath('C') / "AAA.EXE");
  ASSERT_TRUE(machine_.WriteHostFile('C', "SETUP.EXE", testing::InstallerFile(std::nullopt, "Beep\r\n")));
  ProgramFileSearch search = SearchProgramFile(machine_.Get());
  // Directory order decides whether AAA.EXE comes first; if it does, the search ends there.
  FindData data;
  ASSERT_EQ(machine_.Get().Files().FindFirst("C:\\*.EXE", 0x37, data), DosError::kNone);
  // The order of entries depends on the host file system, so the expected result follows whichever
  // entry is found first.
  if (data.entry.name == "AAA.EXE") {
    EXPECT_EQ(search.path, std::nullopt);
  } else {
    EXPECT_EQ(search.path, std::optional<std::string>("C:\\SETUP.EXE"));
  }
}

}  // namespace
}  // namespace qm
