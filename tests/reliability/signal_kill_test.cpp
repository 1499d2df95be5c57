// The real binary, headless, ended from outside while it copies: SIGTERM
// and SIGHUP remove the file being written, the swap file and the scratch
// directory and end the process by the signal itself; SIGKILL at random
// points leaves every target old, absent or whole, and the temporaries it
// leaves ("XXXXXXXX.QM$"), its image cache and its scratch directory are
// removed by the next run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "../install/install_test_support.h"
#include "../media/image_builders.h"
#include "host_process.h"
#include "temp_folder.h"

namespace qm::install_test {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kBigBytes = 12u << 20;
constexpr int kBigAfter = 20;  // the big member follows this many small ones

// A headless run of the installer on drive C: = root/c, its output dropped;
// `more` are further words before the product's, `temporary` its TMPDIR.
pid_t StartInstaller(const fs::path& root, const std::vector<std::string>& more = {},
                     const std::optional<fs::path>& temporary = std::nullopt) {
  std::vector<std::string> words = {QUILLMAR_BINARY, "--headless", "--drive", "C=" + (root / "c").string()};
  words.insert(words.end(), more.begin(), more.end());
  words.push_back("-DPC:\\PRODUCT\\SETUP.EXE");
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(root.c_str()) != 0) ::_exit(126);
    if (temporary) ::setenv("TMPDIR", temporary->c_str(), 1);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(QUILLMAR_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The copy temporaries in a host folder.
std::vector<fs::path> Temporaries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code code;
  for (const auto& entry : fs::directory_iterator(folder, code)) {
    if (entry.path().extension() == ".QM$") found.push_back(entry.path());
  }
  return found;
}

void PutProduct(const fs::path& root, const std::vector<Member>& members, const std::string& extraLine = "") {
  test_support::WriteFile(root / "c/PRODUCT/TEST.PVL", PvlLibrary(members));
  test_support::WriteFile(root / "c/PRODUCT/SETUP.EXE",
                          testing::InstallerFile(testing::EnglishModule(),
                                                 Lines({"[InstallationDirectory] := C:\\APP", "QueAllFiles noinquiry",
                                                        "GetQuedFiles"}) + extraLine));
}

// 210 small members (more than the directory window, so the records go
// through the swap file in the scratch directory), a 12 MB one among them.
std::vector<Member> SwapProduct() {
  std::vector<Member> members;
  for (int i = 0; i < 210; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    members.push_back(Member{.name = name, .bytes = Prose(64 + i, static_cast<char>('a' + i % 26))});
    if (i + 1 == kBigAfter) members.push_back(Member{.name = "BIG.DAT", .bytes = Noise(kBigBytes, 9), .implode = false});
  }
  return members;
}

class EndingSignal : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { members_ = new std::vector<Member>(SwapProduct()); }
  static void TearDownTestSuite() {
    delete members_;
    members_ = nullptr;
  }
  static inline std::vector<Member>* members_ = nullptr;
};

TEST_P(EndingSignal, DuringACopyLeavesNoPartialTargetNoTemporaryAndNoScratchDirectory) {
  const int signalNumber = GetParam();
  test_support::TempFolder root("qm-signal");
  ASSERT_TRUE(root.Made());
  PutProduct(root.Path(), *members_);
  const fs::path app = root.Path() / "c/APP";

  const pid_t pid = StartInstaller(root.Path());
  ASSERT_GT(pid, 0);
  // Signalled once the big member's temporary holds its first megabyte.
  bool caught = false;
  bool scratchSeen = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(60); !caught && Clock::now() < deadline;) {
    for (const fs::path& temporary : Temporaries(app)) {
      std::error_code code;
      const auto size = fs::file_size(temporary, code);
      if (!code && size > (1u << 20) && size < kBigBytes) caught = true;
    }
    if (caught) {
      scratchSeen = fs::exists(root.Path() / "c/ISFYZQVO.TWJ/SWAPFILE.HDR");
      ::kill(pid, signalNumber);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  if (!caught) ::kill(pid, SIGKILL);
  const int status = WaitFor(pid);
  ASSERT_TRUE(caught) << "the big member was never seen being copied";
  EXPECT_TRUE(scratchSeen);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), signalNumber);

  EXPECT_TRUE(Temporaries(app).empty());
  EXPECT_FALSE(fs::exists(app / "BIG.DAT"));
  EXPECT_FALSE(fs::exists(root.Path() / "c/ISFYZQVO.TWJ"));
  // What was copied before is whole.
  for (int i = 0; i < kBigAfter; ++i) {
    const Member& member = (*members_)[static_cast<std::size_t>(i)];
    EXPECT_EQ(ReadHost(app / member.name), member.bytes) << member.name;
  }
}

INSTANTIATE_TEST_SUITE_P(TermAndHangup, EndingSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Hangup");
                         });

