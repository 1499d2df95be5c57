// The prompts through the real installer: a bundled script whose PopUp,
// PressAnyKey and F1-bound procedure are answered by a key script, checked
// through the screen log and the exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prompts_test_support.h"

namespace qm::testing {
namespace {

namespace fs = std::filesystem;

// A test hands a script and a key list to Run, which writes the script to a temporary directory,
// bundles it into SETUP.EXE, runs that program headless through the shell and returns its exit
// code. LogDumps then reads the screen log the program left in the same directory, so it is useful
// only after Run. Each test has a directory of its own, made in SetUp and removed in TearDown.
// Paths and keys go into the commands in single quotes without escaping, so they must not contain
// a single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int Shell(const std::string& command) {
  // std::system yields a wait status, not an exit code, so it has to be decoded. A command ended
  // by a signal gives -1, which no real exit code from 0 to 255 can equal.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BinaryPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-prompts-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable buffer, which
    // afterwards holds the real name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The overload with an error code does not throw on a failed removal, which would otherwise
    // disturb the test's result.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Bundles the script behind the installer and runs it headless with the keys.
  int Run(const std::string& script, const std::string& keys) {
    {
      // The inner block closes and flushes the file before the bundler reads it; binary mode keeps
      // the \r\n line ends as written.
      std::ofstream out(dir_ / "install.inf", std::ios::binary);
      out << script;
    }
    const std::string bundle = Quoted(QUILLMAR_MAKE_PATH) + " bundle --exe " + Quoted(QUILLMAR_PATH) + " --module " +
                               Quoted(std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM") + " --script " +
                               Quoted((dir_ / "install.inf").string()) + " -o " +
                               Quoted((dir_ / "SETUP.EXE").string()) + " > /dev/null";
    // This has to be an EXPECT, because the ASSERT macros return without a value and cannot stand
    // in a function returning int.
    EXPECT_EQ(Shell(bundle), 0);
    fs::permissions(dir_ / "SETUP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    // Changing the directory first makes the relative screen.log land in dir_, where LogDumps
    // looks for it.
    const std::string run = "cd " + Quoted(dir_.string()) + " && ./SETUP.EXE --headless --keys " + Quoted(keys) +
                            " --screen-log screen.log > out.txt 2>&1";
    return Shell(run);
  }
  std::vector<Dump> LogDumps() {
    std::ifstream in(dir_ / "screen.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Dumps(text.str());
  }
  static std::string Text(const Dump& dump) {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }

  fs::path dir_;
};

TEST_F(BinaryPromptsTest, PopUpPressAnyKeyAndABoundProcedure) {
  // Enter closes the first PopUp, F1 runs Help at PressAnyKey, Space closes the popup of Help, and
  // the last Enter ends PressAnyKey. Four waits and the closing screen make five dumps.
  const int exitCode = Run(
      "TestMode\r\n"
      "Procedure Help\r\n"
      "PopUp \"Help: press a key to go back.\"\r\n"
      "EndProcedure\r\n"
      "LetButton <F1> Do Help\r\n"
      "PopUp \"Welcome to the installation of the product. This text is long enough to be broken into two "
      "lines.\"\r\n"
      "PressAnyKey\r\n"
      "[QUILLMARExitCode] := 5\r\n",
      "Enter F1 Space Enter");
  EXPECT_EQ(exitCode, 5);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 5u);
  EXPECT_NE(Text(dumps[0]).find("│ Welcome to the installation of the product. This text is long enough to │\n"
                                "  │                        be broken into two lines.                        │\n"),
            std::string::npos)
      << Text(dumps[0]);
  EXPECT_NE(Text(dumps[1]).find("Press a key to continue."), std::string::npos);
  EXPECT_NE(Text(dumps[2]).find("│ Help: press a key to go back. │"), std::string::npos) << Text(dumps[2]);
  EXPECT_EQ(dumps[3].rows, dumps[1].rows);  // the procedure's popup is gone, PressAnyKey waits on
  EXPECT_EQ(dumps[4].header, "--- screen 5: end, exit code 5 ---");
}

TEST_F(BinaryPromptsTest, ErrorReportIsAPopupAndEndsTheRun) {
  const int exitCode = Run("TestMode\r\nGoToXY @xy(81,1)\r\n", "Enter");
  EXPECT_EQ(exitCode, 31);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_GE(dumps.size(), 1u);
  const std::string first = Text(dumps[0]);
  EXPECT_NE(first.find("│ On script line 2 we had a problem:"), std::string::npos) << first;
  EXPECT_NE(first.find("│ Error Code 2013"), std::string::npos);
  EXPECT_NE(first.find("Press a key to continue."), std::string::npos);
}

}  // namespace
}  // namespace qm::testing
