// The install record and --uninstall through the real binary: a product
// installed with a record (files created and replaced with backups, a boot
// file edited, a directory made) comes off again byte for byte; a file the
// user changed since survives; a second uninstall does nothing; --dry-run
// changes nothing; a record naming paths outside its drives is refused; the
// record is written when the run ends by Ctrl-X or by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_process.h"
#include "install_test_support.h"
#include "machine/sha256.h"
#include "temp_folder.h"

extern char** environ;

namespace qm::install_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::WriteFile;

// Every file and folder under root with its bytes ("/" for a folder).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    files[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
  }
  return files;
}

const json* FindEntry(const json& list, const std::string& dosPath) {
  for (const json& entry : list) {
    if (entry.value("dosPath", "") == dosPath) return &entry;
  }
  return nullptr;
}

class InstallRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    drive_ = root_ / "drive_c";
    WriteFile(root_ / "source" / "files" / "A.TXT", "new a");
    WriteFile(root_ / "source" / "files" / "B.TXT", "new b");
    WriteFile(root_ / "source" / "manifest.toml",
              "[library]\nname = \"REC\"\ntitle = \"Recorded\"\n\n[[member]]\nsource = \"files/*.TXT\"\n");
    const Outcome built = RunIn(root_, QUILLMAR_MAKE_PATH,
                                {"build-library", (root_ / "source" / "manifest.toml").string(), "-o",
                                 (root_ / "out").string()});
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    // The user's machine before the install: an older A.TXT and a boot file.
    WriteFile(drive_ / "APP" / "A.TXT", "old a");
    WriteFile(drive_ / "AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    fs::create_directories(root_ / "product");
    before_ = Snapshot(drive_);
  }

  void Bundle(std::initializer_list<std::string_view> lines) {
    WriteFile(root_ / "setup.inf", Lines(lines));
    const Outcome made = RunIn(root_, QUILLMAR_MAKE_PATH,
                               {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM",
                                "--script", (root_ / "setup.inf").string(), "--library",
                                (root_ / "out" / "REC.PVL").string(), "-o", (root_ / "product" / "SETUP.EXE").string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  }
  void BundleInstall(std::string_view last = "[QUILLMARExitCode] := 5") {
    Bundle({"[InstallationDirectory] := C:\\APP", "QueAllFiles", "GetQuedFiles BackUp",
            "CreateDirectoryIfNecessary C:\\APP\\DATA\\SAVES", "ModifyAutoexecBat NoInquiry Quietly",
            "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat", last});
  }
  std::vector<std::string> SetupArgs(const std::string& keys) const {
    return {"--headless", "--drive", "A=" + (root_ / "product").string(), "--drive", "C=" + drive_.string(),
            "--keys", keys, "--record", RecordPath().string()};
  }
  Outcome Install(const std::string& keys = "Y") {
    return RunIn(root_ / "product", (root_ / "product" / "SETUP.EXE").string(), SetupArgs(keys));
  }
  Outcome Uninstall(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--uninstall", RecordPath().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunIn(root_, QUILLMAR_PATH, args);
  }
  fs::path RecordPath() const { return root_ / "install.json"; }
  json Record() const { return json::parse(ReadFile(RecordPath())); }

  test_support::TempFolder temp_{"qm-record"};
  fs::path root_;
  fs::path drive_;
  std::map<std::string, std::string> before_;
};

TEST_F(InstallRecord, TheRecordNamesWhatTheRunChanged) {
  BundleInstall();
  const Outcome run = Install();
  ASSERT_EQ(run.exitCode, 5) << run.out << run.err;
  const json record = Record();
  EXPECT_TRUE(record["complete"].get<bool>());
  EXPECT_EQ(record["exitCode"], 5);
  EXPECT_EQ(record["drives"]["C"], fs::weakly_canonical(drive_).string());

  const json* created = FindEntry(record["files"], "C:\\APP\\B.TXT");
  ASSERT_NE(created, nullptr) << record.dump(2);
  EXPECT_FALSE((*created)["replaced"].get<bool>());
  EXPECT_EQ((*created)["size"], 5);
  EXPECT_EQ((*created)["sha256"], Sha256OfBytes("new b"));
  EXPECT_EQ((*created)["hostPath"], (fs::weakly_canonical(drive_) / "APP" / "B.TXT").string());
  EXPECT_TRUE((*created)["backup"].is_null());

  const json* replaced = FindEntry(record["files"], "C:\\APP\\A.TXT");
  ASSERT_NE(replaced, nullptr) << record.dump(2);
  EXPECT_TRUE((*replaced)["replaced"].get<bool>());
  EXPECT_EQ((*replaced)["sha256"], Sha256OfBytes("new a"));
  EXPECT_EQ((*replaced)["backup"]["dosPath"], "C:\\APP\\A.01");
  EXPECT_EQ((*replaced)["backup"]["sha256"], Sha256OfBytes("old a"));
  EXPECT_EQ(FindEntry(record["files"], "C:\\APP\\A.01"), nullptr) << "a backup is not a file of the product";

  const json* boot = FindEntry(record["bootFiles"], "C:\\AUTOEXEC.BAT");
  ASSERT_NE(boot, nullptr) << record.dump(2);
  EXPECT_TRUE((*boot)["replaced"].get<bool>());
  EXPECT_EQ((*boot)["sha256"], Sha256OfBytes(ReadFile(drive_ / "AUTOEXEC.BAT")));
  EXPECT_EQ((*boot)["backup"]["sha256"], Sha256OfBytes("@ECHO OFF\r\nPATH C:\\DOS\r\n"));
  const std::string diff = (*boot)["diff"];
  EXPECT_NE(diff.find("@@ -1,2 +1,2 @@\n @ECHO OFF\r\n-PATH C:\\DOS\r\n+PATH C:\\DOS;C:\\APP\r\n"), std::string::npos)
      << diff;

  std::vector<std::string> directories;
  for (const json& entry : record["directories"]) directories.push_back(entry["dosPath"]);
  EXPECT_EQ(directories, (std::vector<std::string>{"C:\\APP\\DATA", "C:\\APP\\DATA\\SAVES"}));
  EXPECT_FALSE(fs::exists(root_ / "install.json.tmp"));
}

TEST_F(InstallRecord, UninstallPutsTheDriveBackByteForByteAndASecondOneDoesNothing) {
  BundleInstall();
  ASSERT_EQ(Install().exitCode, 5);
  const auto installed = Snapshot(drive_);
  ASSERT_NE(installed, before_);

  const Outcome dry = Uninstall({"--dry-run"});
  EXPECT_EQ(dry.exitCode, 0) << dry.out << dry.err;
  EXPECT_EQ(Snapshot(drive_), installed) << "--dry-run changed the drive";
  EXPECT_TRUE(testing::ShownInOrder(dry.out, "would put back C:\\APP\\A.TXT from C:\\APP\\A.01\nwould remove C:\\APP\\B.TXT"))
      << dry.out;

  const Outcome first = Uninstall();
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(Snapshot(drive_), before_) << first.out;
  EXPECT_NE(first.out.find("put back C:\\AUTOEXEC.BAT from C:\\AUTOEXEC.01\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("removed directory C:\\APP\\DATA\n"), std::string::npos) << first.out;

  const Outcome second = Uninstall();
  EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(Snapshot(drive_), before_);
  EXPECT_EQ(second.out.find("removed"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("put back C:"), std::string::npos) << second.out;
}

TEST_F(InstallRecord, FilesChangedSinceTheInstallSurviveTheUninstall) {
  BundleInstall();
  ASSERT_EQ(Install().exitCode, 5);
  WriteFile(drive_ / "APP" / "B.TXT", "the user's b");
  WriteFile(drive_ / "AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS;C:\\APP;C:\\MINE\r\n");
  WriteFile(drive_ / "APP" / "DATA" / "SAVES" / "GAME1.SAV", "saved");

  const Outcome run = Uninstall();
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_EQ(ReadFile(drive_ / "APP" / "B.TXT"), "the user's b");
  EXPECT_EQ(ReadFile(drive_ / "AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS;C:\\APP;C:\\MINE\r\n");
  EXPECT_TRUE(fs::exists(drive_ / "AUTOEXEC.01")) << "the backup of a kept boot file stays";
  EXPECT_EQ(ReadFile(drive_ / "APP" / "A.TXT"), "old a");
  EXPECT_EQ(ReadFile(drive_ / "APP" / "DATA" / "SAVES" / "GAME1.SAV"), "saved");
  EXPECT_NE(run.out.find("kept C:\\APP\\B.TXT: changed since the install\n"), std::string::npos) << run.out;
  EXPECT_TRUE(testing::ShownInOrder(run.out, "kept C:\\AUTOEXEC.BAT: changed since the install\n"
                                             "  the install's change, not reversed:"))
      << run.out;
  EXPECT_NE(run.out.find("  +PATH C:\\DOS;C:\\APP"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("kept C:\\APP\\DATA\\SAVES: not empty\n"), std::string::npos) << run.out;
}

// Records that name paths outside their drives are refused whole.
TEST_F(InstallRecord, ARecordNamingPathsOutsideItsDrivesIsRefused) {
  WriteFile(root_ / "outside" / "KEEP.TXT", "outside");
  WriteFile(drive_ / "APP" / "B.TXT", "new b");
  const std::string drive = fs::weakly_canonical(drive_).string();
  const std::string sha = Sha256OfBytes("outside");
  struct Case {
    std::string why;
    json entry;
  };
  const std::vector<Case> cases = {
      {"host path outside", {{"dosPath", "C:\\APP\\B.TXT"}, {"hostPath", (root_ / "outside" / "KEEP.TXT").string()},
                             {"sha256", sha}, {"replaced", false}}},
      {"dotted host path", {{"dosPath", "C:\\APP\\B.TXT"}, {"hostPath", drive + "/../outside/KEEP.TXT"},
                            {"sha256", sha}, {"replaced", false}}},
      {"dotted DOS path", {{"dosPath", "C:\\..\\OUTSIDE\\KEEP.TXT"}, {"hostPath", nullptr}, {"sha256", sha},
                           {"replaced", false}}},
      {"drive not in the record", {{"dosPath", "D:\\KEEP.TXT"}, {"hostPath", nullptr}, {"sha256", sha},
                                   {"replaced", false}}},
  };
  for (const Case& c : cases) {
    json record = {{"quillmarInstallRecord", 1}, {"drives", {{"C", drive}}},
                   {"files", json::array({{{"dosPath", "C:\\APP\\B.TXT"}, {"hostPath", drive + "/APP/B.TXT"},
                                           {"sha256", Sha256OfBytes("new b")}, {"replaced", false}},
                                          c.entry})}};
    WriteFile(RecordPath(), record.dump());
    const Outcome run = RunIn(root_, QUILLMAR_PATH, {"--uninstall", RecordPath().string()});
    EXPECT_EQ(run.exitCode, 255) << c.why << "\n" << run.out;
    EXPECT_NE(run.out.find("refused"), std::string::npos) << c.why << "\n" << run.out;
    EXPECT_EQ(ReadFile(drive_ / "APP" / "B.TXT"), "new b") << c.why << ": nothing is done before the check";
    EXPECT_EQ(ReadFile(root_ / "outside" / "KEEP.TXT"), "outside") << c.why;
  }
  // A link inside the drive that leads out is never followed.
  fs::create_symlink(root_ / "outside" / "KEEP.TXT", drive_ / "LINK.TXT");
  json record = {{"quillmarInstallRecord", 1}, {"drives", {{"C", drive}}},
                 {"files", json::array({{{"dosPath", "C:\\LINK.TXT"}, {"hostPath", drive + "/LINK.TXT"},
                                         {"sha256", sha}, {"replaced", false}}})}};
  WriteFile(RecordPath(), record.dump());
  const Outcome run = RunIn(root_, QUILLMAR_PATH, {"--uninstall", RecordPath().string()});
  EXPECT_EQ(ReadFile(root_ / "outside" / "KEEP.TXT"), "outside") << run.out;
  EXPECT_EQ(run.out.find("removed"), std::string::npos) << run.out;
}

TEST_F(InstallRecord, CtrlXEndsTheRunWithItsRecordWritten) {
  BundleInstall("PopUp \"Installed.\"");
  const Outcome run = Install("Y CtrlX Y");
  const json record = Record();
  EXPECT_EQ(record["exitCode"], run.exitCode) << run.out << run.err;
  EXPECT_NE(FindEntry(record["files"], "C:\\APP\\B.TXT"), nullptr) << record.dump(2);
  EXPECT_EQ(Uninstall().exitCode, 0);
  EXPECT_EQ(Snapshot(drive_), before_);
}

TEST_F(InstallRecord, SigtermWritesWhatWasDoneUpToThen) {
  BundleInstall("Delay 600000");
  std::vector<std::string> args = SetupArgs("Y");
  args.insert(args.begin(), (root_ / "product" / "SETUP.EXE").string());
  args.push_back("--real-time");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, (root_ / "product").c_str());
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The boot file is the last change before the wait: its backup, then the
  // new file in place (a loaded machine may take a while between the two).
  auto bootFileChanged = [&] {
    return fs::exists(drive_ / "AUTOEXEC.01") && ReadFile(drive_ / "AUTOEXEC.BAT").find("C:\\APP") != std::string::npos;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!bootFileChanged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(bootFileChanged());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const json record = Record();
  EXPECT_FALSE(record["complete"].get<bool>());
  EXPECT_EQ(record["endedBy"], "signal 15");
  EXPECT_TRUE(record["exitCode"].is_null());
  const json* created = FindEntry(record["files"], "C:\\APP\\B.TXT");
  ASSERT_NE(created, nullptr) << record.dump(2);
  EXPECT_EQ((*created)["sha256"], Sha256OfBytes("new b"));
  EXPECT_NE(FindEntry(record["bootFiles"], "C:\\AUTOEXEC.BAT"), nullptr) << record.dump(2);
  EXPECT_EQ(Uninstall().exitCode, 0);
  EXPECT_EQ(Snapshot(drive_), before_);
}

}  // namespace
}  // namespace qm::install_test