// SIGKILL after a random share of a whole run, 50 times over one drive.
TEST(KilledRuns, EveryTargetIsOldAbsentOrWholeAndTheNextRunRemovesTheTemporaries) {
  test_support::TempFolder root("qm-kill");
  ASSERT_TRUE(root.Made());
  std::vector<Member> members;
  for (int i = 0; i < 8; ++i) {
    members.push_back(Member{.name = "M" + std::to_string(i) + ".DAT", .bytes = Noise(96u << 10, 20 + i),
                             .implode = i % 3 == 0});
  }
  members.push_back(Member{.name = "OLD.TXT", .bytes = Prose(100000, 'n')});
  PutProduct(root.Path(), members);
  const fs::path app = root.Path() / "c/APP";
  const std::string oldText = Prose(5000, 'o');
  test_support::WriteFile(app / "OLD.TXT", oldText);

  // How long a whole run takes here, so that the kills fall inside one.
  fs::create_directories(root.Path() / "probe/c/PRODUCT");
  fs::copy(root.Path() / "c/PRODUCT", root.Path() / "probe/c/PRODUCT", fs::copy_options::recursive);
  const auto started = Clock::now();
  const int whole = WaitFor(StartInstaller(root.Path() / "probe"));
  ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 31) << whole;
  const auto runMicros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();

  std::mt19937 random(1717);
  std::uniform_int_distribution<long> delay(0, runMicros);
  int killedMidway = 0;
  int temporariesLeft = 0;
  int asidesLeft = 0;
  for (int run = 0; run < 50; ++run) {
    const pid_t pid = StartInstaller(root.Path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    if (WIFSIGNALED(status)) ++killedMidway;
    temporariesLeft += static_cast<int>(Temporaries(app).size());
    for (const Member& member : members) {
      if (!fs::exists(app / member.name)) continue;
      const std::string now = ReadHost(app / member.name);
      if (member.name == "OLD.TXT" && now == oldText) continue;
      EXPECT_EQ(now, member.bytes) << member.name << " after run " << run;
    }
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(app, code)) {
      const std::string name = entry.path().filename().string();
      // Killed while an old file stood aside for its new one: it is whole.
      if (entry.path().extension() == ".QMO") {
        const std::string old = ReadHost(entry.path());
        EXPECT_TRUE(old == oldText || std::any_of(members.begin(), members.end(),
                                                  [&](const Member& m) { return m.bytes == old; }))
            << name << " after run " << run;
        ++asidesLeft;
        continue;
      }
      const bool known = entry.path().extension() == ".QM$" ||
                         std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
      EXPECT_TRUE(known) << name << " after run " << run;
    }
  }
  EXPECT_GE(killedMidway, 25);
  std::printf("[ killed ] %d of 50 runs midway, %d temporaries and %d old files set aside left behind\n",
              killedMidway, temporariesLeft, asidesLeft);

  // A whole run afterwards removes what the killed ones left, but for the
  // pairs of a replacement a kill cut between its two renames.
  const int last = WaitFor(StartInstaller(root.Path()));
  ASSERT_TRUE(WIFEXITED(last) && WEXITSTATUS(last) == 31) << last;
  for (const fs::path& temporary : Temporaries(app)) {
    EXPECT_TRUE(fs::exists(fs::path(temporary).replace_extension(".QMO"))) << temporary;
  }
  for (const auto& entry : fs::directory_iterator(app)) {
    if (entry.path().extension() != ".QMO") continue;
    EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".QM$"))) << entry.path();
  }
  for (const Member& member : members) EXPECT_EQ(ReadHost(app / member.name), member.bytes) << member.name;
}

// A temporary a killed run left in the target directory goes with the next
// copy there, and so does an old file that stood aside for a new one now in
// place; a pair of both, and other files, are kept.
TEST(KilledRuns, AStaleTemporaryIsRemovedByTheNextCopyIntoItsDirectory) {
  test_support::TempFolder root("qm-stale");
  ASSERT_TRUE(root.Made());
  PutProduct(root.Path(), {Member{.name = "A.TXT", .bytes = Prose(100)}});
  const fs::path app = root.Path() / "c/APP";
  test_support::WriteFile(app / "0BADF00D.QM$", "half a file");
  test_support::WriteFile(app / "0BADF00E.QMO", "an old file whose new one is in place");
  test_support::WriteFile(app / "1234ABCD.QM$", "the new file of a replacement cut short");
  test_support::WriteFile(app / "1234ABCD.QMO", "its old file, the only copy");
  test_support::WriteFile(app / "0BADF00D", "a user's file");
  test_support::WriteFile(app / "NOTES.QM", "a user's file");
  test_support::WriteFile(app / "NOTES.QMO", "a user's file");
  test_support::WriteFile(app / "NOTHEXAB.QM$", "a user's file");
  const int status = WaitFor(StartInstaller(root.Path()));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 31) << status;
  EXPECT_FALSE(fs::exists(app / "0BADF00D.QM$"));
  EXPECT_FALSE(fs::exists(app / "0BADF00E.QMO"));
  EXPECT_TRUE(fs::exists(app / "1234ABCD.QM$"));
  EXPECT_TRUE(fs::exists(app / "1234ABCD.QMO"));
  for (const char* name : {"0BADF00D", "NOTES.QM", "NOTES.QMO", "NOTHEXAB.QM$"}) {
    EXPECT_TRUE(fs::exists(app / name)) << name;
  }
  EXPECT_EQ(ReadHost(app / "A.TXT"), Prose(100));
}

