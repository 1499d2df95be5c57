// The demo product as a user gets it: Starfield Notes 2.1 on two floppy
// images, installed headless with the recorded answers of demo.keys into a
// C: holding an AUTOEXEC.BAT and a CONFIG.SYS. The installed tree is the
// product's files byte for byte, the boot files are the expected ones with
// their backups, and the install record takes it all back out again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_process.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;

const fs::path kDemo = fs::path(QUILLMAR_SOURCE_DIR) / "examples" / "demo";

// Every file below a folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
  }
  return files;
}

class DemoProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    const Outcome built = RunIn(root_, QUILLMAR_MAKE_PATH,
                                {"build-library", (kDemo / "manifest.toml").string(), "-o", (root_ / "disks").string(),
                                 "--images", "-q"});
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    const fs::path setup = root_ / "disks" / "DISK1" / "SETUP.EXE";
    const Outcome bundled = RunIn(root_, QUILLMAR_MAKE_PATH,
                                  {"bundle", "--exe", (kDemo / "SETUPSTB.EXE").string(), "--module",
                                   std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM", "--script",
                                   (kDemo / "SETUP.INF").string(), "-o", setup.string()});
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    const Outcome copied = RunIn(root_, "/usr/bin/mcopy", {"-i", Disk(1).string(), setup.string(), "::"},
                                 {{"MTOOLSRC", "/dev/null"}});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    fs::create_directories(DriveC());
    for (const char* file : {"AUTOEXEC.BAT", "CONFIG.SYS"}) fs::copy_file(kDemo / "boot" / file, DriveC() / file);
  }

  fs::path Disk(int n) const { return root_ / "disks" / ("DISK" + std::to_string(n) + ".IMA"); }
  fs::path DriveC() const { return root_ / "drive_c"; }
  fs::path Record() const { return root_ / "record.json"; }

  Outcome Install() {
    return RunIn(root_, QUILLMAR_PATH,
                 {"--headless", "--drive", "A=" + Disk(1).string(), "--media", "A=" + Disk(2).string(), "--drive",
                  "C=" + DriveC().string(), "--keys-file", (kDemo / "demo.keys").string(), "--screen-log",
                  (root_ / "screens.log").string(), "--record", Record().string()});
  }
  Outcome Uninstall() { return RunIn(root_, QUILLMAR_PATH, {"--uninstall", Record().string()}); }
  std::string Screens() const { return ReadFile(root_ / "screens.log"); }

  test_support::TempFolder temp_{"qm-demo"};
  fs::path root_;
};

TEST_F(DemoProduct, InstallsFromItsFloppyImagesAndComesOutAgain) {
  const std::map<std::string, std::string> before = Tree(DriveC());
  const std::string image1 = ReadFile(Disk(1));
  const std::string image2 = ReadFile(Disk(2));

  const Outcome run = Install();
  ASSERT_EQ(run.exitCode, 0) << run.err << Screens();
  EXPECT_EQ(run.err, "");
  // The product's files where the manifest's destinations put them.
  std::map<std::string, std::string> expected;
  const std::pair<const char*, const char*> places[] = {{"program", "STARNOTE"},
                                                        {"docs", "STARNOTE/DOCS"},
                                                        {"atlas", "STARNOTE/ATLAS"}};
  for (const auto& [source, target] : places) {
    for (const auto& [name, bytes] : Tree(kDemo / "files" / source)) expected[std::string(target) + "/" + name] = bytes;
  }
  for (const char* file : {"AUTOEXEC.BAT", "CONFIG.SYS"}) {
    expected[file] = ReadFile(kDemo / "expected" / file);
  }
  expected["AUTOEXEC.01"] = ReadFile(kDemo / "boot" / "AUTOEXEC.BAT");
  expected["CONFIG.01"] = ReadFile(kDemo / "boot" / "CONFIG.SYS");
  std::map<std::string, std::string> installed = Tree(DriveC());
  ASSERT_EQ(installed.count("STARNOTE/LOGFILE"), 1u);
  EXPECT_NE(installed["STARNOTE/LOGFILE"].find("C:\\STARNOTE\\DOCS\\MANUAL.TXT"), std::string::npos);
  installed.erase("STARNOTE/LOGFILE");
  EXPECT_EQ(installed, expected);
  // The images are only read.
  EXPECT_TRUE(ReadFile(Disk(1)) == image1);
  EXPECT_TRUE(ReadFile(Disk(2)) == image2);
  // The configuration program ran in DOSBox, and the record says so.
  const std::string record = ReadFile(Record());
  EXPECT_NE(record.find("SNCONFIG.COM"), std::string::npos) << record;
  EXPECT_NE(record.find("\"complete\": true"), std::string::npos) << record;

  // The record takes it all back: C: as it was, byte for byte.
  const Outcome removed = Uninstall();
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(Tree(DriveC()), before);
  EXPECT_FALSE(fs::exists(DriveC() / "STARNOTE"));
  // A second removal finds nothing left to do.
  const Outcome again = Uninstall();
  EXPECT_EQ(Tree(DriveC()), before);
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
}

TEST_F(DemoProduct, AFileTheUserChangedSurvivesTheRemoval) {
  ASSERT_EQ(Install().exitCode, 0) << Screens();
  const fs::path notes = DriveC() / "STARNOTE" / "DOCS" / "README.TXT";
  test_support::WriteFile(notes, "my own notes\r\n");
  const Outcome removed = Uninstall();
  EXPECT_EQ(removed.exitCode, 1) << removed.out << removed.err;  // something was kept
  EXPECT_EQ(ReadFile(notes), "my own notes\r\n");
  EXPECT_FALSE(fs::exists(DriveC() / "STARNOTE" / "STARNOTE.EXE"));
  EXPECT_EQ(ReadFile(DriveC() / "CONFIG.SYS"), ReadFile(kDemo / "boot" / "CONFIG.SYS"));
}

}  // namespace
}  // namespace qm
