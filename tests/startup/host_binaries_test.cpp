// Runs the host binaries headless, as a CI job or a product maker would.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Start copies the parent's environment from it, up
// to the closing null pointer.
extern char** environ;

namespace {

// What one run left behind. An exitCode of -1 means that the binary could not be started or did
// not end by exiting; a real exit status lies in 0 to 255, so the two cannot be mixed up.
struct ProcessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, so a missing log shows up in the checks on
// its text and not as an error here.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostBinaries : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmar-run-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so it needs a writable buffer, and pattern
    // is of use only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    work_ = root_ / "work";
    std::filesystem::create_directories(work_);
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  // Runs a binary in the work folder with its own data home, so that the
  // default drive C: is made inside the test's folder; no terminal.
  ProcessRun Start(const char* binary, const std::vector<std::string>& arguments) {
    // argv and envp hold bare pointers into strings like these. Each vector of strings must be
    // complete before the first pointer is taken, as a later push_back could move the text, and
    // must live until posix_spawn has returned.
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string_view text = *entry;
      // The inherited entries are dropped, not just followed by new ones: with a name present
      // twice, a lookup could find the tester's own home first.
      if (text.starts_with("XDG_DATA_HOME=") || text.starts_with("HOME=")) continue;
      environment.emplace_back(text);
    }
    environment.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
    environment.push_back("HOME=" + root_.string());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Both files are opened with O_TRUNC, so a second Start in a test begins with empty ones; what
    // the earlier run printed survives only in its ProcessRun.
    std::string outPath = (root_ / "stdout.txt").string();
    std::string errPath = (root_ / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Names such as bad.toml or demo.log in the arguments are resolved from here. The change comes
    // before the program is loaded, so a relative binary path would be looked up in the work
    // folder too.
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    pid_t child = 0;
    ProcessRun run;
    // posix_spawn returns the error number itself. On failure run goes back with exitCode -1 and
    // no text.
    int error = ::posix_spawn(&child, binary, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return run;
    int status = 0;
    // A signal can interrupt the wait, which then returns -1 and is started again.
    while (::waitpid(child, &status, 0) < 0) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
  }

  std::filesystem::path root_;
  std::filesystem::path work_;
};

TEST_F(HostBinaries, VersionAndHelp) {
  ProcessRun version = Start(QUILLMAR_BINARY, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test. The build details
  // that follow are left open.
  EXPECT_EQ(version.out.rfind("quillmar " QUILLMAR_VERSION_TEXT " (installer version 4.08d)\nbuild: ", 0), 0u)
      << version.out;
  EXPECT_NE(version.out.find("ncursesw "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("libarchive "), std::string::npos) << version.out;
  ProcessRun help = Start(QUILLMAR_BINARY, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quillmar [host options] [installer words ...]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Examples:"), std::string::npos);
  ProcessRun demoHelp = Start(QUILLMAR_DEMO_BINARY, {"--help"});
  EXPECT_EQ(demoHelp.exitCode, 0);
  EXPECT_EQ(demoHelp.out.rfind("Usage: quillmar-screen-demo", 0), 0u) << demoHelp.out;
}

TEST_F(HostBinaries, BadHostOptionGetsOneLineAnd255) {
  ProcessRun run = Start(QUILLMAR_BINARY, {"-V", "--bogus"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "quillmar: unknown host option --bogus (see --help)\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(HostBinaries, BadProfileGetsItsLineAnd255) {
  std::ofstream(work_ / "bad.toml") << "[cpu]\nclass = \"Z80\"\n";
  ProcessRun run = Start(QUILLMAR_BINARY, {"--headless", "--machine", "bad.toml", "-V"});
  EXPECT_EQ(run.exitCode, 255);
  // The profile was named relative to the work folder, but the message gives its full path. The
  // class key stands on the second line of the file, hence the 2.
  std::string expected = "quillmar: " + (work_ / "bad.toml").string() + ":2: [cpu] class: \"Z80\" is not one of";
  EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST_F(HostBinaries, ADiskChangeTheDrivesCannotMakeGetsItsWordAnd255) {
  std::filesystem::create_directories(work_ / "disk2");
  ProcessRun run = Start(QUILLMAR_BINARY, {"--headless", "--media", "A=disk2", "--keys", "Enter Insert:A:3", "-V"});
  EXPECT_EQ(run.exitCode, 255);
  // One --media folder makes two disks for drive A:, so 3 is one too many. Columns count from 1:
  // "Enter " fills 1 to 6, and word 2 starts at 7.
  EXPECT_EQ(run.err, "quillmar: --keys: word 2 Insert:A:3 (line 1, column 7) names disk 3, but drive A: has only 2 disks\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(HostBinaries, InstallerWordsReachTheStartUpOnADefaultMachine) {
  ProcessRun run = Start(QUILLMAR_BINARY, {"--headless", "-V"});
  // No product here: the start-up cannot succeed, but it ran and ended the process.
  EXPECT_GT(run.exitCode, 0);
  EXPECT_FALSE(run.err.empty() && run.out.empty());
  // The default drive C: was made inside the data home.
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "quillmar" / "drive_c"));
}

TEST_F(HostBinaries, WithoutATerminalAnInteractiveRunIsRefused) {
  ProcessRun run = Start(QUILLMAR_DEMO_BINARY, {});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err.rfind("quillmar-screen-demo: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
}

TEST_F(HostBinaries, DemoDrawsThroughThePlatformAndLogsEveryScreen) {
  // Each key answers one wait: Down on screen 1, Enter on 2, Esc on 3. Esc ends the demo, which
  // gives the fourth dump.
  ProcessRun run = Start(QUILLMAR_DEMO_BINARY, {"--headless", "--keys", "Down Enter Esc", "--screen-log", "demo.log"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string log = ReadFile(work_ / "demo.log");
  // A dump each time a key is awaited, and one at the end.
  std::size_t one = log.find("--- screen 1: waiting for a key ---\n");
  std::size_t two = log.find("--- screen 2: waiting for a key ---\n");
  std::size_t three = log.find("--- screen 3: waiting for a key ---\n");
  std::size_t end = log.find("--- screen 4: end, exit code 0 ---\n");
  // These checks are fatal because the positions cut the log up below, and substr throws when it
  // starts at npos.
  ASSERT_EQ(one, 0u) << log;
  ASSERT_NE(two, std::string::npos) << log;
  ASSERT_NE(three, std::string::npos) << log;
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_TRUE(one < two && two < three && three < end);
  std::string first = log.substr(0, two);
  // The cells written through the machine: title, double frame, popup, glyphs, status line.
  EXPECT_NE(first.find("Quillmar Setup - Screen Demo"), std::string::npos);
  EXPECT_NE(first.find("\u2554\u2550\u2550"), std::string::npos);  // ╔══
  EXPECT_NE(first.find("\u250C\u2500"), std::string::npos);        // ┌─
  EXPECT_NE(first.find("Welcome to the screen demo."), std::string::npos);
  EXPECT_NE(first.find("\u263A\u263B\u2665\u2666\u2663\u2660"), std::string::npos);  // ☺☻♥♦♣♠
  EXPECT_NE(first.find(" Last key: none"), std::string::npos);
  // A key shows one screen after the wait it answered, so Down, taken on screen 1, is on screen 2.
  // In these codes a key without a character has a zero low byte (5000h), the others have their
  // character there (000Dh).
  EXPECT_NE(log.substr(two, three - two).find(" Last key: 5000h (Down)"), std::string::npos);
  EXPECT_NE(log.substr(three, end - three).find(" Last key: 000Dh (Enter)"), std::string::npos);
  EXPECT_NE(log.substr(end).find(" Last key: 001Bh (Esc)"), std::string::npos);
  // 25 rows under each header.
  std::istringstream lines(first);
  // Starting at -1 leaves out the header: 26 lines read give 25.
  int rows = -1;
  for (std::string line; std::getline(lines, line);) ++rows;
  EXPECT_EQ(rows, 25);
}

TEST_F(HostBinaries, UsedUpKeyScriptEndsTheDemoWith255) {
  // Down answers screen 1, screen 2 finds no key left, and the end is still logged, as screen 3.
  ProcessRun run = Start(QUILLMAR_DEMO_BINARY, {"--headless", "--keys", "Down", "--screen-log", "demo.log"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.err.find("key script is used up"), std::string::npos) << run.err;
  std::string log = ReadFile(work_ / "demo.log");
  EXPECT_NE(log.find("--- screen 3: end, exit code 255 ---"), std::string::npos) << log;
}

TEST_F(HostBinaries, KeysFromAFileAndDrivesFromTheCommandLine) {
  std::filesystem::create_directories(root_ / "c");
  // The # line gives no key, and words may share a line or stand on their own. Esc has to be there
  // for the demo to end with 0.
  std::ofstream(work_ / "keys.txt") << "# answers\nF1 x\nEsc\n";
  ProcessRun run = Start(QUILLMAR_DEMO_BINARY, {"--drive", "C=" + (root_ / "c").string(), "--headless", "--keys-file",
                                         "keys.txt", "--screen-log=demo.log"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string log = ReadFile(work_ / "demo.log");
  EXPECT_NE(log.find(" Last key: 3B00h (F1)"), std::string::npos) << log;
  EXPECT_NE(log.find(" Last key: 0078h ('x')"), std::string::npos) << log;
  // C: came from the command line, so the default one was not made.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "quillmar" / "drive_c"));
  ProcessRun missing = Start(QUILLMAR_DEMO_BINARY, {"--headless", "--drive", "D=nowhere"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_EQ(missing.err.rfind("quillmar-screen-demo: --drive D=nowhere: ", 0), 0u) << missing.err;
}

}  // namespace
