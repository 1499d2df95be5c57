// Headless runs of the real quillmar binary on product directories built
// with quillmar-make: the installer with its module and script bundled
// behind it, and the separate-file form (module, scrambled script and a
// library-carrying installer side by side).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "spine_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;
using test_support::RunIn;
using test_support::WriteFile;

// Keeps one temporary directory for the whole suite, with a small product library and a stub
// installer in it. Tests add their own subdirectory below root_, by way of Bundled, Separate or by
// hand. Nothing empties a subdirectory that already exists, so a new test needs a name of its own,
// or it would run among the files of another test.
class ProductDirectory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "qm-spine-XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // writable string that ends in them.
    root_ = ::mkdtemp(pattern.data());
    fs::path source = root_ / "source";
    fs::create_directories(source);
    WriteFile(source / "README.TXT", "Read me.\r\n");
    WriteFile(source / "manifest.toml",
              "[library]\nname = \"PRODUCT\"\ntitle = \"Test Product\"\nform = \"pvl\"\n\n"
              "[[member]]\nsource = \"README.TXT\"\ngroups = [1]\n");
    // A failed ASSERT leaves SetUpTestSuite at once, and stub.exe is then not written. Separate
    // needs both the library built here and the stub.
    ASSERT_EQ(Make({"build-library", (source / "manifest.toml").string(), "-o", (root_ / "lib").string(), "-q"}), 0);
    WriteFile(root_ / "stub.exe", "MZ installer stub");
  }
  static void TearDownTestSuite() {
    // The error_code overload of remove_all does not throw on a file system error, so a failed
    // clean-up cannot turn into a test failure.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The tool runs in the directory the tests were started from, not in root_. Callers therefore
  // pass paths built from root_ instead of bare file names.
  static int Make(const std::vector<std::string>& args) { return RunIn(fs::current_path(), QUILLMAR_MAKE_PATH, args).exitCode; }

  // A fresh directory with the installer bundled: quillmar + module + script
  // (not checked: some scripts here fail to compile on purpose).
  fs::path Bundled(const std::string& name, const std::string& script) {
    fs::path dir = root_ / name;
    fs::create_directories(dir);
    // The plain script stays outside the product directory, which ends up holding SETUP.EXE alone.
    WriteFile(root_ / (name + ".inf"), script);
    EXPECT_EQ(Make({"bundle", "--no-check", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM",
                    "--script", (root_ / (name + ".inf")).string(), "-o", (dir / "SETUP.EXE").string()}),
              0);
    // Tests start SETUP.EXE directly as a host program, so its owner needs the execute bit. The
    // add option keeps the permission bits that are already set.
    fs::permissions(dir / "SETUP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    return dir;
  }

  // A fresh directory in the separate-file form.
  fs::path Separate(const std::string& name, const std::string& script) {
    // SETUP.EXE is a text stub with the library behind it here and cannot be started. Tests run
    // QUILLMAR_PATH with this directory as the working directory, and the binary finds the stub,
    // the module and the script there.
    fs::path dir = root_ / name;
    fs::create_directories(dir);
    EXPECT_EQ(Make({"bundle", "--exe", (root_ / "stub.exe").string(), "--library", (root_ / "lib" / "PRODUCT.PVL").string(),
                    "-o", (dir / "SETUP.EXE").string()}),
              0);
    fs::copy_file(fs::path(QUILLMAR_DATA_DIR) / "ENGLISH.LRM", dir / "ENGLISH.LRM");
    fs::copy_file(fs::path(QUILLMAR_DATA_DIR) / "listerrs.idx", dir / "listerrs.idx");
    // The unscrambled text goes to root_ under another extension, so INSTALL.INF is the one script
    // in the directory. A second one would lead to the "choose an available script" message.
    WriteFile(root_ / (name + ".plain"), script);
    EXPECT_EQ(Make({"scramble", (root_ / (name + ".plain")).string(), "-o", (dir / "INSTALL.INF").string()}), 0);
    return dir;
  }

  static fs::path root_;
};

fs::path ProductDirectory::root_;

TEST_F(ProductDirectory, BundledInstallerShowsItsVersion) {
  fs::path dir = Bundled("version", "TestMode\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "-V"});
  EXPECT_EQ(run.exitCode, 255);
  // The whole output is compared, so the version request must not go on to run the bundled script.
  // For the help text the start is enough.
  EXPECT_EQ(run.out, "\nSETUP\n\nVersion 4.08d - SETUP\n\n");
  Outcome help = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "-?"});
  EXPECT_EQ(help.exitCode, 255);
  EXPECT_NE(help.out.find("\nCommand Line Options:\n-m ..."), std::string::npos);
}

