// Whole installs through the real binaries from disk images: a product's
// disks written as floppy images by quillmar-make, installed from three
// floppies and from a CD image, byte for byte; the write-protect box on a
// write to an image; a damaged image refused with one line and 255; the
// images' temporary folder gone after the run, also after SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "host_process.h"
#include "image_builders.h"
#include "machine/host_tool.h"
#include "scoped_environment.h"
#include "temp_folder.h"

namespace qm::media_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::WriteFile;

std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Three volumes: noise does not pack, so the 24 KB of members cross both volume ends.
const char kManifest[] =
    "[library]\nname = \"TRIO\"\ntitle = \"Trio Product\"\nversion = \"1.0\"\ndisk-id = true\nform = \"volumes\"\n\n"
    "[[volume]]\ndisk-name = \"Trio Disk 1\"\nlabel = \"TRIO1\"\nsize = 12288\n\n"
    "[[volume]]\ndisk-name = \"Trio Disk 2\"\nlabel = \"TRIO2\"\nsize = 10240\n\n"
    "[[volume]]\ndisk-name = \"Trio Disk 3\"\nlabel = \"TRIO3\"\nsize = \"1.44M\"\n\n"
    "[[member]]\nsource = \"files/*\"\n";

class ImageInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    fs::create_directories(root_ / "drive_c");
    fs::create_directories(root_ / "tmp");
    temporary_.emplace("TMPDIR", (root_ / "tmp").string());  // the children's image cache goes here
    sources_ = {{"ONE.BIN", Noise(9000, 1)}, {"TWO.BIN", Noise(7000, 2)}, {"THREE.BIN", Noise(8000, 3)},
                {"README.TXT", "Trio read me.\r\n"}};
    for (const auto& [name, bytes] : sources_) WriteFile(root_ / "source" / "files" / name, bytes);
    WriteFile(root_ / "source" / "manifest.toml", kManifest);
  }

  // The library as three floppy images, and SETUP.EXE (module and script,
  // behind a two-byte stand-in executable) on the first.
  void BuildDisks(const std::string& script) {
    const Outcome built = RunIn(root_, QUILLMAR_MAKE_PATH,
                                {"build-library", (root_ / "source" / "manifest.toml").string(), "-o",
                                 (root_ / "out").string(), "--images"});
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    WriteFile(root_ / "stub.exe", "MZ");
    WriteFile(root_ / "setup.inf", script);
    const Outcome bundled =
        RunIn(root_, QUILLMAR_MAKE_PATH,
              {"bundle", "--exe", (root_ / "stub.exe").string(), "--module",
               std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM", "--script", (root_ / "setup.inf").string(), "-o",
               (root_ / "SETUP.EXE").string()});
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    ASSERT_TRUE(RunHostTool({"mcopy", "-i", Disk(1).string(), (root_ / "SETUP.EXE").string(), "::"},
                            {"MTOOLSRC=/dev/null"}).Succeeded());
  }
  fs::path Disk(int n) const { return root_ / "out" / ("DISK" + std::to_string(n) + ".IMA"); }

  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--screen-log", (root_ / "screens.log").string(), "--drive",
                               "C=" + (root_ / "drive_c").string()});
    return RunIn(root_, QUILLMAR_PATH, args);
  }
  void ExpectInstalled() {
    for (const auto& [name, bytes] : sources_) EXPECT_EQ(ReadFile(root_ / "drive_c" / "APP" / name), bytes) << name;
  }
  bool CacheLeft() const { return !fs::is_empty(root_ / "tmp"); }

  test_support::TempFolder temp_{"qm-image-install"};
  std::optional<test_support::ScopedEnvironment> temporary_;
  fs::path root_;
  std::vector<std::pair<std::string, std::string>> sources_;
};

const std::string kInstallScript =
    Lines({"[InstallationDirectory] := C:\\APP", "QueAllFiles", "GetQuedFiles", "[QUILLMARExitCode] := 7"});