// The names in a host folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code code;
  for (const auto& entry : fs::directory_iterator(folder, code)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run killed with SIGKILL in the middle of a copy cannot clean up: its
// image cache stays under TMPDIR, its scratch directory with the swap file
// on C:, its temporary beside the target. The next run removes the cache
// (and nothing that merely looks like one: a link, a plain file, a folder
// of a live process, a name of another form), uses the scratch directory
// again and removes it at its end, and the copy there removes the
// temporary.
TEST(KilledRuns, TheNextRunRemovesTheImageCacheScratchDirectoryAndTemporariesAKilledRunLeft) {
  test_support::TempFolder root("qm-stale-cache");
  ASSERT_TRUE(root.Made());
  const std::vector<Member> members = SwapProduct();
  PutProduct(root.Path(), members);
  const fs::path app = root.Path() / "c/APP";
  const fs::path temporary = root.Path() / "tmp";
  fs::create_directories(temporary);
  // A zip archive is a disk in A: whose files live in the image cache.
  test_support::WriteFile(root.Path() / "DISK.ZIP", media_test::StoredZip({{"README.TXT", "read me"}}));
  const std::vector<std::string> floppy = {"--drive", "A=" + (root.Path() / "DISK.ZIP").string()};

  const pid_t killed = StartInstaller(root.Path(), floppy, temporary);
  ASSERT_GT(killed, 0);
  bool caught = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(60); !caught && Clock::now() < deadline;) {
    for (const fs::path& file : Temporaries(app)) {
      std::error_code code;
      const auto size = fs::file_size(file, code);
      caught = caught || (!code && size > (1u << 20) && size < kBigBytes);
    }
    if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ::kill(killed, SIGKILL);
  const int status = WaitFor(killed);
  ASSERT_TRUE(caught) << "the big member was never seen being copied";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::vector<std::string> left = NamesIn(temporary);
  ASSERT_EQ(left.size(), 1u);
  const std::string staleCache = left.front();
  EXPECT_EQ(staleCache.rfind("quillmar-media-" + std::to_string(killed) + "-", 0), 0u) << staleCache;
  EXPECT_TRUE(fs::exists(root.Path() / "c/ISFYZQVO.TWJ/SWAPFILE.HDR"));
  EXPECT_FALSE(Temporaries(app).empty());

  // Look-alikes the next run must keep.
  const std::string dead = std::to_string(killed);
  const std::string alive = std::to_string(::getpid());
  fs::create_directories(root.Path() / "outside");
  test_support::WriteFile(root.Path() / "outside/KEEP.TXT", "keep");
  fs::create_directory_symlink(root.Path() / "outside", temporary / ("quillmar-media-" + dead + "-LINKED"));
  test_support::WriteFile(temporary / ("quillmar-media-" + dead + "-AFILE1"), "a file");
  test_support::WriteFile(temporary / ("quillmar-media-" + alive + "-ALIVE1/KEEP.TXT"), "keep");
  test_support::WriteFile(temporary / "quillmar-media-12x45-BADPID/KEEP.TXT", "keep");
  test_support::WriteFile(temporary / ("quillmar-media-" + dead + "-TOOLONGER/KEEP.TXT"), "keep");
  if (::geteuid() == 0) {  // a folder of another user (only root can make one)
    const fs::path foreign = temporary / ("quillmar-media-" + dead + "-OTHERU");
    test_support::WriteFile(foreign / "KEEP.TXT", "keep");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  std::vector<std::string> lookAlikes = NamesIn(temporary);
  lookAlikes.erase(std::find(lookAlikes.begin(), lookAlikes.end(), staleCache));

  const int next = WaitFor(StartInstaller(root.Path(), floppy, temporary));
  ASSERT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 31) << next;
  EXPECT_EQ(NamesIn(temporary), lookAlikes);
  EXPECT_EQ(ReadHost(root.Path() / "outside/KEEP.TXT"), "keep");
  EXPECT_EQ(NamesIn(root.Path() / "outside"), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_FALSE(fs::exists(root.Path() / "c/ISFYZQVO.TWJ"));
  EXPECT_TRUE(Temporaries(app).empty());
  for (const Member& member : members) EXPECT_EQ(ReadHost(app / member.name), member.bytes) << member.name;
}

}  // namespace
}  // namespace qm::install_test