TEST_F(ProductDirectory, BundledInstallerRunsItsScriptToTheEnd) {
  fs::path dir = Bundled("ends", "TestMode\r\n;; nothing to do\r\nDelayScreenDraw\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
  // A script that runs to its end gives 31 here, the same code as a reported error. The exact
  // output is what tells the two apart: nothing follows the SETUP heading.
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_EQ(run.out, "\nSETUP\n\n");
  // Started from elsewhere, its folder becomes a drive of its own.
  Outcome away = RunIn(root_, (dir / "SETUP.EXE").string(), {"--headless", "-DG1"});
  EXPECT_EQ(away.exitCode, 31);
  // The trace line turned on by -DG1 shows that the run got as far as the interpreter, although
  // SETUP.EXE is not in the working directory.
  EXPECT_NE(away.out.find("Calling script interpreter\n"), std::string::npos);
}

TEST_F(ProductDirectory, BundledInstallerReportsCompileErrors) {
  fs::path dir = Bundled("errors", "TestMode\r\nNoSuchThing\r\nIf [X]\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_EQ(run.out, "\nSETUP\n\nError Code 2025 on line 2\n\n");
  EXPECT_EQ(run.err, "quillmar: SETUP.EXE:2: \"NoSuchThing\": error 2025\n");
}

TEST_F(ProductDirectory, SeparateFilesAreFoundBesideTheInstaller) {
  fs::path dir = Separate("separate", "TestMode\r\nDelayScreenDraw\r\n");
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  EXPECT_EQ(run.exitCode, 31);
  // Unlike the bundled form, a run from separate files prints the product banner below the
  // heading.
  EXPECT_EQ(run.out, "\nSETUP\n\nQuillmar Installer - script-driven software installation\n\n");
}

TEST_F(ProductDirectory, SeparateFormEndChecks) {
  fs::path dir = Separate("endcheck", "Procedure Main\r\nTestMode\r\n");
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_NE(run.out.find("\nError Code 2218 on line 0\n"), std::string::npos);
}

TEST_F(ProductDirectory, FatalReportWaitsForItsKeyAndShowsTheExplanation) {
  fs::path dir = Separate("fatal", "TestMode\r\nForceError\r\n");
  // The log path is relative and lands in the run's working directory, which is why it is read
  // back from dir. The single Enter answers the wait at the end of the report.
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless", "--keys", "Enter", "--screen-log", "screen.log"});
  EXPECT_EQ(run.exitCode, 31);
  // The window system is up: the report is a window, not console text.
  EXPECT_EQ(run.out.find("Error Code 2172"), std::string::npos);
  const std::string log = testing::ReadHostFile(dir / "screen.log");
  EXPECT_TRUE(testing::ShownInOrder(log, "On script line 2 we had a problem:\nError Code 2172\nPress a key to continue."))
      << log;
  // Without the key the run stops instead of waiting for ever.
  Outcome noKey = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  // Running out of keys ends with 255, which sets it apart from the 31 of the report that got its
  // key.
  EXPECT_EQ(noKey.exitCode, 255);
  EXPECT_NE(noKey.err.find("key script is used up"), std::string::npos);
}

// The rows of every dump of a screen log, and the headers.
struct LogScreen {
  // The complete header line with its dashes, so a test can compare the number, the reason and the
  // exit code in one string.
  std::string header;
  std::vector<std::string> rows;
};

// Splits the log at newlines. A header line opens a new screen and other lines become rows of the
// latest one; lines before the first header are dropped. Empty lines count as rows, which the
// tests for 25 rows rely on. For example "x\n--- screen 1\na\n\n" gives one screen with the rows
// "a" and "".
std::vector<LogScreen> LogScreens(const std::string& log) {
  std::vector<LogScreen> screens;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    // A last line without a newline is still taken. When the log does end in a newline, start
    // equals log.size() afterwards and no extra empty row appears.
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("--- screen ", 0) == 0) {
      screens.push_back(LogScreen{line, {}});
    } else if (!screens.empty()) {
      screens.back().rows.push_back(line);
    }
    start = end + 1;
  }
  return screens;
}