TEST_F(ImageInstall, ThreeFloppyImagesInstallByteForByte) {
  BuildDisks(kInstallScript);
  // quillmar-make gave each image its volume's label and DISK.ID.
  for (int n = 1; n <= 3; ++n) {
    HostToolResult label = RunHostTool({"mlabel", "-s", "-i", Disk(n).string(), "::"}, {"MTOOLSRC=/dev/null"});
    EXPECT_NE(label.output.find("TRIO" + std::to_string(n)), std::string::npos) << label.output;
    HostToolResult listing = RunHostTool({"mdir", "-b", "-i", Disk(n).string(), "::"}, {"MTOOLSRC=/dev/null"});
    EXPECT_NE(listing.output.find("DISK.ID"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("TRIO.00" + std::to_string(n)), std::string::npos) << listing.output;
  }
  std::vector<std::uint64_t> before;
  for (int n = 1; n <= 3; ++n) before.push_back(FileChecksum(Disk(n)));

  const Outcome run = Run({"--drive", "A=" + Disk(1).string(), "--media", "A=" + Disk(2).string(), "--media",
                           "A=" + Disk(3).string(), "--keys", "Enter Enter"});
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  ExpectInstalled();
  const std::string screens = ReadFile(root_ / "screens.log");
  EXPECT_NE(screens.find("Please insert the Trio Disk 2"), std::string::npos) << screens;
  EXPECT_NE(screens.find("Please insert the Trio Disk 3"), std::string::npos) << screens;
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(FileChecksum(Disk(n)), before[n - 1]) << n;
  EXPECT_FALSE(CacheLeft());

  // Again with the disks put in by hand from the key script.
  fs::remove_all(root_ / "drive_c" / "APP");
  const Outcome byHand = Run({"--drive", "A=" + Disk(1).string(), "--media", "A=" + Disk(2).string(), "--media",
                              "A=" + Disk(3).string(), "--keys", "Insert:A:2 Enter Insert:A:3 Enter"});
  EXPECT_EQ(byHand.exitCode, 7) << byHand.out << byHand.err;
  ExpectInstalled();
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(FileChecksum(Disk(n)), before[n - 1]) << n;

  // The first disk named as the first word, as users of other tools type
  // it: it becomes drive A: and the installer on it is found there.
  fs::remove_all(root_ / "drive_c" / "APP");
  const Outcome named = Run({"--media", "A=" + Disk(2).string(), "--media", "A=" + Disk(3).string(), "--keys",
                             "Enter Enter", "./out/DISK1.IMA"});
  EXPECT_EQ(named.exitCode, 7) << named.out << named.err;
  ExpectInstalled();
}

TEST_F(ImageInstall, ACdImageInstallsTheSameFiles) {
  BuildDisks(kInstallScript);
  // The whole product on one CD: every volume and the installer in its root.
  fs::create_directories(root_ / "cd");
  for (int n = 1; n <= 3; ++n) {
    const fs::path disk = root_ / "out" / ("DISK" + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(disk)) {
      fs::copy(entry.path(), root_ / "cd" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  fs::copy(root_ / "SETUP.EXE", root_ / "cd" / "SETUP.EXE");
  ASSERT_EQ(MakeIsoImage(root_ / "TRIO.ISO", "TRIO_CD", root_ / "cd"), "");
  const std::uint64_t before = FileChecksum(root_ / "TRIO.ISO");
  const Outcome run = Run({"--drive", "D=" + (root_ / "TRIO.ISO").string() + ",cdrom", "--keys", "", "-DPD:\\SETUP.EXE"});
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  ExpectInstalled();
  EXPECT_EQ(FileChecksum(root_ / "TRIO.ISO"), before);
  EXPECT_FALSE(CacheLeft());

}

TEST_F(ImageInstall, AWriteToAnImageShowsTheWriteProtectBox) {
  BuildDisks(Lines({"CreateFile A:\\NEW.TXT", "[QUILLMARExitCode] := 9"}));
  const std::uint64_t before = FileChecksum(Disk(1));
  const Outcome run = Run({"--drive", "A=" + Disk(1).string(), "--keys", "Enter Esc"});
  EXPECT_EQ(run.err, "");
  const std::string screens = ReadFile(root_ / "screens.log");
  // Once retried with Enter, then Esc ends the run at the box.
  std::size_t boxes = 0;
  for (std::size_t at = screens.find("A DOS critical error has occured"); at != std::string::npos;
       at = screens.find("A DOS critical error has occured", at + 1)) {
    ++boxes;
  }
  EXPECT_EQ(boxes, 2u) << screens;
  EXPECT_NE(run.exitCode, 9);
  EXPECT_EQ(FileChecksum(Disk(1)), before);
  HostToolResult listing = RunHostTool({"mdir", "-b", "-i", Disk(1).string(), "::"}, {"MTOOLSRC=/dev/null"});
  EXPECT_EQ(listing.output.find("NEW.TXT"), std::string::npos);
  EXPECT_FALSE(CacheLeft());
}

TEST_F(ImageInstall, ADamagedImageEndsWithOneLineAnd255) {
  BuildDisks(kInstallScript);
  const std::string whole = ReadFile(Disk(2));
  WriteFile(root_ / "SHORT.IMA", whole.substr(0, 100000));
  const Outcome run = Run({"--drive", "A=" + Disk(1).string(), "--media", "A=" + (root_ / "SHORT.IMA").string()});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "quillmar: disk image \"" + (root_ / "SHORT.IMA").string() +
                         "\": the image is truncated (100000 of 1474560 bytes)\n");
  EXPECT_FALSE(fs::exists(root_ / "drive_c" / "APP"));
  EXPECT_FALSE(CacheLeft());
}

TEST_F(ImageInstall, SigtermRemovesTheImagesTemporaryFolder) {
  BuildDisks(Lines({"Delay 30000", "[QUILLMARExitCode] := 7"}));
  const std::string image = "A=" + Disk(1).string();
  const std::string drive = "C=" + (root_ / "drive_c").string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(QUILLMAR_PATH, QUILLMAR_PATH, "--headless", "--real-time", "--drive", image.c_str(), "--drive",
            drive.c_str(), "--keys", "", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Wait until the image is mounted (its cache is there), then end the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!CacheLeft() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(CacheLeft());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(CacheLeft());
}

}  // namespace
}  // namespace qm::media_test