// The glyph is a string because a box-drawing character takes three bytes in UTF-8, which the
// count-and-char constructor of std::string cannot repeat. A count of zero gives an empty string.
std::string Repeated(const std::string& glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

TEST_F(ProductDirectory, ClearScreenDrawsTheFramedBackgroundAndTheExitGivesTheScreenBack) {
  fs::path dir = Bundled("clear",
                         "TestMode\r\nSetMainBorderTo DOUBLE\r\nSetTopLineTo \"Top line\"\r\n"
                         "SetBottomLineTo \"Bottom line\"\r\nClearScreen\r\nPressAnyKey\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "Enter", "--screen-log", "screen.log"});
  EXPECT_EQ(run.exitCode, 31);
  const std::vector<LogScreen> screens = LogScreens(testing::ReadHostFile(dir / "screen.log"));
  // One dump shows the screen with the key prompt on it, the other the screen at the end of the
  // run.
  ASSERT_EQ(screens.size(), 2u);
  const std::vector<std::string>& shown = screens[0].rows;
  ASSERT_EQ(shown.size(), 25u);
  // "Top line" starts at column (80 - 8) / 2, "Bottom line" at (80 - 11) / 2.
  EXPECT_EQ(shown[0], "╔" + Repeated("═", 35) + "Top line" + Repeated("═", 35) + "╗");
  // The prompt has 24 characters, and 24 + 54 fills the 78 columns between the borders.
  EXPECT_EQ(shown[1], "║Press a key to continue." + std::string(54, ' ') + "║");
  for (int row = 2; row < 24; ++row) EXPECT_EQ(shown[row], "║" + std::string(78, ' ') + "║") << row;
  // 80 - 11 is odd, so the start is rounded down to column 34: the corner and 33 lines come before
  // the text, 34 lines and the corner after it.
  EXPECT_EQ(shown[24], "╚" + Repeated("═", 33) + "Bottom line" + Repeated("═", 34) + "╝");
  // At the end the screen is the one the installer started on.
  EXPECT_EQ(screens[1].header, "--- screen 2: end, exit code 31 ---");
  ASSERT_EQ(screens[1].rows.size(), 25u);
  // Rows carry no trailing blanks, so the heading is compared without padding and a blank row is
  // an empty string.
  EXPECT_EQ(screens[1].rows[1], "SETUP");
  for (int row = 2; row < 25; ++row) EXPECT_EQ(screens[1].rows[row], "") << row;
}

TEST_F(ProductDirectory, ErrorAfterClearScreenIsAWindowAndTheScreenComesBack) {
  fs::path dir = Bundled("clearerror", "TestMode\r\nClearScreen\r\nForceError\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "Enter", "--screen-log", "screen.log"});
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_EQ(run.out, "\nSETUP\n\n");  // nothing of the report on the console
  const std::vector<LogScreen> screens = LogScreens(testing::ReadHostFile(dir / "screen.log"));
  ASSERT_EQ(screens.size(), 2u);
  const std::vector<std::string>& shown = screens[0].rows;
  ASSERT_EQ(shown.size(), 25u);
  // ReportError's lines in a centred window on the background.
  const std::vector<std::string> box = {
      "┌────────────────────────────────────┐",
      "│ On script line 3 we had a problem: │",
      "│                                    │",
      "│ Error Code 2172                    │",
      "│                                    │",
      "│      Press a key to continue.      │",
      "└────────────────────────────────────┘",
  };
  // The box is 38 columns wide and 7 rows high. Centred on 80 by 25 it starts at column (80 - 38)
  // / 2 = 21 and row (25 - 7) / 2 = 9.
  const std::string margin(21, ' ');
  for (std::size_t i = 0; i < box.size(); ++i) EXPECT_EQ(shown[9 + i], margin + box[i]) << i;
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[24], "");
  EXPECT_EQ(screens[1].rows[1], "SETUP");
  for (int row = 2; row < 25; ++row) EXPECT_EQ(screens[1].rows[row], "") << row;
}

TEST_F(ProductDirectory, ClearScreenOnExitLeavesABlankScreen) {
  fs::path dir = Bundled("clearexit", "TestMode\r\nSetClearScreenOnExit On\r\nSetBackgroundCharTo B1\r\nClearScreen\r\n");
  Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--screen-log", "screen.log"});
  EXPECT_EQ(run.exitCode, 31);
  const std::vector<LogScreen> screens = LogScreens(testing::ReadHostFile(dir / "screen.log"));
  // The script does not wait for a key, so the dump at the end is the only one. Its empty rows
  // show that the background is gone and that, unlike in the two tests above, the SETUP heading
  // does not come back.
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].rows.size(), 25u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(screens[0].rows[row], "") << row;
}

TEST_F(ProductDirectory, TwoScriptsWithoutAChoiceEndWithMessage30) {
  fs::path dir = Separate("two", "TestMode\r\n");
  fs::copy_file(dir / "INSTALL.INF", dir / "OTHER.INF");
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_NE(run.out.find("\nPlease choose an available script on the command line.\n"), std::string::npos);
  // The name is typed in lower case and still means OTHER.INF, because script names from the
  // command line are put in upper case.
  Outcome chosen = RunIn(dir, QUILLMAR_PATH, {"--headless", "other.inf"});
  EXPECT_EQ(chosen.exitCode, 31);
}

TEST_F(ProductDirectory, NoTrailerIs2229) {
  fs::path dir = root_ / "plain";
  fs::create_directories(dir);
  WriteFile(dir / "SETUP.EXE", "MZ without any trailer");
  // The working directory is reached as drive A, and -DP names the program file outright. The file
  // exists, so the error is about its missing trailer and not about a missing file.
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless", "-DPA:\\SETUP.EXE"});
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_EQ(run.out, "\nSETUP\n\nError Code 2229\n\n");
}

TEST_F(ProductDirectory, NoLanguageModuleIs2232) {
  fs::path dir = Separate("nomodule", "TestMode\r\n");
  // The directory is complete up to this point, so the missing module is the only difference from
  // a run that works. It ends with 255 instead of 31.
  fs::remove(dir / "ENGLISH.LRM");
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.out, "\nSETUP\n\nError Code 2232\n\n");
}

TEST_F(ProductDirectory, NoProgramFileIs2020) {
  fs::path dir = root_ / "empty";
  fs::create_directories(dir);
  Outcome run = RunIn(dir, QUILLMAR_PATH, {"--headless"});
  EXPECT_EQ(run.exitCode, 31);
  // No program file was found, so the name after "file " is empty, and the SETUP heading of the
  // other runs is missing too.
  EXPECT_EQ(run.out, "\nError Code 2020, file \n\n");
}

}  // namespace
}  // namespace qm
